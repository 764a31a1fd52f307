// The tree walker.
//
// One directory search per directory, read in full before its entries are handled in
// the order the search returned them; directories are walked recursively, one level of
// recursion per level of the tree. A link is never entered. A directory that has gone by the time the walk reaches it is
// skipped without a word; a path longer than 80 characters cannot be entered and counts
// as a failure of the walk.
#include "fileops/tree_walker.hpp"

#include <vector>

#include "core/session.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/progress_window.hpp"
#include "platform/dos.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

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

// Copies or moves one entry of a structure walk. Returns false when the walk must stop
// copying (walkOk is then clear) and sets leaveLoop when the rest of this directory must
// stay (a source that could not be deleted after its copy).
bool CopyEntry(Session& s, WalkMode mode, const std::string& from, const std::string& to,
               const Found& rec, bool freshTarget, bool& leaveLoop) {
  auto& walk = s.fileops.walk;
  auto& flags = s.fileops.flags;
  if (mode == WalkMode::MoveTreeByRename) {
    if (AskStopProcess(s)) {
      walk.walkOk = false;
      return false;
    }
    bool ok;
    if (rec.IsLink) {
      ok = s.dos.Rename(from, to) == dos::DosOk;
    } else {
      flags.overwriteAllMoves = true;
      ok = RenameFile(s, from, to, to, false, true, true);
    }
    if (!ok) walk.walkOk = false;
    return ok;
  }
  if (!flags.keepGoing || AskStopProcess(s)) {
    walk.walkOk = false;
    return false;
  }
  bool isCopy = mode == WalkMode::CopyTree;
  if (rec.IsLink) {
    flags.readOnlyDeclined = false;
    // An existing target file or link is replaced, as a copied file replaces it.
    dos::SearchRec old;
    if (s.dos.FindFirst(to, WalkAttrs, old) == dos::DosOk) {
      if ((old.Attr & dos::AttrDirectory) && !old.IsLink) {
        walk.walkOk = false;
        return false;
      }
      if (!old.IsLink && ConfirmReadOnly(s, s.prog.OtherPanel, to, true)) {
        flags.readOnlyDeclined = true;
        return true;
      }
      s.dos.Delete(to);
    }
    if (s.dos.CopyLink(from, to) != dos::DosOk) {
      walk.walkOk = false;
      return false;
    }
  } else if (!CopyFoundFile(s, from, rec.Attr, to, isCopy, true, freshTarget)) {
    walk.walkOk = false;
    return false;
  }
  // A source whose read-only target was left alone was not copied and stays.
  if (!isCopy && !flags.readOnlyDeclined && !DeleteFound(s, from, rec)) leaveLoop = true;
  return true;
}

bool Walk(Session& s, const std::string& source, const std::string& target, WalkMode mode);

// The outermost call: a source that is itself a link is handled as one entry.
bool WalkLinkTop(Session& s, const std::string& source, const std::string& target,
                 WalkMode mode, const dos::SearchRec& rec) {
  auto& walk = s.fileops.walk;
  switch (mode) {
    case WalkMode::Wipe:
      // A link that stays is reported as a directory that could not be removed.
      if (s.dos.Delete(source) != dos::DosOk) walk.walkOk = false;
      return true;
    case WalkMode::CopyTree:
    case WalkMode::MoveTreeByRename:
    case WalkMode::MoveTreeByCopy: {
      if (!walk.walkOk) return true;
      bool leave = false;
      CopyEntry(s, mode, source, target, FoundOf(rec), false, leave);
      return true;
    }
    default:
      return false;
  }
}

bool Walk(Session& s, const std::string& source, const std::string& target, WalkMode mode) {
  auto& walk = s.fileops.walk;
  if (mode == WalkMode::ScanTree) {
    if (walk.ScanState != 1) return true;
    if (walk.SkipIgnored && IsIgnored(s, source)) return true;
  }
  if (mode == WalkMode::TotalSize) {
    if (!walk.totalRunning) return true;
    if (AskStopProcess(s)) walk.totalRunning = false;
  }
  if (mode == WalkMode::Wipe && ui::KeyPressed(s)) ui::FlushKeys(s);

  std::string dir = ui::AddBackslash(source);
  if (ui::StripBackslash(source).size() > MaxPathLength) {
    walk.walkOk = false;
    return false;
  }
  if (s.dos.ChDir(ui::StripBackslash(source)) != dos::DosOk) {
    // Gone since its parent was listed: nothing to do. Anything else is a failure.
    if (ui::DirExists(s, source)) walk.walkOk = false;
    return false;
  }
  bool freshTarget = false;
  if (CopyMode(mode) && walk.walkOk && !ui::DirExists(s, target)) {
    if (target.size() > MaxPathLength || s.dos.MkDir(target) != dos::DosOk) {
      walk.walkOk = false;
      return true;
    }
    freshTarget = true;
  }

  ui::FKeyBar(s, ui::BarState::Message, ui::StripBackslash(dir));
  PresentThrottled(s, false);

  // The listing is read in full before anything in the directory changes.
  std::vector<Found> entries;
  {
    dos::SearchRec rec;
    int err = s.dos.FindFirst(dir + "*.*", WalkAttrs, rec);
    // An empty directory finds nothing; any other error means its entries cannot be reached.
    if (err != dos::DosOk && err != dos::ErrNoMoreFiles && err != dos::ErrFileNotFound) {
      walk.walkOk = false;
    }
    for (; err == dos::DosOk; err = s.dos.FindNext(rec)) {
      if (!rec.Name.empty() && rec.Name[0] != '.') entries.push_back(FoundOf(rec));
    }
  }

  for (const Found& rec : entries) {
    const std::string& name = rec.Name;
    std::string from = dir + name;
    bool isDir = (rec.Attr & dos::AttrDirectory) != 0;

    if (isDir && !rec.IsLink) {
      if (mode == WalkMode::ScanTree) {
        if (walk.ScanStep) walk.ScanStep(s, dir, name);
        if (walk.ScanState != 1) break;
      }
      Walk(s, from, CopyMode(mode) ? Join(target, name) : std::string(), mode);
      continue;
    }

    switch (mode) {
      case WalkMode::Wipe:
        if (!DeleteFound(s, from, rec)) goto done;
        break;
      case WalkMode::TotalSize:
        if (walk.totalRunning && !isDir) walk.walkTotal += rec.Size;
        break;
      case WalkMode::ScanTree:
        break;
      case WalkMode::CopyTree:
      case WalkMode::MoveTreeByRename:
      case WalkMode::MoveTreeByCopy: {
        if (!walk.walkOk) break;
        bool leave = false;
        if (!CopyEntry(s, mode, from, Join(target, name), rec, freshTarget, leave)) return true;
        if (leave) goto done;
        break;
      }
    }
  }
done:
  {
    std::string parent = Parent(source);
    if (!parent.empty()) s.dos.ChDir(parent);
    if (RemovesDirs(mode) && walk.removeDirs) s.dos.RmDir(ui::StripBackslash(source));
  }
  return true;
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

namespace {

bool WalkFromTop(Session& s, std::string_view source, std::string_view target, WalkMode mode);

}  // namespace

// A walk left early (a failure, a stop) would leave the current directory somewhere
// inside the source, and the next re-read of the active panel would take the panel
// there: the directory current before the walk is always made current again.
bool WalkTree(Session& s, std::string_view source, std::string_view target, WalkMode mode) {
  std::string before;
  bool known = s.dos.GetCurDir(0, before) == dos::DosOk;
  bool result = WalkFromTop(s, source, target, mode);
  if (known) s.dos.ChDir(before);
  return result;
}

namespace {

bool WalkFromTop(Session& s, std::string_view source, std::string_view target, WalkMode mode) {
  auto& walk = s.fileops.walk;
  std::string src(source), dst(target);
  if (mode == WalkMode::Wipe && walk.askWipe) {
    walk.askWipe = false;
    dos::SearchRec self;
    bool link = s.dos.FindFirst(ui::StripBackslash(src), WalkAttrs, self) == dos::DosOk &&
                self.IsLink;
    if (!link && DirHasEntries(s, ui::AddBackslash(src) + "*.*")) {
      if (!s.settings.ExpertMode) {
        ui::ShowMessage(s, ui::Msg::NonExpert);
        s.input.Cancelled = true;
        return false;
      }
      ui::Chime(s);
      uint8_t c = AskChoice(s, "Wipe entire substructure?",
                            {"Yes", "Ok, but keep directories", "No"}, 'N', s.prog.ActivePanel,
                            ui::Help::Wipe);
      if (c != 'Y' && c != 'O') {
        s.input.Cancelled = true;
        return false;
      }
      walk.removeDirs = c != 'O';
    } else {
      walk.removeDirs = true;
    }
  }
  // The directory itself may be a link: it is then one entry, never walked into.
  dos::SearchRec top;
  if (s.dos.FindFirst(ui::StripBackslash(src), WalkAttrs, top) == dos::DosOk && top.IsLink) {
    return WalkLinkTop(s, ui::StripBackslash(src), ui::StripBackslash(dst), mode, top);
  }
  return Walk(s, src, dst, mode);
}

}  // namespace

}  // namespace pellmar::fileops
