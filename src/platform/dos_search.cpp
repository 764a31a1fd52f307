// The directory search of the DOS layer: FindFirst and FindNext over a directory's name
// map, with the volume label and the "." and ".." entries where DOS gives them.
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {

struct SearchCursor {
  std::shared_ptr<DirMap> map;
  std::string hostDir;
  // The directory held for a search with wildcards (its entries are looked at relative
  // to it), -1 when the search goes by paths.
  int dirFd = -1;
  SearchCursor() = default;
  SearchCursor(const SearchCursor&) = delete;
  SearchCursor& operator=(const SearchCursor&) = delete;
  ~SearchCursor() {
    if (dirFd >= 0) close(dirFd);
  }
  std::string pattern;
  std::string label;  // the label entry still to give, when not empty
  uint8_t mask = 0;
  int dots = 0;       // "." and ".." still to give (2, 1 or 0)
  size_t next = 0;    // next map entry
  size_t end = 0;     // entries made after the search began are not returned
  int64_t only = -1;  // a pattern without wildcards names this one entry
  uint32_t dirTime = 0;
};

bool Admitted(uint8_t attr, uint8_t mask) {
  return (attr & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) == 0;
}

void FillSearchRec(SearchRec& rec, const std::string& dos, std::string_view host,
                   const EntryInfo& info) {
  rec.Name = dos;
  rec.Attr = info.attr;
  rec.Size = info.size;
  rec.Time = info.time;
  rec.IsLink = info.isLink;
  rec.Id.Host = host;
  rec.Id.Dev = uint64_t(info.dev);
  rec.Id.Ino = uint64_t(info.ino);
}

DosError Dos::FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
  return Guarded([&] {
    rec.Cursor.reset();
    Resolved r;
    int e = impl_->Resolve(pattern, r, true);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrPathNotFound);
    // A search hands the directory's names out afresh: what targets meant here ends.
    if (HasWildcards(r.Last())) impl_->Unbind(*r.map);
    auto c = std::make_shared<SearchCursor>();
    c->map = r.map;
    c->hostDir = r.hostDir;
    c->pattern = r.Last();
    c->mask = attrMask;
    c->end = c->map->Size();
    struct stat st;
    if (HasWildcards(c->pattern)) {
      // Held for the entries' looks, when it is the directory the map was read from.
      c->dirFd = open(r.hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (c->dirFd >= 0 &&
          (fstat(c->dirFd, &st) != 0 || st.st_dev != c->map->Dev() || st.st_ino != c->map->Ino())) {
        close(c->dirFd);
        c->dirFd = -1;
      }
      if (c->dirFd >= 0) c->dirTime = PackHostTime(st.st_mtim.tv_sec);
    }
    if (c->dirFd < 0 && stat(r.hostDir.c_str(), &st) == 0) {
      c->dirTime = PackHostTime(st.st_mtim.tv_sec);
    }
    bool inRoot = r.parts.size() == 1;
    const DriveMapEntry* d = impl_->Drive(r.drive);
    if (inRoot && (attrMask & AttrVolume) && !d->Label.empty()) {
      std::string dotted =
          d->Label.size() > 8 ? d->Label.substr(0, 8) + "." + d->Label.substr(8) : d->Label;
      if (MatchDosPattern(c->pattern, DosUpper(dotted))) c->label = dotted;
    }
    if (attrMask == AttrVolume) {
      c->next = c->map->Size();  // the label only
    } else {
      if (!inRoot && (attrMask & AttrDirectory)) c->dots = 2;
      if (!HasWildcards(c->pattern)) {
        c->only = r.exists ? r.map->FindDos(c->pattern) : -1;
        c->next = c->map->Size();
      }
    }
    rec.Cursor = c;
    return int(FindNext(rec));
  });
}

DosError Dos::FindNext(SearchRec& rec) {
  return Guarded([&] {
    SearchCursor* c = rec.Cursor.get();
    if (c == nullptr) return int(ErrNoMoreFiles);
    if (!c->label.empty()) {
      rec.Name = c->label;
      rec.Attr = AttrVolume;
      rec.Id = {};
      rec.Size = 0;
      rec.Time = c->dirTime;
      rec.IsLink = false;
      c->label.clear();
      return int(DosOk);
    }
    while (c->dots > 0) {
      std::string name = c->dots == 2 ? "." : "..";
      --c->dots;
      if (!MatchDosPattern(c->pattern, name)) continue;
      rec.Name = name;
      rec.Attr = AttrDirectory;
      rec.Id = {};
      rec.Size = 0;
      rec.Time = c->dirTime;
      rec.IsLink = false;
      return int(DosOk);
    }
    auto give = [&](const DirEntry& entry) {
      EntryInfo info;
      if (!StatEntryAt(
              {c->dirFd, entry.host.c_str(), [&] { return JoinHost(c->hostDir, entry.host); }},
              info)) {
        return false;
      }
      if (!Admitted(info.attr, c->mask)) return false;
      FillSearchRec(rec, entry.dos, entry.host, info);
      impl_->Tunnel(*c->map, entry.dos, entry.host);
      return true;
    };
    if (c->only >= 0) {
      const DirEntry& entry = c->map->At(size_t(c->only));
      c->only = -1;
      if (!entry.removed && give(entry)) return int(DosOk);
    }
    while (c->next < c->end) {
      const DirEntry& entry = c->map->At(c->next++);
      if (entry.removed || entry.dos.empty() || !MatchDosPattern(c->pattern, entry.dos)) continue;
      if (IsSideName(entry.host)) continue;  // a file being written, or one left by a crash
      if (give(entry)) return int(DosOk);
    }
    rec.Cursor.reset();
    return int(ErrNoMoreFiles);
  });
}

}  // namespace pellmar::platform
