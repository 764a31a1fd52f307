// Launching files, user menus and hotkey commands.
//
// The internal viewer and editor are the editor's own entry (editor::OpenEntryInternal);
// this file decides when they are meant and otherwise builds the command for the
// external program. A command that goes through the command line is added to the
// history only when it fits a history entry whole: a cut entry, recalled later, could
// name another file.
#include "panels/launch.hpp"

#include <algorithm>

#include "editor/editor.hpp"
#include "editor/editor_entry.hpp"
#include "exec/run_command.hpp"
#include "lists/history.hpp"
#include "panels/scan.hpp"
#include "panels/tags.hpp"
#include "platform/keys.hpp"
#include "platform/launch_host.hpp"
#include "platform/shell_quote.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace k = key;

namespace {

constexpr const char* Internal = "{Internal}";
constexpr size_t MaxCommand = 127;

bool InternalEditor(const Session& s) {
  return s.settings.EditorCommand == Internal || s.settings.InternalEditorOnF4;
}

const FileEntry* CurrentEntry(Session& s, int n) {
  auto& p = s.panel[static_cast<size_t>(n)];
  if (p.Current < 1 || p.Current > p.Count || p.Current > static_cast<int>(p.Entries.size()))
    return nullptr;
  return &p.Entries[static_cast<size_t>(p.Current - 1)];
}

// Hands a built command to the main loop, which runs it once the panel routine ends.
void Generate(Session& s, const std::string& command, bool history) {
  if (command.empty()) return;
  s.loop.CommandLine = command;
  if (history && command.size() <= MaxCommand) lists::AddToHistory(s, command);
  s.loop.CommandReady = true;
  s.loop.GeneratedCommand = true;
  s.loop.CommandCode = k::Enter;
  s.loop.EndRequest = true;
}

// After a program ran at once, both panels are read again.
void Rescan(Session& s) {
  s.loop.ReloadActive = true;
  s.loop.ReloadOther = s.OtherP().Visible;
  s.loop.EndRequest = true;
}

void RunNow(Session& s, const std::string& tpl, const std::string& fileWord) {
  exec::RunDirect(s, tpl, fileWord);
  Rescan(s);
}

// Starts a program from a setting or an association on the file: through the command
// line when its swap flag is set and a key asked for it, else at once.
void Start(Session& s, std::string_view command, bool swap, const std::string& fileWord,
           bool fromKey, bool history) {
  std::string tpl = exec::StripRunMarker(ui::Trim(command));
  if (ui::Trim(tpl).empty()) {
    ui::Click(s);
    return;
  }
  if (swap && fromKey)
    Generate(s, ui::Trim(exec::SubstituteFile(tpl, fileWord)), history);
  else
    RunNow(s, tpl, fileWord);
}

void EditInternal(Session& s, const std::string& name) {
  editor::EditResult r = editor::EditFullScreen(s, name, ui::EditorKind::FullEdit);
  if (r.Saved) Rescan(s);
}

// A viewer or editor setting on the file under the cursor.
void ViewOrEdit(Session& s, int n, const std::string& setting, bool swap, uint8_t internalKey,
                bool fromKey) {
  if (setting == Internal) {
    (void)editor::OpenEntryInternal(s, n, internalKey);
    return;
  }
  std::string word = EntryWord(s, n);
  if (word.empty()) {
    ui::Click(s);
    return;
  }
  Start(s, setting, swap, word, fromKey, false);
}

// Ctrl+F4: the tagged files of both panels for the multi-file editor: the active panel's
// by name, the other panel's with their paths. Every name goes in whole; a list cut short
// would name another file.
std::string TaggedWords(Session& s) {
  std::string list;
  for (int n : {s.prog.ActivePanel, s.prog.OtherPanel}) {
    auto& p = s.panel[static_cast<size_t>(n)];
    // A panel that shows the status or a quick view has its tags out of sight.
    if (n != s.prog.ActivePanel && (!p.Visible || OwnedByOtherMode(s, n))) continue;
    int count = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
    for (int i = 0; i < count; ++i) {
      const auto& e = p.Entries[static_cast<size_t>(i)];
      if (!e.Tagged) continue;
      std::string word = platform::ShellWord(s.dos, ui::AddBackslash(p.Path) + PlainName(e),
                                             n != s.prog.ActivePanel);
      if (word.rfind("'-", 0) == 0 || word.rfind('-', 0) == 0) word = "./" + word;
      if (!word.empty()) list += word + " ";
    }
  }
  return list;
}

void MultiEdit(Session& s, bool fromKey) {
  if (ui::Trim(s.settings.MultiEditorCommand).empty()) {
    ui::Click(s);
    return;
  }
  std::string list = TaggedWords(s);
  if (list.empty()) {
    ui::ShowMessage(s, ui::Msg::NothingTagged);
    return;
  }
  std::string tpl = exec::StripRunMarker(ui::Trim(s.settings.MultiEditorCommand));
  if (s.settings.MultiEditorSwap && fromKey)
    Generate(s, ui::Trim(exec::SubstituteFile(tpl, list)), false);
  else
    RunNow(s, tpl, list);
}

void EditAskedFile(Session& s) {
  std::string name;
  bool cancelled =
      ui::PromptBox(
          s, " Edit file ", name,
          {.width = 30, .maxLength = 127, .emptyCancels = true, .help = ui::Help::EditFileName})
          .cancelled;
  name = ui::Trim(name);
  if (cancelled || name.empty()) return;
  std::string full = s.dos.FullPath(name);
  if (InternalEditor(s)) {
    EditInternal(s, full);
  } else {
    std::string word = platform::ShellWord(s.dos, full, true);
    if (word.empty()) {
      ui::Click(s);
      return;
    }
    Start(s, s.settings.EditorCommand, s.settings.EditorSwap, word, true, false);
  }
  s.loop.EndRequest = true;
}

std::string Extension(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Enter on a program: .BAT files run through the shell by their DOS name; .EXE, .COM and
// (with hostExecutables) every file the host may execute run from the panel's directory.
bool RunProgram(Session& s, int n, const FileEntry& e, bool hostExecutables) {
  std::string name = PlainName(e);
  std::string ext = ui::UpperText(Extension(name));
  auto& p = s.panel[static_cast<size_t>(n)];
  std::string path = ui::AddBackslash(p.Path) + name;
  std::string command;
  if (ext == ".BAT") {
    command = name;
  } else if (ext == ".EXE" || ext == ".COM" ||
             (hostExecutables && platform::HostExecutable(s.dos, path))) {
    std::string word = platform::ShellWord(s.dos, path, false);
    if (word.empty()) return false;
    command = "./" + word;
  } else {
    return false;
  }
  p.SavedCurrent = p.Current;
  exec::CheckCompanion(s, command);
  s.loop.TakeDownForCommand = s.exec.ClearScreen;
  Generate(s, command, true);
  return true;
}

void FromAssociation(Session& s, int n, const Association& a, bool fromKey) {
  std::string word = EntryWord(s, n);
  if (word.empty()) {
    ui::Click(s);
    return;
  }
  Start(s, a.Command, a.Swap, word, fromKey, true);
}

void ViewFirst(Session& s, int n, bool fromKey) {
  ViewOrEdit(s, n, s.settings.Viewer1Command, s.settings.Viewer1Swap, k::F3, fromKey);
}

std::string MenuFile(Session& s, int which) {
  const std::string file = s.prog.BaseName + ".MNU";
  if (which == 1) return ui::AddBackslash(s.prog.ProgramDirectory) + file;
  if (s.network.NetworkMode && s.settings.PrivateMenus)
    return ui::AddBackslash(s.network.NetworkUserDirectory) + file;
  std::string dir;
  (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
  return ui::AddBackslash(dir) + file;
}

// The menu window: as wide as the longest line needs, as high as the lines (within the
// screen), centred over the panels.
ui::Rect MenuWindow(Session& s, const std::string& file) {
  int lines = 0, widest = 0, width = 0;
  int handle = -1;
  if (s.dos.Open(file, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle) ==
      platform::DosOk) {
    char buffer[8192];
    size_t done = 0;
    int64_t total = 0;
    while (total < (1 << 20) &&
           s.dos.Read(handle, buffer, sizeof buffer, done) == platform::DosOk && done > 0) {
      total += static_cast<int64_t>(done);
      for (size_t i = 0; i < done; ++i) {
        if (buffer[i] == '\n') {
          ++lines;
          widest = std::max(widest, width);
          width = 0;
        } else if (buffer[i] == '\t') {
          width = (width / 33 + 1) * 33;
        } else if (buffer[i] != '\r') {
          ++width;
        }
      }
    }
    if (width > 0) ++lines;
    widest = std::max(widest, width);
    (void)s.dos.Close(handle);  // read only
  }
  const int rows = s.screen.Video.ScreenRows;
  int w = std::clamp(widest + 4, 40, 78);
  int h = std::clamp(lines, 3, std::max(3, rows - 8));
  int left = (80 - w) / 2 + 1;
  int top = std::max(2, (rows - h - 2) / 2);
  return {left, top, left + w - 1, top + h + 1};
}

}  // namespace

std::string EntryWord(Session& s, int n, bool fullPath) {
  const FileEntry* e = CurrentEntry(s, n);
  if (!e || IsPlaceholder(*e)) return {};
  auto& p = s.panel[static_cast<size_t>(n)];
  if (IsParent(*e)) return fullPath ? std::string() : "..";
  std::string word = platform::ShellWord(s.dos, ui::AddBackslash(p.Path) + PlainName(*e), fullPath);
  if (word.rfind("'-", 0) == 0 || word.rfind('-', 0) == 0) word = "./" + word;
  return word;
}

Association FindAssociation(const Session& s, std::string_view extension, bool onView) {
  std::string ext = ui::UpperText(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  int index = 0;
  for (const auto& a : s.settings.ProgramAssociations) {
    ++index;
    std::string p = ui::UpperText(ui::Trim(a.Extension));
    // An entry not in use matches nothing (not even the files without an extension).
    if (p.empty() || ui::Trim(a.Command).empty() || a.OnView != onView) continue;
    size_t wild = p.find('?');
    if (wild == std::string::npos) wild = p.find('*');
    bool match = wild != std::string::npos && wild > 0
                     ? ext.compare(0, wild, p, 0, wild) == 0 && ext.size() >= wild
                 : wild == 0 ? true
                             : p == ext;
    if (match) return {index, a.Command, a.Swap};
  }
  return {};
}

void OpenEntry(Session& s, int n, uint8_t key, bool fromKey) {
  const auto& st = s.settings;
  if (s.loop.CommandReady) {
    s.loop.EndRequest = true;
    return;
  }
  const FileEntry* e = CurrentEntry(s, n);
  bool file = e && !IsPlaceholder(*e) && !IsDirectory(*e);
  if (key == k::ShiftF4) return EditAskedFile(s);
  if (key == k::CtrlF4) return MultiEdit(s, fromKey);
  if (!file) {
    if (key == k::Enter && e && IsDirectory(*e) && !IsPlaceholder(*e))
      s.panel[static_cast<size_t>(n)].SavedCurrent = 0;
    else
      ui::Click(s);
    return;
  }
  switch (key) {
    case k::Enter: {
      if (RunProgram(s, n, *e, false)) return;
      Association a = FindAssociation(s, Extension(PlainName(*e)), false);
      if (a.Index > 0) return FromAssociation(s, n, a, fromKey);
      // A program of the host's own kind, when no association says otherwise.
      if (RunProgram(s, n, *e, true)) return;
      [[fallthrough]];
    }
    case k::F3: {
      Association a = FindAssociation(s, Extension(PlainName(*e)), true);
      if (a.Index > 0) return FromAssociation(s, n, a, fromKey);
      return ViewFirst(s, n, fromKey);
    }
    case k::ShiftF3:
      return ViewFirst(s, n, fromKey);
    case k::AltF3:
      return ViewOrEdit(s, n, st.Viewer2Command, st.Viewer2Swap, k::AltF3, fromKey);
    case k::F4:
      if (InternalEditor(s)) {
        (void)editor::OpenEntryInternal(s, n, k::F4);
        return;
      }
      return ViewOrEdit(s, n, st.EditorCommand, st.EditorSwap, k::F4, fromKey);
    case k::AltF4:
      if (st.InternalEditorOnF4 && st.EditorCommand != Internal)
        return ViewOrEdit(s, n, st.EditorCommand, st.EditorSwap, k::AltF4, fromKey);
      (void)editor::OpenEntryInternal(s, n, k::AltF4);
      return;
    default:
      return;
  }
}

void UserMenu(Session& s, int which) {
  const std::string file = MenuFile(s, which);
  // The menu window moves the cursor; the DOS screen's cursor is where a command's echo
  // and output go.
  ui::SavedCursor cursor = ui::SaveCursor(s);
  s.editor.LocalMenu = which == 2;
  ui::FKeyBar(s, ui::BarState::Message,
              "Choose with the letter of a line, or Enter; F4 edits the menu, Esc leaves");
  std::string chosen;
  auto edit = [&] {
    ui::Rect r = MenuWindow(s, file);
    uint8_t frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame);
    ui::Box box(s, r, {.fill = ui::SlotColor(s.screen, ui::Slot::EditorFrameText), .frame = frame});
    editor::EditResult er = editor::EditFile(s, {.FileName = file,
                                                 .Kind = ui::EditorKind::MenuEdit,
                                                 .Top = r.Y1,
                                                 .Left = r.X1,
                                                 .Bottom = r.Y2,
                                                 .Right = r.X2});
    box.Close();
    if (er.Error != ui::Msg{}) ui::ShowMessage(s, er.Error);
  };
  if (!ui::FileExists(s, file)) {
    edit();
  } else {
    for (;;) {
      ui::Rect r = MenuWindow(s, file);
      uint8_t frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame);
      editor::EditResult er;
      {
        ui::Box box(s, r,
                    {.fill = ui::SlotColor(s.screen, ui::Slot::EditorFrameText), .frame = frame});
        er = editor::EditFile(s, {.FileName = file,
                                  .Kind = ui::EditorKind::MenuSelect,
                                  .Top = r.Y1,
                                  .Left = r.X1,
                                  .Bottom = r.Y2,
                                  .Right = r.X2});
      }
      if (er.Error != ui::Msg{}) {
        ui::ShowMessage(s, er.Error);
        break;
      }
      if (!er.EditRequested) {
        chosen = er.Chosen;
        break;
      }
      edit();
      if (!ui::FileExists(s, file)) break;
    }
  }
  s.editor.LocalMenu = false;
  ui::RestoreCursor(s, cursor);
  ui::FKeyBar(s, ui::BarState::Plain);
  size_t tilde = chosen.find('~');
  if (tilde != std::string::npos) RunMenuCommand(s, ui::Trim(chosen.substr(tilde + 1)));
}

void RunMenuCommand(Session& s, std::string_view textIn, bool unswapped) {
  std::string text = ui::Trim(textIn);
  if (text.empty()) return;
  if (text[0] == '+') {
    std::string name = ui::Trim(ui::UpperText(text.substr(1)));
    if (!name.empty()) EditInternal(s, s.dos.FullPath(name));
    s.loop.EndRequest = true;
    return;
  }
  std::string command;
  size_t ask = text.find('?');
  size_t bang = text.find('!');
  if (ask != std::string::npos) {
    std::string before = ui::Trim(text.substr(0, ask));
    std::string after = ui::Trim(text.substr(ask + 1));
    command = before + "  " + after;
    ui::PromptResult r = ui::PromptBox(s, " DOS command ", command,
                                       {.width = 40,
                                        .maxLength = 127,
                                        .commandText = true,
                                        .startCursor = static_cast<int>(before.size()) + 3});
    if (r.cancelled) return;
    command = ui::Trim(command);
  } else if (bang != std::string::npos) {
    std::string word = EntryWord(s, s.prog.ActivePanel);
    if (word.empty()) {
      ui::Click(s);
      return;
    }
    command = ui::Trim(text.substr(0, bang)) + " " + word + " " + ui::Trim(text.substr(bang + 1));
  } else {
    command = text;
  }
  if (ui::Trim(command).empty()) return;
  if (unswapped) s.exec.RunUnswapped = true;
  Generate(s, command, true);
}

void Hotkey(Session& s, int n) {
  if (n < 1 || n > static_cast<int>(s.settings.HotkeyCommands.size())) return;
  const auto& h = s.settings.HotkeyCommands[static_cast<size_t>(n - 1)];
  std::string command = ui::Trim(exec::StripRunMarker(ui::Trim(h.Command)));
  if (command.empty()) {
    ui::Click(s);
    return;
  }
  RunMenuCommand(s, command, !h.Swap);
}

}  // namespace pellmar::panels
