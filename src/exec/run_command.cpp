// The DOS prompt and the command run.
//
// The run itself belongs to the platform's child runner; this file decides what runs and
// what the user sees around it. Linux needs no swap: a swapped run reserves nothing and
// records the swap kind NotNeeded; the note that there is no room to swap appears only
// when no process or terminal could be had at all (the unswapped attempt that follows
// then fails too). The command
// goes to the shell as it was typed: the split only serves to recognise programs, since
// a blank put in at a "/" would change a host path (./configure, dir/prog).
#include "exec/run_command.hpp"

#include <algorithm>
#include <vector>

#include "config/config_file.hpp"
#include "platform/child_process.hpp"
#include "platform/host.hpp"
#include "platform/keys.hpp"
#include "platform/shell_quote.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::exec {

namespace {

std::string FirstWordUpper(std::string_view text) {
  std::string t = ui::Trim(text);
  size_t blank = t.find(' ');
  if (blank != std::string::npos) t.resize(blank);
  return ui::UpperText(t);
}

// The name and extension of a program path (after the last "\", "/" or ":"), upper case.
std::string ProgramName(std::string_view program) {
  size_t cut = program.find_last_of("\\/:");
  return ui::UpperText(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

bool IsBareDrive(std::string_view command) {
  if (command.size() != 2 || command[1] != ':') return false;
  char c = command[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EndsWithBat(std::string_view program) {
  std::string up = ui::UpperText(program);
  return up.size() > 4 && up.compare(up.size() - 4, 4, ".BAT") == 0;
}

struct Outcome {
  bool Started = false;
  bool NoResources = false;
};

// One run through the child runner. hostCommand is host text; batch a DOS path or empty.
Outcome Exec(Session& s, const std::string& hostCommand, const std::string& batch,
             bool useComspec) {
  platform::ChildSpec spec;
  spec.Command = hostCommand;
  spec.BatchFile = batch;
  spec.Comspec = useComspec ? platform::GetEnv("COMSPEC") : std::string();
  spec.ProgramDirectory = ui::StripBackslash(s.prog.ProgramDirectory);
  spec.RowLimit = s.screen.Video.RowLimit;
  const int rowsBefore = s.video.Rows;
  platform::ChildResult r = platform::RunChild(s.console, s.dos, s.video, spec);
  if (r.Rows != rowsBefore) s.input.ResizePending = true;
  Outcome out;
  if (r.NoProcess) {
    out.NoResources = true;
    return out;
  }
  if (r.DosError != platform::DosOk) {
    ui::WriteConsole(
        s, "Unable to run " +
               (r.Interpreter.empty() ? std::string("the command interpreter") : r.Interpreter) +
               "\r\n");
    return out;
  }
  out.Started = true;
  if (r.ExitStatus == platform::CommandNotFoundStatus) {
    s.exec.BadCommand = true;
    s.exec.MessageDetail = FirstWordUpper(s.exec.MessageDetail);
  }
  // The directory the shell ended in is the current one now, as DOS shares it.
  const std::string& dir = r.FinalDirectory;
  // (a directory the drive map holds and the shell stood in a moment ago)
  if (!dir.empty() && s.dos.SetCurrentDrive(dir[0]) == platform::DosOk) (void)s.dos.ChDir(dir);
  // A directory outside every drive cannot become current: the user is told, and it stays.
  if (dir.empty() && !r.UnmappedDirectory.empty()) {
    std::string here;
    (void)s.dos.GetCurDir(0, here);  // the current drive always has one
    ui::WriteConsole(s, std::string(s.video.CursorColumn > 1 ? "\r\n" : "") + r.UnmappedDirectory +
                            " is on no drive; the current directory stays " + here + "\r\n");
  }
  return out;
}

// What the shell gets: the command, or for a batch file that exists, its arguments (the
// file then runs as a script; with COMSPEC the interpreter gets the command as typed).
void HostCommand(Session& s, const SplitResult& sp, const std::string& command, std::string& host,
                 std::string& batch) {
  host = platform::CommandToHost(command);
  batch.clear();
  if (!platform::GetEnv("COMSPEC").empty() || !EndsWithBat(sp.Program)) return;
  uint8_t attr = 0;
  if (s.dos.GetAttr(sp.Program, attr) == platform::DosOk && !(attr & platform::AttrDirectory)) {
    batch = s.dos.FullPath(sp.Program);
    host = platform::CommandToHost(sp.Arguments);
  }
}

void Failed(Session& s) {
  s.exec.RunFailed = true;
  s.exec.MessageDetail = FirstWordUpper(s.exec.MessageDetail);
}

// The command itself, or for a direct run of a program given with its drive, that program.
void RunUnswapped(Session& s, const SplitResult& sp, const std::string& command) {
  std::string host;
  bool comspec = true;
  std::string batch;
  if (s.exec.RunUnswapped && sp.Program.find(':') != std::string::npos) {
    uint8_t attr = 0;
    std::string word = platform::ShellWord(s.dos, sp.Program, true);
    if (word.empty() || s.dos.GetAttr(sp.Program, attr) != platform::DosOk ||
        (attr & platform::AttrDirectory)) {
      Failed(s);
      return;
    }
    host = "exec " + platform::CommandToHost(word + sp.Arguments);
    comspec = false;
  } else {
    HostCommand(s, sp, command, host, batch);
  }
  Outcome o = Exec(s, host, batch, comspec);
  if (!o.Started) Failed(s);
}

void RunSwapped(Session& s, const SplitResult& sp, const std::string& command) {
  auto& x = s.exec;
  // Nothing needs to be written out: the child runs beside the program.
  x.LastSwapKind = SwapKind::NotNeeded;
  x.SwapSize = 0;
  std::string host, batch;
  HostCommand(s, sp, command, host, batch);
  Outcome o = Exec(s, host, batch, true);
  if (o.Started) return;
  if (!o.NoResources) {
    Failed(s);
    return;
  }
  ui::ShowMessage(s, ui::Msg::NoSwapSpace);
  x.LastSwapKind = SwapKind::Unable;
  x.SwapSize = 0;
  s.loop.ReloadActive = s.loop.ReloadOther = true;
  RunUnswapped(s, sp, command);
}

}  // namespace

std::string LastSwapText(const ExecState& x, char swapDrive) {
  std::string t = "Last swap was ";
  switch (x.LastSwapKind) {
    case SwapKind::NotTried:
      return t + "(swap not tried yet)";
    case SwapKind::Unable:
      return t + "<<<unable to swap>>>";
    case SwapKind::NotNeeded:
      return t + "(not needed on Linux)";
    default:
      return t + ui::IntTextCommas(x.SwapSize >> 10) + " KB " +
             (x.LastSwapKind == SwapKind::Ems   ? "to EMS memory"
              : x.LastSwapKind == SwapKind::Xms ? "to XMS memory"
                                                : "to root of " + std::string(1, swapDrive) + ":");
  }
}

// The longest prompt: the command line after it keeps at least 12 columns.
constexpr size_t MaxPrompt = 80 - 12;

std::string BuildPrompt(Session& s) {
  std::string dir;
  (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
  std::string prompt;
  if (s.network.NetworkMode && !s.settings.NetworkUserName.empty())
    prompt = s.settings.NetworkUserName + "\xB3";
  // The command line keeps columns to type in: short names let a directory go deeper
  // than the 64 characters of DOS, and such a one is shortened in its middle.
  const size_t room = MaxPrompt - std::min(prompt.size(), MaxPrompt - 8) - 1;
  prompt += ui::CutMiddle(dir, static_cast<int>(room));
  prompt += '\x10';
  if (prompt.size() > 80) prompt.resize(80);
  if (WindowsRunning()) prompt = ("WIN\xB3" + prompt).substr(0, 80);
  if (prompt.size() == 59) prompt.insert(prompt.begin(), '\xFF');

  if (s.input.LastKey == 0) s.video.CursorColumn = 1;
  if (!s.input.FullDosScreen && s.video.CursorRow <= s.prog.PanelBottomRow) {
    s.video.CursorRow = s.prog.PanelBottomRow + 1;
    s.video.CursorColumn = 1;
  }
  if (s.video.CursorColumn == 1) {
    std::string line = prompt;
    line.resize(80, ' ');
    ui::PutText(s, line, s.video.CursorRow, 1, s.screen.Video.CurrentAttr);
    s.video.CursorColumn = static_cast<int>(prompt.size()) + 1;
  }
  return prompt;
}

bool WindowsRunning() { return false; }

SplitResult SplitCommand(Session& s, std::string_view command) {
  SplitResult r;
  size_t blank = command.find(' ');
  size_t slash = command.find('/');
  size_t at = std::string_view::npos;
  if (blank != std::string_view::npos && (slash == std::string_view::npos || blank < slash)) {
    at = blank;
    r.Arguments = " " + std::string(command.substr(blank + 1));
  } else if (slash != std::string_view::npos) {
    at = slash;
    r.Arguments = " " + std::string(command.substr(slash));
  }
  r.Program = ui::Trim(command.substr(0, at));
  if (r.Arguments.size() > 255) r.Arguments.resize(255);
  if (ui::UpperText(r.Program).find(ui::UpperText(s.prog.BaseName) + "Z") != std::string::npos) {
    r.Switch = " /QX" + std::to_string(s.prog.ActivePanel) + std::to_string(s.prog.PanelBottomRow);
    r.Arguments += r.Switch;
  }
  return r;
}

bool IsOwnProgram(const Session& s, std::string_view program) {
  std::string name = ProgramName(program);
  std::string base = ui::UpperText(s.prog.BaseName);
  return name.rfind(base, 0) == 0 && (name.size() == base.size() || name[base.size()] == '.');
}

void RunCommand(Session& s, std::string_view commandText, bool releaseTables, bool echo) {
  auto& x = s.exec;
  x.RunFailed = x.BadCommand = false;
  std::string command = ui::Trim(commandText);
  SplitResult sp = SplitCommand(s, command);
  // The typed command goes to the shell as it stands, with the companion tool's switch.
  command += sp.Switch;

  if (x.BlankLinePending) {
    x.BlankLinePending = false;
    ui::WriteConsole(s, "\r\n");
  } else if (echo && x.ClearScreen) {
    ui::WriteConsole(s, command + "\r\n");
  }

  // On Linux the program may also be given by a path (./pellmar, /usr/bin/pellmar).
  std::string firstWord = command.substr(0, command.find(' '));
  if (IsOwnProgram(s, sp.Program) || IsOwnProgram(s, firstWord)) {
    ui::Click(s);
    ui::WriteConsole(s, "Pellmar is already running...\r\n");
    return;
  }

  if (IsBareDrive(command)) {
    char letter = static_cast<char>(ui::UpperText(command.substr(0, 1))[0]);
    if (s.dos.SetCurrentDrive(letter) != platform::DosOk)
      ui::WriteConsole(s, "Invalid drive specification\r\n");
  } else if (x.RunUnswapped) {
    RunUnswapped(s, sp, command);
  } else {
    RunSwapped(s, sp, command);
  }
  x.RunUnswapped = false;

  if (releaseTables) config::LoadSettings(s, config::LoadAfterChild);
  if (s.input.ResizePending) ui::DetectVideo(s);
  ui::FieldCursor(s);
  if (x.ClearScreen) ui::WriteConsole(s, "\r\n");
  if (x.StuffRefresh) ui::StuffKeys(s, std::string(1, static_cast<char>(key::CtrlR)));
}

void RunDirect(Session& s, std::string_view commandTemplate, std::string_view fileWord) {
  auto& x = s.exec;
  std::string dir = ui::StripBackslash(s.ActiveP().Path);
  std::string tpl = StripRunMarker(ui::Trim(commandTemplate));
  size_t blank = tpl.find(' ');
  std::string program = tpl.substr(0, blank);
  std::string arguments = blank == std::string::npos ? std::string() : tpl.substr(blank);
  x.RunUnswapped = true;
  CheckCompanion(s, program);

  std::vector<platform::Cell> saved;
  if (x.ClearScreen) {
    saved = s.video.Cells;
    ui::FillBox(s, 1, 1, 80, s.video.Rows, 7);
  } else {
    ui::FKeyBar(s, ui::BarState::Off);
  }
  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::GotoXY(s, 1, 1);

  s.exec.MessageDetail = ui::Trim(program + arguments);
  std::string command = ui::Trim(SubstituteFile(program + arguments, fileWord));
  RunCommand(s, command, false, true);

  ui::RestoreCursor(s, cursor);
  if (x.ClearScreen && saved.size() == s.video.Cells.size()) s.video.Cells = saved;
  if (x.RunFailed) ui::ShowMessage(s, ui::Msg::RunDetail, {.detail = x.MessageDetail});
  if (x.BadCommand) ui::ShowMessage(s, ui::Msg::FindDetail, {.detail = x.MessageDetail});
  (void)s.dos.ChDir(dir);  // the panel's directory; gone, the panel finds its nearest parent
  ui::RestoreCursor(s, cursor);
  x.ClearScreen = true;
  x.StuffRefresh = false;
  x.MessageDetail.clear();
}

std::string SubstituteFile(std::string_view commandTemplate, std::string_view file) {
  std::string t = ui::Trim(commandTemplate);
  std::string f = ui::Trim(file);
  if (!t.empty() && t.back() == '!') t.pop_back();
  size_t at = t.find(" ! ");
  if (at != std::string::npos) return t.substr(0, at + 1) + f + t.substr(at + 2);
  return t + " " + f;
}

std::string StripRunMarker(std::string_view text) {
  if (!text.empty() && text[0] == '&') text.remove_prefix(1);
  return std::string(text);
}

void CheckCompanion(Session& s, std::string_view program) {
  auto& x = s.exec;
  x.ClearScreen = true;
  if (!s.settings.UtilsIntegrated) return;
  s.loop.ReloadActive = s.loop.ReloadOther = true;
  std::string up = ui::UpperText(program);
  std::string base = ui::UpperText(s.prog.BaseName);
  for (char tool : {'A', 'C', 'M', 'V', 'Z'})
    if (up.find(base + tool) != std::string::npos) x.ClearScreen = false;
  if (up.find(base + "Z") != std::string::npos) x.StuffRefresh = true;
}

}  // namespace pellmar::exec
