// The panel file commands Copy, MkDir and the structure commands Xcopy and Ymove; the
// rename/move command is in rename_move.cpp, Attrib and Touch in attrib_touch.cpp.
//
// While a command runs the current directory is the active panel's, so answers typed as
// bare names or relative paths are made absolute with FullPath before use.
#include "fileops/file_commands.hpp"

#include "fileops/command_helpers.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/progress_window.hpp"
#include "fileops/tree_walker.hpp"
#include "panels/cursor.hpp"
#include "panels/tags.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

// A single tagged entry is enough, whatever the cursor is on. Without tags the cursor entry
// decides, and a plain directory passes, so a command that takes files alone has to test for that
// itself.
bool Actionable(Session& s) {
  panels::PanelState& p = s.ActiveP();
  if (panels::CountTagged(p).Any) return true;
  panels::FileEntry* e = CurrentEntry(s);
  return e && !panels::IsParent(*e) && !panels::IsPlaceholder(*e);
}

// Empty when both panels show the same directory, which leaves the prompt blank so that the user
// has to name a target.
std::string DefaultTarget(Session& s) {
  if (SameDirectories(s)) return "";
  return ui::StripBackslash(DirOf(s, s.prog.OtherPanel));
}

// ---- Copy ------------------------------------------------------------------------------

namespace {

// Time stamp of an existing file, false when there is none.
bool TargetTime(Session& s, std::string_view path, uint32_t& time) {
  platform::SearchRec rec;
  uint8_t mask =
      platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
  // On a miss, time keeps the caller's value, so it may be read only after a true result.
  if (s.dos.FindTarget(path, mask, rec) != platform::DosOk) return false;
  time = rec.Time;
  return true;
}

}  // namespace

// Asks for one target, settles whether it is a directory or a file name, then copies the operation
// set entry by entry and marks the panels whose contents may have changed.
void CopyCommand(Session& s) {
  auto& flags = s.fileops.flags;
  // The flags live in the session and outlast a command, so an earlier "overwrite all" would
  // otherwise silence the "File exists!" question here.
  flags.keepGoing = true;
  flags.overwriteAll = false;
  flags.moveContinue = true;
  ui::FKeyBar(s, ui::BarState::Plain);
  panels::PanelState& p = s.ActiveP();
  bool tagged = panels::CountTagged(p).Any;
  panels::FileEntry* cur = CurrentEntry(s);
  if (!tagged && (!cur || panels::IsDirectory(*cur))) {
    ui::Click(s);
    return;
  }
  std::string answer = DefaultTarget(s);
  std::string title = " Copy " + (tagged ? std::string("files") : NameOf(*cur)) + " to where ";
  ui::PromptResult asked = ui::PromptBox(s, title, answer,
                                         {.width = 30,
                                          .maxLength = 80,
                                          .emptyCancels = true,
                                          .ctrlEnterAsEnter = true,
                                          .placement = ui::OverPanel(s.prog.ActivePanel),
                                          .help = ui::Help::CopyTarget});
  // Trimming comes before the empty test, so an answer of blanks cancels too.
  answer = ui::Trim(answer);
  if (asked.cancelled || answer.empty()) return;
  flags.newerOnly = asked.ctrlEnter;

  const std::string dir = DirOf(s, s.prog.ActivePanel);
  const std::string absolute = s.dos.FullPath(answer);
  // Decides how the answer is read. If D:\OUT is a directory, A.TXT goes to D:\OUT\A.TXT; if it is
  // not, D:\OUT is the name of the copy itself.
  const bool intoDir = IsDirectoryPath(s, absolute) || (tagged && p.Count == 1);
  // The set is fixed before the loop because a finished copy untags its entry.
  std::vector<int> set = OperationSet(s, tagged);
  std::string lastTarget;
  DialogUi dialogs(s);
  // Into a directory, both directories are resolved once and held for the whole set.
  platform::WalkDir from, to;
  // If either directory cannot be opened, held is false and the loop falls back to copying by full
  // path.
  const bool held = intoDir && s.dos.WalkOpen(ui::StripBackslash(dir), from) == platform::DosOk &&
                    s.dos.WalkOpen(ui::StripBackslash(absolute), to) == platform::DosOk;
  for (int i : set) {
    if (s.input.Cancelled) break;
    panels::FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
    std::string name = NameOf(e);
    std::string target = intoDir ? ui::AddBackslash(absolute) + name : absolute;
    // Recorded before the copy is tried, so the reload checks after the loop also run when the
    // last entry failed or was skipped.
    lastTarget = target;
    panels::MoveCursorTo(s, s.prog.ActivePanel, i);
    // This branch moves on to the next entry by itself; the time and same-file tests further down
    // serve the full-path route.
    if (held) {
      if (CopyPanelEntryHeld(s, dialogs, i, from, to, true) == Outcome::Stopped) break;
      if (AskStopProcess(s)) break;
      continue;
    }
    std::string source = dir + name;
    uint32_t targetTime = 0;
    // Equal stamps count as up to date and are skipped; an older or missing target is copied.
    if (flags.newerOnly && TargetTime(s, target, targetTime) && targetTime >= e.Time) continue;
    if (s.dos.SameFile(source, target)) {
      // A copy onto itself would destroy the file: refused before any question.
      ui::ShowMessage(s, ui::Msg::CopyFile);
    } else {
      // Only a stop ends the loop here. A failed entry has already been reported, and the rest of
      // the set still gets its turn.
      if (CopyPanelEntry(s, dialogs, i, target, true) == Outcome::Stopped) break;
    }
    if (AskStopProcess(s)) break;
  }
  // Left set, this would suppress the "File exists!" question in a later command that uses
  // CopyPanelEntry. Every break out of the loop passes here.
  flags.newerOnly = false;
  p.FullRedraw = true;

  if (lastTarget.empty()) return;
  std::string targetDir = ParentOf(lastTarget);
  MarkOtherIfShows(s, targetDir);
  // The second test catches the active directory reached under another name, where comparing the
  // paths is not enough.
  if (SamePath(targetDir, dir) || s.dos.SameFile(targetDir, dir)) {
    s.loop.ReloadActive = true;
    if (set.size() == 1) PlaceCursorOn(s, lastTarget.substr(targetDir.size()));
  }
}

// ---- MkDir -----------------------------------------------------------------------------

void MkDirCommand(Session& s) {
  std::string answer = s.fileops.LastMkDirName;
  ui::PromptResult asked = ui::PromptBox(s, " Make dir ", answer,
                                         {.width = 12,
                                          .emptyCancels = true,
                                          .placement = ui::OverPanel(s.prog.ActivePanel),
                                          .help = ui::Help::MkDir});
  answer = ui::Trim(answer);
  if (asked.cancelled || answer.empty()) return;
  // Stored before the directory is made, so a name that fails is offered again for correction.
  s.fileops.LastMkDirName = answer;
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  const std::string name = CutToShortName(answer);
  // The name test comes first, so an invalid name does not reach DOS; both failures show the same
  // message.
  if (!ValidDosName(name) || s.dos.MkDir(dir + name) != platform::DosOk) {
    ui::ShowMessage(s, ui::Msg::MakeDirectory);
    return;
  }
  PlaceCursorOn(s, name);
  s.loop.ReloadActive = true;
  if (SameDirectories(s)) s.loop.ReloadOther = true;
}

// ---- Xcopy and Ymove -------------------------------------------------------------------

void StructureCommand(Session& s, StructureKind kind) {
  if (s.panels.ViewerMode || s.panels.StatusMode) {
    ui::ShowMessage(s, ui::Msg::OtherPanelState);
    return;
  }
  s.fileops.flags.keepGoing = true;
  if (!s.settings.ExpertMode) {
    ui::ShowMessage(s, ui::Msg::NonExpert);
    return;
  }
  panels::PanelState& p = s.ActiveP();
  panels::FileEntry* cur = CurrentEntry(s);
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  const std::string otherDir = DirOf(s, s.prog.OtherPanel);
  // Takes one untagged directory under the cursor. With no tags, Actionable rules out the parent
  // entry and placeholders; equal panel directories would make source and target the same path.
  if (!Actionable(s) || panels::CountTagged(p).Any || !cur || !panels::IsDirectory(*cur) ||
      SameDirectories(s)) {
    ui::Click(s);
    return;
  }
  const std::string name = NameOf(*cur);
  const std::string source = dir + name;
  const std::string target = otherDir + name;
  // The entry must still name the directory it was read from.
  if (!EntryStillThere(s, source, *cur)) {
    ui::Click(s);
    return;
  }
  // The target must not lie inside the source, under any of its names: a copy into
  // itself would copy its own copies until the paths grow too long.
  if (LiesWithin(s, otherDir, source)) {
    ui::Click(s);
    return;
  }
  bool xcopy = kind == StructureKind::Xcopy;
  std::string question = std::string(xcopy ? "Xcopy " : "Ymove ") + name + " structure to " +
                         ShortPath(target, 30) + "?";
  uint8_t answer =
      xcopy ? AskChoice(s, question, {"Yes", "No"}, 'Y', s.prog.ActivePanel, ui::Help::Xcopy)
            : AskChoice(s, question, {"Yes", "Ok, but keep directories", "No"}, 'Y',
                        s.prog.ActivePanel, ui::Help::Ymove);
  // Answers are told apart by first letter, and O is offered for Ymove alone. Anything else ends
  // the command.
  if (answer != 'Y' && answer != 'O') return;
  if (IsDirectoryPath(s, target)) {
    ui::Chime(s);
    if (!ui::AskYesNo(
            s, "Directory exists; continue?",
            {.placement = ui::OverPanel(s.prog.ActivePanel), .help = ui::Help::DirectoryExists}))
      return;
  }
  // A rename cannot cross drives, so Ymove between drives copies the tree instead.
  WalkMode mode = xcopy                                   ? WalkMode::CopyTree
                  : kind == StructureKind::YmoveSameDrive ? WalkMode::MoveTreeByRename
                                                          : WalkMode::MoveTreeByCopy;
  DialogUi dialogs(s);
  // "Ok, but keep directories" answers O and makes removeDirs false; a plain Yes makes it true.
  Outcome o = WalkTree(s, dialogs, source, target, mode, {.removeDirs = answer == 'Y'});
  // A walk stopped by the user has not completed either.
  if (o != Outcome::Done) ui::ShowMessage(s, ui::Msg::CompleteOperation);
  // Both panels are reread even after a failure, since a walk cut short may already have changed
  // either side.
  s.loop.ReloadActive = true;
  s.loop.ReloadOther = true;
  ui::FKeyBar(s, ui::BarState::Plain);
}

void XcopyCommand(Session& s) { StructureCommand(s, StructureKind::Xcopy); }

void YmoveCommand(Session& s) {
  std::string a = DirOf(s, s.prog.ActivePanel), b = DirOf(s, s.prog.OtherPanel);
  bool sameDrive =
      !a.empty() && !b.empty() && ui::UpperText(a.substr(0, 1)) == ui::UpperText(b.substr(0, 1));
  StructureCommand(s, sameDrive ? StructureKind::YmoveSameDrive : StructureKind::YmoveOtherDrive);
}

}  // namespace pellmar::fileops
