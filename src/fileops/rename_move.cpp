// The rename/move command: renaming a directory, renaming or moving one file, moving
// the tagged files, and "*" renames (*.BAK, NEW.*). Moves inside a drive are renames;
// moves to another drive copy the file and delete the source after the copy succeeded.
#include "fileops/command_helpers.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/file_commands.hpp"
#include "panels/cursor.hpp"
#include "panels/scan.hpp"
#include "panels/tags.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

std::string StarRename(const std::string& answer, const std::string& name,
                       const std::string& prev) {
  size_t star = answer.find('*');
  if (star == std::string::npos) return answer;
  size_t adot = answer.find('.');
  size_t ndot = name.find('.');
  if (adot != std::string::npos && star < adot) {
    // A star in the name part: keep the name, take the answer's extension.
    std::string base = ndot == std::string::npos ? name + "." : name.substr(0, ndot + 1);
    return base + answer.substr(adot + 1);
  }
  // A star in the extension part: take the answer's name, keep the extension.
  std::string base = adot == std::string::npos ? answer : answer.substr(0, adot);
  if (ndot != std::string::npos) return base + name.substr(ndot);
  if (SamePath(base, name) || SamePath(base, prev)) return "";
  return base;
}

namespace {

char DriveOf(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' ? static_cast<char>(ui::UpperText(path.substr(0, 1))[0])
                                            : 0;
}

struct MoveResult {
  bool Done = false;
  std::string Target;  // the full new name
};

// Moves or renames entry i by the answer A; prev is the name the previous entry of a
// "*" rename got.
MoveResult MoveEntry(Session& s, int i, const std::string& answer, std::string& prev) {
  MoveResult result;
  auto& flags = s.fileops.flags;
  flags.keepGoing = true;
  panels::PanelState& p = s.ActiveP();
  panels::FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  const std::string name = NameOf(e);
  const std::string source = dir + name;
  const std::string absolute = ui::StripBackslash(s.dos.FullPath(answer));

  enum { IntoDir, Star, Plain } form;
  std::string target, renameTo;
  if (IsDirectoryPath(s, absolute)) {
    form = IntoDir;
    target = ui::AddBackslash(absolute) + name;
    renameTo = target;
  } else if (answer.find('*') != std::string::npos) {
    if (answer.find('\\') != std::string::npos) {
      ui::ShowMessage(s, ui::Msg::RenameStarAndBackslash);
      return result;
    }
    std::string newName = StarRename(answer, name, prev);
    if (newName.empty()) return result;
    prev = newName;
    form = Star;
    target = dir + newName;
    renameTo = target;
  } else {
    form = Plain;
    target = absolute;
    renameTo = target;
  }
  result.Target = target;
  MarkOtherIfShows(s, absolute);
  panels::MoveCursorTo(s, s.prog.ActivePanel, i);
  const ui::Msg failure = form == IntoDir ? ui::Msg::MoveItem : ui::Msg::RenameItem;
  if (!EntryStillThere(s, source, e)) {
    ui::ShowMessage(s, failure);
    return result;
  }

  if (DriveOf(target) != DriveOf(dir) && form != Star) {
    // Another drive: copy, then remove the source.
    if (s.dos.SameFile(source, target)) {
      ui::ShowMessage(s, ui::Msg::MoveItem);
      return result;
    }
    DialogUi dialogs(s);
    Outcome copied = CopyPanelEntry(s, dialogs, i, target, false);
    // Stopped inside the file or by Esc in "File exists!": the move command ends.
    if (copied == Outcome::Stopped) flags.moveContinue = false;
    if (copied == Outcome::Done) {
      uint8_t attr = 0;
      bool known = s.dos.GetAttr(source, attr) == platform::DosOk;
      (void)s.dos.SetAttr(source, 0);  // a bit that stays makes the delete fail
      s.loop.ReloadActive = true;
      MarkOtherIfShows(s, ParentOf(target));
      // Only the file the entry was read from is deleted, even when another program
      // has put a new one in its place during the copy.
      platform::DosError gone =
          e.Id.Host.empty() ? s.dos.Delete(source) : s.dos.Delete(source, e.Id);
      if (gone == platform::DosOk) {
        result.Done = true;
      } else {
        // The copy is complete, but the source stays: the user is told so, and the
        // source keeps its attributes.
        if (known) (void)s.dos.SetAttr(source, attr);  // as it was
        ui::ShowMessage(s, ui::Msg::MoveSourceStayed);
      }
    }
    return result;
  }
  if (SamePath(target, source) || s.dos.SameFile(source, target)) {
    ui::ShowMessage(s, failure);
    return result;
  }
  if (!flags.moveContinue) return result;
  // Without the existence check the rename must not replace a file already there.
  if (form != IntoDir && TargetExists(s, target)) {
    ui::ShowMessage(s, failure);
    return result;
  }
  DialogUi dialogs(s);
  Outcome renamed = RenameFile(s, dialogs, source, renameTo, target, form != IntoDir, true, false);
  if (renamed == Outcome::Stopped) {
    flags.moveContinue = false;
    s.input.Cancelled = true;
  }
  // A file skipped or left alone on the user's word counts as handled.
  if (renamed != Outcome::Failed) {
    e.Tagged = false;
    s.loop.ReloadActive = true;
    MarkOtherIfShows(s, ParentOf(target));
    result.Done = true;
  } else {
    ui::ShowMessage(s, failure);
  }
  return result;
}

// Moving tagged files into a directory of the same drive: both directories resolved
// once and held for the whole set.
struct HeldMove {
  platform::WalkDir from, to;
};

// Moves file entry i into h.to. fallBack is set, with nothing done, for what the held
// directories cannot move as such (a directory, a move across host file systems).
MoveResult MoveEntryHeld(Session& s, int i, HeldMove& h, bool& fallBack) {
  MoveResult result;
  fallBack = false;
  auto& flags = s.fileops.flags;
  panels::PanelState& p = s.ActiveP();
  panels::FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
  if (panels::IsDirectory(e)) {
    fallBack = true;
    return result;
  }
  panels::MoveCursorTo(s, s.prog.ActivePanel, i);
  // The entry's own file, by the host name it was read with, while it is the same file.
  platform::WalkEntry src, like;
  like.Host = e.Id.Host;
  platform::DosError found = e.Id.Host.empty() ? s.dos.WalkFind(h.from, NameOf(e), src)
                                               : s.dos.WalkFindLike(h.from, like, src);
  if (found != platform::DosOk || (e.Id.Known() && (src.Dev != e.Id.Dev || src.Ino != e.Id.Ino))) {
    s.loop.ReloadActive = true;
    ui::ShowMessage(s, ui::Msg::MoveItem);
    return result;
  }
  result.Target = ui::AddBackslash(h.to.Path) + src.Name;
  platform::WalkEntry old;
  if (s.dos.WalkFindLike(h.to, src, old) == platform::DosOk) {
    if ((old.Dev == src.Dev && old.Ino == src.Ino) || old.IsDir()) {
      ui::ShowMessage(s, ui::Msg::MoveItem);
      return result;
    }
  }
  if (!flags.moveContinue) return result;
  bool exists = !old.Host.empty();
  // Across host file systems the move copies: the path-based move asks and replaces the
  // old file only with the complete copy.
  if (exists && old.Dev != src.Dev) {
    fallBack = true;
    return result;
  }
  DialogUi dialogs(s);
  if (exists) {
    if (!flags.overwriteAllMoves) {
      OverwriteAnswer c = dialogs.AskOverwrite();
      if (c == OverwriteAnswer::Cancel) {
        flags.moveContinue = false;
        s.input.Cancelled = true;
        return result;
      }
      // A file skipped on the user's word counts as handled.
      if (c == OverwriteAnswer::Skip) {
        e.Tagged = false;
        result.Done = true;
        return result;
      }
      if (c == OverwriteAnswer::All) flags.overwriteAllMoves = true;
    }
    if (KeepReadOnlyHeld(s, dialogs, s.prog.OtherPanel, h.to, old, false)) {
      e.Tagged = false;
      result.Done = true;
      return result;
    }
  }
  // An old file of the name is replaced in one step: a move that fails leaves both.
  platform::DosError moved =
      exists ? s.dos.WalkRenameOver(h.from, src, h.to, old) : s.dos.WalkRename(h.from, src, h.to);
  if (exists && moved != platform::DosOk && moved != platform::ErrNotSameDevice &&
      (old.Attr & platform::AttrReadOnly) && !old.IsLink) {
    (void)s.dos.WalkSetReadOnly(h.to, old, true);
  }
  if (moved == platform::ErrNotSameDevice) {
    fallBack = true;  // across host file systems: the safe move, with its progress window
    return result;
  }
  if (moved != platform::DosOk) {
    ui::ShowMessage(s, ui::Msg::MoveItem);
    return result;
  }
  e.Tagged = false;
  s.loop.ReloadActive = true;
  result.Done = true;
  return result;
}

void RenameDirectory(Session& s, panels::FileEntry& e, const std::string& answer) {
  const std::string old = NameOf(e);
  if (answer.find('\\') != std::string::npos || answer.find(':') != std::string::npos) {
    ui::ShowMessage(s, ui::Msg::RenameItem);
    return;
  }
  if (SamePath(answer, old)) return;
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  const std::string from = dir + old, to = dir + answer;
  DialogUi dialogs(s);
  if (!EntryStillThere(s, from, e) || !ValidDosName(answer) || TargetExists(s, to) ||
      IsDirectoryPath(s, to) ||
      RenameFile(s, dialogs, from, to, to, true, false, false) == Outcome::Failed) {
    ui::ShowMessage(s, ui::Msg::RenameItem);
    return;
  }
  std::string upper = ui::UpperText(answer);
  e.Key = panels::MakeKey(std::string(1, static_cast<unsigned char>(upper[0]) > '-' ? ' ' : '/') +
                          upper);
  PlaceCursorOn(s, upper);
  s.loop.ReloadActive = true;
  if (SameDirectories(s)) s.loop.ReloadOther = true;
  // The other panel may show a directory inside the renamed one: follow the new name.
  panels::PanelState& o = s.OtherP();
  std::string oldPrefix = ui::UpperText(ui::AddBackslash(from));
  std::string otherDir = DirOf(s, s.prog.OtherPanel);
  if (ui::UpperText(otherDir).rfind(oldPrefix, 0) == 0) {
    o.Path = ui::AddBackslash(s.dos.FullPath(to)) + otherDir.substr(oldPrefix.size());
    o.ScanMask = o.Path + "*.*";
    s.loop.ReloadOther = true;
  }
}

}  // namespace

void RenMovCommand(Session& s) {
  ui::FKeyBar(s, ui::BarState::Plain);
  auto& flags = s.fileops.flags;
  s.input.Cancelled = false;
  flags.overwriteAll = false;
  flags.overwriteAllMoves = false;
  flags.moveContinue = true;
  if (!Actionable(s)) {
    ui::Click(s);
    return;
  }
  panels::PanelState& p = s.ActiveP();
  bool tagged = panels::CountTagged(p).Any;
  panels::FileEntry* cur = CurrentEntry(s);
  std::string answer, title;
  int width = 30, maxLength = static_cast<int>(platform::MaxPathLength);
  bool dirForm = !tagged && cur && panels::IsDirectory(*cur);
  if (dirForm) {
    title = " Rename dir ";
    answer = NameOf(*cur);
    width = maxLength = 12;
  } else if (tagged) {
    title = " Move files to where ";
    answer = DefaultTarget(s);
  } else {
    title = " Ren/Move " + NameOf(*cur) + " to where ";
    answer = s.OtherP().Visible ? DefaultTarget(s) : NameOf(*cur);
  }
  ui::PromptResult asked = ui::PromptBox(s, title, answer,
                                         {.width = width,
                                          .maxLength = maxLength,
                                          .emptyCancels = true,
                                          .placement = ui::OverPanel(s.prog.ActivePanel),
                                          .help = ui::Help::RenameTarget});
  answer = ui::Trim(answer);
  if (asked.cancelled || answer.empty()) return;

  if (dirForm) {
    RenameDirectory(s, *cur, answer);
    return;
  }
  std::string prev;
  if (tagged) {
    std::vector<int> set = OperationSet(s, tagged);
    int lastMoved = 0, moved = 0;
    // Into a directory of the same drive, both directories are held for the whole set.
    const std::string dir = DirOf(s, s.prog.ActivePanel);
    const std::string absolute = ui::StripBackslash(s.dos.FullPath(answer));
    HeldMove h;
    const bool held = answer.find('*') == std::string::npos && DriveOf(absolute) == DriveOf(dir) &&
                      IsDirectoryPath(s, absolute) &&
                      s.dos.WalkOpen(ui::StripBackslash(dir), h.from) == platform::DosOk &&
                      s.dos.WalkOpen(absolute, h.to) == platform::DosOk;
    if (held) MarkOtherIfShows(s, absolute);
    for (int i : set) {
      if (AskStopProcess(s)) break;
      bool fallBack = !held;
      if (held) {
        if (MoveEntryHeld(s, i, h, fallBack).Done) {
          lastMoved = i;
          ++moved;
        }
        if (!flags.moveContinue) break;
        if (!fallBack) continue;
      }
      if (MoveEntry(s, i, answer, prev).Done) {
        lastMoved = i;
        ++moved;
      }
      if (!flags.moveContinue) break;
    }
    int at = std::max(1, lastMoved - moved + 1);
    p.Current = at;
    p.SavedCurrent = at;
    p.FullRedraw = true;
    return;
  }
  MoveResult r = MoveEntry(s, p.Current, answer, prev);
  if (!r.Done) return;
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  std::string parent = ParentOf(r.Target);
  if (SamePath(parent, dir)) {
    PlaceCursorOn(s, r.Target.substr(parent.size()));
  } else {
    MarkOtherIfShows(s, parent);
  }
}

}  // namespace pellmar::fileops
