// The tree walker.
//
// One directory search per directory, read in full before its entries are handled in
// the order the search returned them; directories are walked recursively, one level of
// recursion per level of the tree. A link is never entered. A directory that has gone by the time the walk reaches it is
// skipped without a word; a path longer than 80 characters cannot be entered and counts
// as a failure of the walk.
#include "fileops/tree_walker.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "session/session.hpp"
#include "fileops/copy_engine.hpp"
#include "platform/dos.hpp"
#include "ui/format.hpp"

namespace pellmar::fileops {

namespace dos = platform;

namespace {

constexpr uint8_t WalkAttrs = dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                              dos::AttrDirectory | dos::AttrArchive;

// One entry of a directory listing.
struct Found {
  std::string Name;
  uint8_t Attr = 0;
  int32_t Size = 0;
  bool IsLink = false;
};

Found FoundOf(const dos::SearchRec& rec) { return {rec.Name, rec.Attr, rec.Size, rec.IsLink}; }

bool CopyMode(WalkMode m) {
  return m == WalkMode::CopyTree || m == WalkMode::MoveTreeByRename ||
         m == WalkMode::MoveTreeByCopy;
}

bool RemovesDirs(WalkMode m) {
  return m == WalkMode::Wipe || m == WalkMode::MoveTreeByRename || m == WalkMode::MoveTreeByCopy;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

// The parent of a directory path without its trailing backslash ("C:\A\B" -> "C:\A",
// "C:\A" -> "C:\"); empty for a root.
std::string Parent(std::string_view dir) {
  std::string d = ui::StripBackslash(dir);
  size_t cut = d.rfind('\\');
  if (cut == std::string::npos || d.size() <= 3) return {};
  if (cut == 2) return d.substr(0, 3);
  return d.substr(0, cut);
}

// Deletes a file found by the walk: a link is removed itself (its target's attributes are
// never touched), and of the attributes only read-only, which stands in the way of a
// delete, is cleared first.
// A wipe takes every file below its directory, read-only ones too.
bool DeleteFound(Session& s, const std::string& path, const Found&) {
  return s.dos.Remove(path) == dos::DosOk;
}

bool IsIgnored(Session& s, std::string_view dir) {
  std::string d = ui::StripBackslash(dir);
  if (d.size() < 2) return false;
  std::string_view rest = std::string_view(d).substr(2);
  for (const auto& ignored : s.settings.IgnoredDirectories) {
    if (!ignored.empty() && ui::UpperText(ignored) == ui::UpperText(rest)) return true;
  }
  return false;
}

// One walk: what it was asked and how it is going.
struct Run {
  Session& s;
  OperationUi& opUi;
  WalkMode mode;
  const WalkOptions& opt;
  bool removeDirs = true;
  bool failed = false;   // something could not be done; copies stop copying
  bool stopped = false;  // the user or the visitor ended the walk
  // ScanTree: the identities of the directories the walk is inside now.
  std::vector<std::pair<uint64_t, uint64_t>> inside;
};

// Keeps a directory on the scan's list of directories it is inside while it is walked.
struct Inside {
  std::vector<std::pair<uint64_t, uint64_t>>& list;
  Inside(std::vector<std::pair<uint64_t, uint64_t>>& l, std::pair<uint64_t, uint64_t> id) : list(l) {
    list.push_back(id);
  }
  ~Inside() { list.pop_back(); }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
};

// Copies or moves one entry of a structure walk. Returns false when the walk must stop
// copying (failed or stopped is then set) and sets leaveLoop when the rest of this
// directory must stay (a source that could not be deleted after its copy).
bool CopyEntry(Run& run, const std::string& from, const std::string& to, const Found& rec,
               bool freshTarget, bool& leaveLoop) {
  Session& s = run.s;
  auto& flags = s.fileops.flags;
  if (run.mode == WalkMode::MoveTreeByRename) {
    if (run.opUi.StopRequested()) {
      run.stopped = true;
      return false;
    }
    bool ok;
    if (rec.IsLink) {
      ok = s.dos.Rename(from, to) == dos::DosOk;
    } else {
      flags.overwriteAllMoves = true;
      ok = RenameFile(s, run.opUi, from, to, to, false, true, true) != Outcome::Failed;
    }
    if (!ok) run.failed = true;
    return ok;
  }
  if (!flags.keepGoing) {
    run.failed = true;
    return false;
  }
  if (run.opUi.StopRequested()) {
    run.stopped = true;
    return false;
  }
  bool isCopy = run.mode == WalkMode::CopyTree;
  Outcome copied = Outcome::Done;
  if (rec.IsLink) {
    // An existing target file or link is replaced, as a copied file replaces it.
    dos::SearchRec old;
    if (s.dos.FindTarget(to, WalkAttrs, old) == dos::DosOk) {
      if ((old.Attr & dos::AttrDirectory) && !old.IsLink) {
        run.failed = true;
        return false;
      }
      if (!old.IsLink && ConfirmReadOnly(s, run.opUi, s.prog.OtherPanel, to, true)) return true;
      (void)s.dos.Delete(to);  // one that stays makes the link copy below fail
    }
    if (s.dos.CopyLink(from, to) != dos::DosOk) {
      run.failed = true;
      return false;
    }
  } else {
    copied = CopyFoundFile(s, run.opUi, from, rec.Attr, to, isCopy, true, freshTarget);
    if (copied == Outcome::Stopped) run.stopped = true;
    if (copied == Outcome::Failed) run.failed = true;
    if (copied == Outcome::Stopped || copied == Outcome::Failed) return false;
  }
  // A source whose read-only target was left alone was not copied and stays.
  if (!isCopy && copied == Outcome::Done && !DeleteFound(s, from, rec)) leaveLoop = true;
  return true;
}

void Walk(Run& run, const std::string& source, const std::string& target);
bool Enter(Run& run, const std::string& source, const std::string& target);

// The outermost call: a source that is itself a link is handled as one entry.
Outcome WalkLinkTop(Run& run, const std::string& source, const std::string& target,
                    const dos::SearchRec& rec) {
  switch (run.mode) {
    case WalkMode::Wipe:
      // A link that stays is reported as a directory that could not be removed.
      if (run.s.dos.Delete(source) != dos::DosOk) run.failed = true;
      break;
    case WalkMode::CopyTree:
    case WalkMode::MoveTreeByRename:
    case WalkMode::MoveTreeByCopy: {
      bool leave = false;
      CopyEntry(run, source, target, FoundOf(rec), false, leave);
      break;
    }
    default:
      return Outcome::Skipped;
  }
  return run.stopped ? Outcome::Stopped : run.failed ? Outcome::Failed : Outcome::Done;
}

// Walks one directory; false when it could not be entered at all.
bool Enter(Run& run, const std::string& source, const std::string& target) {
  Session& s = run.s;
  const WalkMode mode = run.mode;
  if (run.stopped) return true;
  if (mode == WalkMode::ScanTree && run.opt.skipIgnored && IsIgnored(s, source)) return true;
  if (mode == WalkMode::TotalSize && run.opUi.StopRequested()) {
    run.stopped = true;
    return true;
  }
  if (mode == WalkMode::Wipe) run.opUi.DropTypedKeys();

  std::string dir = ui::AddBackslash(source);
  if (ui::StripBackslash(source).size() > MaxPathLength) {
    run.failed = true;
    return false;
  }
  if (s.dos.ChDir(ui::StripBackslash(source)) != dos::DosOk) {
    // Gone since its parent was listed: nothing to do. Anything else is a failure.
    if (ui::DirExists(s, source)) run.failed = true;
    return false;
  }
  bool freshTarget = false;
  // The target directory is decided by host name, as every target is.
  dos::SearchRec targetRec;
  if (CopyMode(mode)) (void)s.dos.FindTarget(ui::StripBackslash(target), WalkAttrs, targetRec);
  if (CopyMode(mode) && !run.failed && !run.stopped && !ui::DirExists(s, target)) {
    if (target.size() > MaxPathLength || s.dos.MkDir(target) != dos::DosOk) {
      run.failed = true;
      return true;
    }
    freshTarget = true;
  }

  run.opUi.WalkEntered(dir);

  // The listing is read in full before anything in the directory changes.
  std::vector<Found> entries;
  {
    dos::SearchRec rec;
    int err = s.dos.FindFirst(dir + "*.*", WalkAttrs, rec);
    // An empty directory finds nothing; any other error means its entries cannot be reached.
    if (err != dos::DosOk && err != dos::ErrNoMoreFiles && err != dos::ErrFileNotFound) {
      run.failed = true;
    }
    for (; err == dos::DosOk; err = s.dos.FindNext(rec)) {
      if (!rec.Name.empty() && rec.Name[0] != '.') entries.push_back(FoundOf(rec));
    }
  }

  WalkVisitor* visitor = run.opt.visitor;
  for (const Found& rec : entries) {
    if (run.stopped && !CopyMode(mode)) break;
    const std::string& name = rec.Name;
    std::string from = dir + name;
    bool isDir = (rec.Attr & dos::AttrDirectory) != 0;

    if (isDir && !rec.IsLink) {
      if (visitor && !visitor->Directory(dir, name)) {
        run.stopped = true;
        break;
      }
      Walk(run, from, CopyMode(mode) ? Join(target, name) : std::string());
      continue;
    }
    if (visitor && !isDir && !visitor->File(dir, name, rec.Attr, rec.Size)) {
      run.stopped = true;
      break;
    }

    switch (mode) {
      case WalkMode::Wipe:
        if (!DeleteFound(s, from, rec)) goto done;
        break;
      case WalkMode::TotalSize:
      case WalkMode::ScanTree:
        break;
      case WalkMode::CopyTree:
      case WalkMode::MoveTreeByRename:
      case WalkMode::MoveTreeByCopy: {
        if (run.failed || run.stopped) break;
        bool leave = false;
        if (!CopyEntry(run, from, Join(target, name), rec, freshTarget, leave)) return true;
        if (leave) goto done;
        break;
      }
    }
  }
done:
  {
    std::string parent = Parent(source);
    if (!parent.empty()) (void)s.dos.ChDir(parent);  // the walk came through it
    // A directory that keeps entries stays; the caller sees it still in the panel.
    if (RemovesDirs(mode) && run.removeDirs) (void)s.dos.RmDir(ui::StripBackslash(source));
  }
  return true;
}

void Walk(Run& run, const std::string& source, const std::string& target) {
  (void)Enter(run, source, target);  // a directory that cannot be entered has set failed
}

// ScanTree changes nothing, so it goes down by held directories (a directory swapped for
// a link cannot lead it off the drive) and reads no attributes: each directory is listed
// once from its name map, without a status call per entry. It never enters a pseudo
// file system (proc, sysfs and the like, also when the drive is the host root), nor a
// directory it is already inside (a loop made by a bind mount); a directory it cannot
// open or read is passed over without a word, as DOS would never have shown it. Files
// reach the visitor with the directory bit as their only attribute and size 0.
void Scan(Run& run, const dos::WalkDir& dir) {
  Session& s = run.s;
  if (run.stopped || dir.PseudoFs) return;
  std::pair<uint64_t, uint64_t> id{dir.Dev, dir.Ino};
  if (std::find(run.inside.begin(), run.inside.end(), id) != run.inside.end()) return;
  Inside inside(run.inside, id);
  if (run.opt.skipIgnored && IsIgnored(s, dir.Path)) return;
  const std::string path = ui::AddBackslash(dir.Path);
  run.opUi.WalkEntered(path);
  std::vector<dos::WalkEntry> entries;
  dos::WalkDir held = dir;
  if (s.dos.WalkList(held, false, entries) != dos::DosOk) return;
  WalkVisitor* visitor = run.opt.visitor;
  for (const dos::WalkEntry& e : entries) {
    if (run.stopped) break;
    if (e.Name.empty() || e.Name[0] == '.') continue;
    if (e.IsDir()) {
      if (visitor && !visitor->Directory(path, e.Name)) {
        run.stopped = true;
        break;
      }
      dos::WalkDir child;
      // Gone since the listing, unreadable, or its path too long: passed over.
      if (s.dos.WalkEnter(held, e, child) == dos::DosOk) Scan(run, child);
    } else if (!(e.Attr & dos::AttrDirectory)) {  // a link to a directory is neither
      if (visitor && !visitor->HeldFile(held, e, path)) {
        run.stopped = true;
        break;
      }
    }
  }
}

Outcome WalkFromTop(Run& run, std::string_view source, std::string_view target) {
  Session& s = run.s;
  if (run.mode == WalkMode::ScanTree) {
    dos::WalkDir top;
    if (s.dos.WalkOpen(ui::StripBackslash(source), top) != dos::DosOk) return Outcome::Failed;
    Scan(run, top);
    return run.stopped ? Outcome::Stopped : Outcome::Done;
  }
  std::string src(source), dst(target);
  run.removeDirs = run.opt.removeDirs;
  if (run.mode == WalkMode::Wipe && run.opt.askWipe) {
    dos::SearchRec self;
    bool link = s.dos.FindFirst(ui::StripBackslash(src), WalkAttrs, self) == dos::DosOk &&
                self.IsLink;
    if (!link && DirHasEntries(s, ui::AddBackslash(src) + "*.*")) {
      if (!s.settings.ExpertMode) {
        run.opUi.NotExpert();
        return Outcome::Declined;
      }
      WipeAnswer c = run.opUi.AskWipe();
      if (c == WipeAnswer::No) return Outcome::Declined;
      run.removeDirs = c != WipeAnswer::KeepDirectories;
    } else {
      run.removeDirs = true;
    }
  }
  // The directory itself may be a link: it is then one entry, never walked into.
  dos::SearchRec top;
  if (s.dos.FindFirst(ui::StripBackslash(src), WalkAttrs, top) == dos::DosOk && top.IsLink) {
    return WalkLinkTop(run, ui::StripBackslash(src), ui::StripBackslash(dst), top);
  }
  if (!Enter(run, src, dst)) return Outcome::Failed;
  return run.stopped ? Outcome::Stopped : run.failed ? Outcome::Failed : Outcome::Done;
}

}  // namespace

bool DirHasEntries(Session& s, std::string_view pattern) {
  dos::SearchRec rec;
  for (int err = s.dos.FindFirst(pattern, dos::AttrAnyFile, rec); err == dos::DosOk;
       err = s.dos.FindNext(rec)) {
    if (rec.Name != "." && rec.Name != "..") return true;
  }
  return false;
}

// A walk left early (a failure, a stop) would leave the current directory somewhere
// inside the source, and the next re-read of the active panel would take the panel
// there: the directory current before the walk is always made current again.
Outcome WalkTree(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                 WalkMode mode, const WalkOptions& options) {
  std::string before;
  bool known = s.dos.GetCurDir(0, before) == dos::DosOk;
  Run run{s, opUi, mode, options};
  Outcome result = WalkFromTop(run, source, target);
  if (known) (void)s.dos.ChDir(before);  // gone: the panel finds its nearest parent
  return result;
}

}  // namespace pellmar::fileops
