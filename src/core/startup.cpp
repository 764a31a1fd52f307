// Start-up, program files and shut-down. The program's identity comes from its own path:
// every data file is named from the base name, the executable's name without extension.
#include "core/startup.hpp"

#include <exception>
#include <memory>

#include "config/color_sets.hpp"
#include "config/config_file.hpp"
#include "config/network_setup.hpp"
#include "core/main_loop.hpp"
#include "lists/history.hpp"
#include "panels/filters.hpp"
#include "platform/host.hpp"
#include "platform/program_path.hpp"
#include "platform/start_args.hpp"
#include "platform/terminal_console.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::core {

namespace {

// Brings a session from a bare console to the running main loop and ends it again. Main opens the
// terminal, builds the Session on it and hands the arguments, turned into DOS paths, to StartUp,
// which sets defaults, loads the network set-up and settings, prints the banner and stays in
// MainLoop until the program ends. StartCompanion does a shorter set-up without panels. The steps
// share s.prog and depend on order: the start drive must be known before panel arguments and
// panels are handled, and settings must be loaded before the panel layout is worked out.
constexpr const char* Banner = "Pellmar 4.0  -  two-panel file manager";

// Works out directory and base name only while ProgramDirectory is empty; a caller that fills it
// first, as StartCompanion does, keeps the BaseName already in the session. The base name ends at
// the first dot and is cut to 12 characters, so PELLMAR.EXE gives PELLMAR and then PELLMAR.LOG,
// PELLMAR.TMP and so on.
void DeriveProgramFiles(Session& s) {
  auto& pr = s.prog;
  if (pr.ProgramDirectory.empty()) {
    std::string dos = platform::ProgramDosPath(s.dos);
    if (dos.empty()) dos = "C:\\PELLMAR";
    pr.ProgramDirectory = ui::PathPart(dos, 1);
    std::string name = ui::PathPart(dos, 2);
    pr.BaseName = name.substr(0, name.find('.'));
    if (pr.BaseName.size() > 12) pr.BaseName.resize(12);
    if (pr.BaseName.empty()) pr.BaseName = "PELLMAR";
  }
  const std::string& b = pr.BaseName;
  pr.LogFileName = b + ".LOG";
  pr.LockFileName = b + ".$$$";
  // Begins at the colon, so a drive letter has to be put in front before it is a full path.
  pr.TreeFileName = ":\\" + b + ".TRE";
  pr.CommandBatchFile = "~" + b + ".BAT";
  pr.CommandBatchPath = pr.CommandBatchFile;
  pr.TempFileName = b + ".TMP";
  pr.DescriptionFileName = b + ".DAT";
  pr.UserDirectory = platform::UserFilesDosDirectory(s.dos, pr.ProgramDirectory);
  pr.UserFileStem = config::FormUserFileStem(s);
}

// Panels are numbered 1 and 2 and index s.panel directly. Panel 1 takes screen columns 1 to 40 and
// panel 2 takes 41 to 80, with text starting one column inside the left edge. StartDrive must
// already be set.
void InitPanel(Session& s, int n) {
  auto& p = s.panel[static_cast<size_t>(n)];
  p.LeftColumn = n == 1 ? 1 : 41;
  p.TextColumn = n == 1 ? 2 : 42;
  p.RightColumn = n == 1 ? 40 : 80;
  p.Visible = true;
  p.TooManyFiles = false;
  p.VolumeLabel.clear();
  p.FilterKind.clear();
  p.FilterExt.clear();
  p.TagMask = "*.*";
  p.SortKey = 'F';
  p.ScannedDrive = s.prog.StartDrive;
  p.Current = 1;
  p.SavedCurrent = 0;
}

}  // namespace

// Rewrites arg in place, even when the result is false, so callers clear a refused one. With start
// drive C, "d" becomes "D:", "\work" becomes "C:\WORK" and "C:\WORK\" loses its last backslash,
// while the root "C:\" keeps it because it is only three characters long.
bool NormalisePanelArg(Session& s, std::string& arg, int) {
  arg = ui::UpperText(arg);
  if (arg.size() > 40) arg.resize(40);
  if (arg.empty()) return false;
  if (arg.size() == 1 && arg[0] != '\\') {
    unsigned char c = static_cast<unsigned char>(arg[0]);
    if (c < 0x21 || c > 0x7D) return false;
    arg += ':';
  }
  if (arg[0] == '\\') arg = std::string(1, s.prog.StartDrive) + ":" + arg;
  if (arg.size() > 3 && arg.back() == '\\') arg.pop_back();
  // The test is a real ChDir, so a successful call moves the current directory and the caller must
  // restore it. A bare "D:" must also name an existing drive.
  return s.dos.ChDir(arg) == platform::DosOk && (arg.size() != 2 || s.dos.DriveExists(arg[0]));
}

// The directory is filled in before DeriveProgramFiles so that the tool's own executable name does
// not become the base name; otherwise the tool would look for its own set of files instead of
// Pellmar's.
void StartCompanion(Session& s) {
  ui::InitScreen(s);
  if (s.prog.ProgramDirectory.empty()) {
    std::string dos = platform::ProgramDosPath(s.dos);
    s.prog.ProgramDirectory = dos.empty() ? "C:\\PELLMAR\\" : ui::PathPart(dos, 1);
  }
  DeriveProgramFiles(s);
  s.prog.ReadShareMode = 0x20;
  s.prog.ShareExclusiveMode = 0x10;
  config::ReadNetworkSetup(s);
  config::LoadSettings(s, config::LoadStartUp);
  ui::SelectAttributeMap(s);
}

int StartUp(Session& s, const std::vector<std::string>& args) {
  ui::InitScreen(s);
  auto& pr = s.prog;
  s.screen.Video.CurrentAttr = 7;
  DeriveProgramFiles(s);
  pr.ScreenRowsAtStart = s.screen.Video.ScreenRows;
  panels::BuildExtensionClasses(s);
  for (int d = 0; d < 26; ++d) s.settings.DriveColors[static_cast<size_t>(d)] = d < 2 ? 7 : 0;
  lists::ClearHistory(s);
  s.settings.QuickDirectories = {};
  s.settings.IgnoredDirectories = {};
  s.settings.ColorMode = s.screen.Video.ColorMode;
  pr.ManyLines = s.screen.Video.Font8x8;

  (void)s.dos.GetCurDir(0, pr.StartDirectory);  // empty is handled just below
  // The first letter of the current directory is the drive; C stands in when no directory could be
  // read.
  pr.StartDrive = pr.StartDirectory.empty() ? 'C' : pr.StartDirectory[0];
  pr.PanelArg1 = args.size() > 0 ? args[0] : std::string();
  pr.PanelArg2 = args.size() > 1 ? args[1] : std::string();
  if (!NormalisePanelArg(s, pr.PanelArg1, 1)) pr.PanelArg1.clear();
  if (!NormalisePanelArg(s, pr.PanelArg2, 2)) pr.PanelArg2.clear();
  // Both were current a moment ago.
  (void)s.dos.SetCurrentDrive(pr.StartDrive);
  (void)s.dos.ChDir(pr.StartDirectory);

  pr.ReadShareMode = 0x20;  // DOS 5: read access, write denied to others
  pr.ShareExclusiveMode = 0x10;
  InitPanel(s, 1);
  InitPanel(s, 2);
  ui::SelectAttributeMap(s);
  for (int n = 1; n <= 2; ++n)
    s.panel[static_cast<size_t>(n)].ColorSetIndex = static_cast<uint8_t>(s.screen.Video.ColorMode);
  ui::FieldCursor(s);

  config::ReadNetworkSetup(s);
  config::LoadSettings(s, config::LoadStartUp);
  if (s.settings.SwapDrive == 0) s.settings.SwapDrive = 'C';
  ui::SelectAttributeMap(s);
  // Needs FullHeightPanels from the loaded settings, so it cannot move above LoadSettings.
  pr.PanelBottomRow =
      ComputePanelBottomRow(s.settings.FullHeightPanels, pr.ManyLines, s.video.Rows);
  pr.OtherPanel = pr.ActivePanel == 1 ? 2 : 1;
  if (!s.settings.OtherPanelVisible) {
    auto& o = s.OtherP();
    o.Visible = false;
    o.Path = std::string(1, pr.StartDrive) + ":\\";
  }
  for (int n = 1; n <= 2; ++n) {
    auto& p = s.panel[static_cast<size_t>(n)];
    p.EntryWidth = p.FullMode ? s.settings.FullWidth : s.settings.BriefWidth;
    p.Columns = p.FullMode ? 1 : 3;
  }
  // Keeps the DOS output that follows below the panel area; a cursor already lower is left alone.
  if (s.video.CursorRow < pr.PanelBottomRow + 1) {
    s.video.CursorRow = pr.PanelBottomRow + 1;
    s.video.CursorColumn = 1;
  }
  ui::WriteConsole(s, "\r");
  ui::WriteConsole(s, Banner);
  ui::WriteConsole(s, "\r\n");
  // Entries of the drive map that could not be used are told on the DOS screen.
  const std::string& problems = s.dos.DriveMapProblems();
  // One console line per newline-separated entry. "a\nb\n" prints two lines, since the end of the
  // text stops the loop before an empty third.
  for (size_t at = 0; at < problems.size();) {
    size_t end = problems.find('\n', at);
    if (end == std::string::npos) end = problems.size();
    ui::WriteConsole(s, "PELLMAR_DRIVES: " + problems.substr(at, end - at) + "\r\n");
    at = end + 1;
  }
  ui::WriteConsole(s, "\r\n");
  lists::LoadHistory(s);
  MainLoop(s);
  return pr.ExitCode;
}

// Repeats the prompt until a name is given. Cancelling, or the program already ending, terminates
// with code 0 and saves nothing. Both ways out must close the box and clear BarSuppressed.
void AskNetworkUserName(Session& s) {
  const uint8_t text = ui::SlotColor(s.screen, ui::Slot::HelpText);
  const uint8_t frame = ui::SlotColor(s.screen, ui::Slot::HelpFrame);
  s.input.BarSuppressed = true;
  ui::Box box(s, {7, 14, 74, 20},
              {.title = " Pellmar Network User Name ", .fill = text, .frame = frame});
  ui::LoadHelpQuartet(s);
  ui::PutText(s, "Pellmar has been set up for multiple network users.  Therefore", 15, 9, text);
  ui::PutText(s, "Pellmar requires a user name to identify you from other Pellmar", 16, 9, text);
  ui::PutMarkedText(s, "network users.  (We recommend you enter your \x02network logon ID\x02)", 17,
                    9, s.screen.MarkAttrs);
  ui::PutText(s, "This name can be changed later in Setup, if you desire.", 19, 9, text);
  ui::LoadNormalQuartet(s);
  std::string name;
  while (name.empty()) {
    ui::PromptResult r = ui::PromptBox(s, "Username", name, {.width = 8, .secondSlot = true});
    if (r.cancelled || s.prog.Ending) {
      box.Close();
      s.input.BarSuppressed = false;
      // As after F10: the terminal keeps the session's output, not a picture of the panels.
      if (!s.input.FullDosScreen && s.loop.PanelsUp) TakeDownPanels(s);
      (void)s.dos.ChDir(s.loop.LastDirectory);  // gone: the prompt shows where DOS is
      ui::WriteConsole(s, s.video.CursorColumn == 1 ? "\r" : "\r\n");
      ui::Terminate(s, 0);
      return;
    }
    if (name.empty()) ui::ErrorBuzz(s);
  }
  box.Close();
  s.input.BarSuppressed = false;
  s.settings.NetworkUserName = name;
  config::SaveSettings(s, false);
}

// Saves the history before anything is torn down; settings are written only when
// AutoSavePanelStates is on.
void QuitProgram(Session& s) {
  lists::SaveHistory(s);
  if (!s.input.FullDosScreen && s.loop.PanelsUp) TakeDownPanels(s);
  ui::WriteConsole(s, s.video.CursorColumn == 1 ? "\r" : "\r\n");
  if (s.settings.AutoSavePanelStates) config::SaveSettings(s, true);
  std::string list = std::string(1, s.settings.SwapDrive) + ":\\" + s.prog.BaseName + ".LST";
  if (ui::FileExists(s, list)) (void)s.dos.Delete(list);  // a scratch list: left when it cannot go
  ui::Terminate(s, 0);
}

// Returns 255 when the console cannot be opened or a standard exception escapes StartUp, otherwise
// StartUp's exit code. Arguments are converted after the Session exists because the conversion
// needs its drive map.
int Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  auto console = std::make_unique<platform::TerminalConsole>();
  if (!console->Ok()) return 255;
  int code = 0;
  {
    Session s(*console, platform::GetEnv("PELLMAR_DRIVES"));
    for (auto& a : args) a = platform::StartArgToDos(s.dos, a);
    try {
      code = StartUp(s, args);
    } catch (const std::exception&) {
      // A run-time failure (most often memory running out) ends the program here.
      ui::FillBox(s, 1, 1, 80, s.video.Rows, 7);
      s.video.CursorRow = 1;
      s.video.CursorColumn = 1;
      ui::WriteConsole(s, "\r\nUnexpected Pellmar error (insufficient memory?)..\r\n");
      code = 255;
    }
    ui::Present(s);
  }
  // The Session holds a reference to the console, so the inner scope destroys it first.
  console.reset();
  return code;
}

}  // namespace pellmar::core
