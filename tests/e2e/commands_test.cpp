// Commands run for real under the panels: the real program in a pseudo-terminal, on a
// temporary drive, runs shell commands, full-screen programs, batch files and names with
// odd characters, and the panels come back after each.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "config/settings.hpp"
#include "e2e/program_start.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

using testing::ReadHost;

class Commands : public ::testing::Test {
 protected:
  // Starts the program on drives C: and D:, in C:'s root, with /bin/sh as the shell and no
  // COMSPEC (unless start's own environment says otherwise).
  void Start(ProgramStart start = {}) {
    start.ProgramDir = prog_.Path;
    start.Drives = {drive_.Map('C'), other_.Map('D')};
    start.WorkDir = drive_.Path;
    start.Env.insert(start.Env.begin(), {"SHELL=/bin/sh", "COMSPEC"});
    run_ = StartProgram(start);
  }
  // Types a command and Enter; waits until the panels are back with an empty command line
  // after the prompt (the cursor right behind its triangle).
  void Command(const std::string& keys, int timeoutMs = 10000) {
    run_->Type(keys);
    run_->WaitIdle();
    run_->Type("<enter>");
    run_->WaitUntil([&] { return PromptReady(); }, timeoutMs);
    run_->WaitIdle(100);
  }
  bool PromptReady() const {
    if (!PanelsUp()) return false;
    std::string row = run_->Row(run_->CursorRow());
    size_t at = row.find("\u25BA");
    if (at == std::string::npos) return false;
    int column = 1;
    for (size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
    return run_->CursorColumn() == column + 1 &&
           row.find_first_not_of(' ', at + 3) == std::string::npos;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(drive_.Path) / name, std::ios::binary) << text;
  }
  std::string Screen() const { return run_->ScreenText(); }
  // The panel frames are boxes over the DOS screen: they show only while the panels are up.
  bool PanelsUp() const { return run_->ScreenContains("\u2554\u2550"); }

  TempDir drive_, other_, prog_;
  std::unique_ptr<PtyRunner> run_;
};

TEST_F(Commands, EchoOutputStaysOnTheDosScreenUnderThePanels) {
  Start();
  Command("echo hello-from-the-shell");
  EXPECT_TRUE(run_->ScreenContains("hello-from-the-shell")) << Screen();
  // The command line stays on its prompt row, the output follows, then a blank line.
  EXPECT_NE(
      Screen().find("C:\\\u25BAecho hello-from-the-shell\nhello-from-the-shell\n\nC:\\\u25BA"),
      std::string::npos)
      << Screen();
  // The panels are back and take keys: F10 asks to quit.
  EXPECT_TRUE(run_->ScreenContains("C:\\")) << Screen();
  run_->Type("<f10>");
  EXPECT_TRUE(run_->WaitFor("Quit Pellmar?"));
}

TEST_F(Commands, LsListsTheCurrentDirectory) {
  Write("alpha.txt", "a");
  Write("beta.txt", "b");
  Start();
  Command("ls -1");
  EXPECT_TRUE(run_->ScreenContains("alpha.txt")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("beta.txt")) << Screen();
}

TEST_F(Commands, CdInACommandMovesTheProgramAndThePanelFollows) {
  fs::create_directories(fs::path(drive_.Path) / "Work" / "Deeper");
  Write("Work/Deeper/inside.txt", "x");
  Start();
  Command("cd Work/Deeper && echo moved");
  EXPECT_TRUE(run_->ScreenContains("C:\\WORK\\DEEPER\u25BA")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("inside   txt")) << Screen();
  // The next command starts there.
  Command("pwd");
  EXPECT_TRUE(run_->ScreenContains(drive_.Path + "/Work/Deeper")) << Screen();
}

TEST_F(Commands, BareDriveChangesTheDriveWithoutAShell) {
  std::ofstream(fs::path(other_.Path) / "ondrive.d") << "d";
  Start();
  Command("d:");
  EXPECT_TRUE(run_->ScreenContains("D:\\\u25BA")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("ondrive  d")) << Screen();
  Command("q:");
  EXPECT_TRUE(run_->ScreenContains("Invalid drive specification")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("D:\\\u25BA")) << Screen();
}

// As in DOS, a drive left for another keeps its current directory for the way back.
TEST_F(Commands, EachDriveKeepsItsOwnCurrentDirectory) {
  fs::create_directories(fs::path(drive_.Path) / "sub");
  fs::create_directories(fs::path(other_.Path) / "far");
  Start();
  Command("cd sub");
  Command("d:");
  Command("cd far");
  Command("c:");
  EXPECT_EQ(run_->Row(run_->CursorRow()).rfind("C:\\SUB\u25BA", 0), 0u) << Screen();
  EXPECT_TRUE(run_->ScreenContains(" C:\\SUB ")) << Screen();  // the panel's title
  Command("d:");
  EXPECT_EQ(run_->Row(run_->CursorRow()).rfind("D:\\FAR\u25BA", 0), 0u) << Screen();
}

TEST_F(Commands, CdOutsideEveryDriveSaysSoAndStays) {
  TempDir outside;
  fs::create_directories(fs::path(drive_.Path) / "sub");
  Start();
  Command("cd sub");
  Command("cd " + outside.Path + " && echo went");
  EXPECT_NE(Screen().find("went\n" + outside.Path +
                          " is on no drive; the current directory stays C:\\SUB\n"),
            std::string::npos)
      << Screen();
  EXPECT_EQ(run_->Row(run_->CursorRow()).rfind("C:\\SUB\u25BA", 0), 0u) << Screen();
  Command("pwd");
  EXPECT_NE(Screen().find("\n" + drive_.Path + "/sub\n"), std::string::npos) << Screen();
  // Output that ends inside a line puts the message on a line of its own.
  Command("printf no-newline; cd /");
  EXPECT_NE(Screen().find("no-newline\n/ is on no drive"), std::string::npos) << Screen();
}

// A command that removes the directory it runs in: the panel and the prompt go up to
// what is left of it, without a word about drives.
TEST_F(Commands, ACommandThatRemovesItsOwnDirectoryLeavesThePanelInItsParent) {
  fs::create_directories(fs::path(drive_.Path) / "sub" / "deep");
  Start();
  Command("cd sub");
  Command("cd deep");
  Command("rmdir " + drive_.Path + "/sub/deep");
  EXPECT_EQ(Screen().find("is on no drive"), std::string::npos) << Screen();
  EXPECT_TRUE(run_->ScreenContains(" C:\\SUB ")) << Screen();  // the panel's title
  EXPECT_EQ(run_->Row(run_->CursorRow()).rfind("C:\\SUB\u25BA", 0), 0u) << Screen();
}

TEST_F(Commands, BatchFileRunsThroughTheShell) {
  Write("greet.bat", "@echo off\r\n@echo batch says $1\r\necho second line\r\n");
  Start();
  Command("greet.bat world");
  EXPECT_TRUE(run_->ScreenContains("batch says world")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("second line")) << Screen();
  // Neither "@echo off" nor the echo command lines themselves show.
  EXPECT_FALSE(run_->ScreenContains("echo off")) << Screen();
  EXPECT_FALSE(run_->ScreenContains("echo second")) << Screen();
}

TEST_F(Commands, BadCommandShowsTheShellsWordsAndThePanelsComeBack) {
  Start();
  Command("no-such-program-here");
  EXPECT_TRUE(run_->ScreenContains("not found")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("C:\\\u25BA")) << Screen();
  EXPECT_TRUE(PanelsUp()) << Screen();
}

// The shell's messages about the typed command read as they do for that command given to
// the shell on its own: what reports the final directory adds no line before it and
// shows in no quoted line (bash quotes the line of a syntax error).
class CommandsShell : public Commands, public ::testing::WithParamInterface<const char*> {};

TEST_P(CommandsShell, ShellMessagesReadAsForTheCommandAlone) {
  const std::string shell = GetParam();
  for (std::string typed : {"no-such-program-here", "echo hi )"}) {
    SCOPED_TRACE(typed);
    Start({.Env = {"SHELL=" + shell}});
    Command(typed);
    Command("command " + shell + " -c '" + typed + "'");  // ("/" first opens the tree)
    std::vector<std::string> messages;
    for (int r = 1; r <= run_->Rows(); ++r) {
      std::string row = run_->Row(r);
      if (row.rfind(shell + ":", 0) == 0) messages.push_back(row);
    }
    ASSERT_FALSE(messages.empty()) << Screen();
    ASSERT_EQ(messages.size() % 2, 0u) << Screen();
    size_t half = messages.size() / 2;
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + long(half)),
              std::vector<std::string>(messages.begin() + long(half), messages.end()))
        << Screen();
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, CommandsShell, ::testing::Values("/bin/sh", "/bin/bash"));

// A character with no code page 437 form cannot be typed: it is refused with the sound
// of any key that cannot be, on the command line and in the editor.
TEST_F(Commands, CharactersWithoutACodePage437FormAreRefusedAloud) {
  Write("note.txt", "");
  Start({.Configure = [](config::Settings& st) { st.EditorCommand = "{Internal}"; },
         .Env = {"PELLMAR_BELL"}});
  int bells = run_->Bells();
  run_->Type("ab\u20ACc");
  run_->WaitIdle();
  EXPECT_EQ(run_->Bells(), bells + 1);
  EXPECT_EQ(run_->Row(run_->CursorRow()).rfind("C:\\\u25BAabc ", 0), 0u) << Screen();
  run_->Type("<esc>");  // the line back as it was: empty
  run_->WaitIdle();
  run_->Type("<f4>");
  ASSERT_TRUE(run_->WaitFor("NOTE.TXT")) << Screen();
  run_->WaitIdle();
  bells = run_->Bells();
  run_->Type("x\U0001F600y");
  run_->WaitIdle();
  EXPECT_EQ(run_->Bells(), bells + 1);
  EXPECT_EQ(run_->Row(2).rfind("xy ", 0), 0u) << Screen();
}

TEST_F(Commands, OwnNameIsRefused) {
  Start();
  for (const char* name : {"pellmar", "PELLMAR.EXE", "./pellmar"}) {
    Command(name);
    EXPECT_TRUE(run_->ScreenContains("Pellmar is already running...")) << name << "\n" << Screen();
    run_->Type("<c-r>");  // a key between the runs
    Command("clear");
  }
  // A longer name that begins with the program's name is not refused.
  Command("pellmara");
  EXPECT_FALSE(run_->ScreenContains("Pellmar is already running...")) << Screen();
}

TEST_F(Commands, MissingComspecSaysSo) {
  Start({.Env = {"COMSPEC=/no/such/interpreter"}});
  Command("echo hi");
  EXPECT_TRUE(run_->ScreenContains("Unable to run /no/such/interpreter")) << Screen();
  EXPECT_TRUE(PanelsUp()) << Screen();
}

TEST_F(Commands, ComspecRunsWithSlashC) {
  Write("mycmd", "#!/bin/sh\necho \"interpreter got: $1 [$2]\"\n");
  fs::permissions(fs::path(drive_.Path) / "mycmd", fs::perms::owner_all);
  Start({.Env = {"COMSPEC=" + drive_.Path + "/mycmd"}});
  Command("dir/w x");
  EXPECT_TRUE(run_->ScreenContains("interpreter got: /C [dir/w x]")) << Screen();
}

TEST_F(Commands, FullScreenProgramLeavesTheDosScreenAsItWas) {
  Write("long.txt", "first line of the file\nsecond line\n");
  Start();
  Command("echo before-less");
  run_->Type("less long.txt<enter>");
  ASSERT_TRUE(run_->WaitFor("second line"));
  run_->WaitIdle();
  EXPECT_FALSE(run_->ScreenContains("before-less")) << Screen();
  run_->Type("q");
  run_->WaitUntil([&] { return PromptReady(); });
  EXPECT_TRUE(run_->ScreenContains("before-less")) << Screen();
  EXPECT_FALSE(run_->ScreenContains("second line")) << Screen();
  EXPECT_TRUE(PanelsUp()) << Screen();
}

TEST_F(Commands, EditorInsideTheDosScreen) {
  Start();
  run_->Type("vi -u NONE -N edited.txt<enter>");
  ASSERT_TRUE(run_->WaitFor("edited.txt", 5000)) << Screen();
  run_->WaitIdle();
  // Cursor keys in the editor's own mode, Esc, and a command line of its own.
  run_->Type("ifirst<enter>second<esc>");
  run_->WaitIdle();
  run_->Type("<up>Ito the <esc>:wq<enter>");
  ASSERT_TRUE(run_->WaitFor("\u2554\u2550", 5000)) << Screen();
  EXPECT_EQ(ReadHost(fs::path(drive_.Path) / "edited.txt"), "to the first\nsecond\n");
}

TEST_F(Commands, KeyboardModesOfTheChildReachTheTerminalAndEndWithIt) {
  Start();
  size_t from = run_->Output().size();
  Command("printf '\\033[?1h\\033=\\033[?2004h\\033[?1000;1006h'; sleep 0.1");
  std::string out = run_->Output().substr(from);
  for (const char* on : {"\x1b[?1h", "\x1b=", "\x1b[?2004h", "\x1b[?1000h", "\x1b[?1006h"}) {
    size_t at = out.find(on);
    ASSERT_NE(at, std::string::npos) << on;
    std::string off(on);
    off.back() = off.back() == 'h' ? 'l' : '>';
    EXPECT_NE(out.find(off, at), std::string::npos) << off;
  }
}

TEST_F(Commands, TerminalQueriesOfTheChildAreAnswered) {
  Start();
  Command("bash -c 'printf \"\\e[20;9H\\e[6n\"; read -s -t 3 -d R r; echo \"at ${r#*[}\"'");
  EXPECT_TRUE(run_->ScreenContains("at 20;9")) << Screen();
}

TEST_F(Commands, KeyProtocolsAreOffWhileAChildRuns) {
  Start({.KittyKeyboard = true});
  run_->Type("echo plain-$((1+2))");
  run_->WaitIdle();
  size_t from = run_->Output().size();
  Command("");
  std::string out = run_->Output().substr(from);
  size_t pop = out.find("\x1b[<u"), other = out.find("\x1b[>4m");
  size_t push = out.find("\x1b[>31u"), again = out.find("\x1b[>4;2m");
  ASSERT_NE(pop, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  ASSERT_NE(push, std::string::npos);
  ASSERT_NE(again, std::string::npos);
  size_t output = out.find("plain-3");
  EXPECT_LT(pop, output);
  EXPECT_LT(output, push);
  EXPECT_LT(other, again);
}

TEST_F(Commands, TopRunsAndQuits) {
  Start();
  run_->Type("top -d 0.2<enter>");
  ASSERT_TRUE(run_->WaitFor("load average", 5000)) << Screen();
  run_->WaitIdle(100, 1000);  // it redraws for ever
  run_->Type("q");
  ASSERT_TRUE(run_->WaitFor("\u2554\u2550", 5000)) << Screen();
  EXPECT_FALSE(run_->ScreenContains("load average")) << Screen();
}

TEST_F(Commands, CtrlCReachesAChildThatNeverEnds) {
  Start();
  run_->Type("sleep 1000; echo after-$((1+1))<enter>");
  ASSERT_TRUE(run_->WaitUntil([&] { return !PanelsUp(); }, 5000)) << Screen();
  run_->Type("<c-c>");
  ASSERT_TRUE(run_->WaitFor("\u2554\u2550", 5000)) << Screen();
  EXPECT_FALSE(run_->ScreenContains("after-2")) << Screen();
}

TEST_F(Commands, CtrlZCannotLeaveAChildStopped) {
  Start();
  run_->Type("sleep 1; echo woke-$((1+1))<enter>");
  ASSERT_TRUE(run_->WaitUntil([&] { return !PanelsUp(); }, 5000)) << Screen();
  run_->Type("<c-z>");
  ASSERT_TRUE(run_->WaitFor("woke-2", 5000)) << Screen();
  EXPECT_TRUE(run_->WaitFor("\u2554\u2550", 5000)) << Screen();
}

TEST_F(Commands, KeysReachTheChildAsTyped) {
  Start();
  run_->Type("read line; echo \"got [$line]\"<enter>");
  ASSERT_TRUE(run_->WaitUntil([&] { return !PanelsUp(); }, 5000)) << Screen();
  run_->Type("typed texx<backspace>t<enter>");
  ASSERT_TRUE(run_->WaitFor("got [typed text]", 5000)) << Screen();
}

TEST_F(Commands, ScrolledOutputEndsInTheRightRows) {
  Start();
  Command("seq 1 30000");
  EXPECT_NE(Screen().find("29998\n29999\n30000\n\nC:\\\u25BA"), std::string::npos) << Screen();
  // Colours come through as the nearest text colours: red on the default background.
  Command("printf '\\033[31mRED\\033[0m \\033[1;34mBLUE\\033[0m \\033[38;5;46mGREEN\\033[0m\\n'");
  int row = 0;
  for (int r = 1; r <= run_->Rows(); ++r)
    if (run_->Row(r).rfind("RED BLUE", 0) == 0) row = r;
  ASSERT_GT(row, 0) << Screen();
  EXPECT_EQ(run_->Attr(row, 1), 0x04);
  EXPECT_EQ(run_->Attr(row, 5), 0x09);
  EXPECT_EQ(run_->Attr(row, 10), 0x0A);
  // Characters come back in code page 437, "?" for those it does not have.
  Command("printf 'caf\\303\\251 \\342\\202\\254uro\\n'");
  EXPECT_TRUE(run_->ScreenContains("caf\u00e9 ?uro")) << Screen();
}

TEST_F(Commands, FloodsAndBrokenSequencesEndWithThePanelsBack) {
  Start();
  // 5 MB of text, then bytes that start escape sequences and never finish them.
  Command(
      "yes 0123456789abcdef | head -c 5000000; printf "
      "'\\033[99999999;;;;;;;Zq\\033]0;\\033P\\033[?'; "
      "printf '\\033[?1049h\\033[2J'; echo; echo flood-done",
      30000);
  ASSERT_TRUE(run_->WaitFor("\u2554\u2550", 20000)) << Screen();
  EXPECT_TRUE(run_->ScreenContains("C:\\\u25BA")) << Screen();
}

TEST_F(Commands, ChildThatClosesItsTerminalOrIsKilled) {
  Start();
  Command("exec </dev/null >/dev/null 2>&1; sleep 0.3");
  EXPECT_TRUE(PanelsUp()) << Screen();
  Command("kill -9 $$");
  EXPECT_TRUE(PanelsUp()) << Screen();
  Command("echo still-$((6*7))");
  EXPECT_TRUE(run_->ScreenContains("still-42")) << Screen();
}

TEST_F(Commands, LongestCommandLineRuns) {
  Start();
  std::string command = "printf '%s\\n' " + std::string(100, 'x') + " $((6*7))-end";
  ASSERT_EQ(command.size(), 127u);
  Command(command);
  EXPECT_TRUE(run_->ScreenContains(std::string(80, 'x'))) << Screen();  // a whole row of it
  EXPECT_TRUE(run_->ScreenContains("42-end")) << Screen();
}

TEST_F(Commands, ChildSeesItsOwnTerminal) {
  Start({.Env = {"COLORTERM=truecolor", "TMUX=/tmp/x"}});
  Command("echo \"[$TERM] [$COLUMNS] [$LINES] [${COLORTERM-unset}] [${TMUX-unset}]\"; stty size");
  EXPECT_TRUE(run_->ScreenContains("[xterm-256color] [80] [25] [unset] [unset]")) << Screen();
  EXPECT_TRUE(run_->ScreenContains("25 80")) << Screen();
  // The program's own directory comes first on PATH.
  Command("echo \"${PATH%%:*}\"");
  EXPECT_TRUE(run_->ScreenContains(prog_.Path)) << Screen();
}

TEST_F(Commands, ResizeWhileAChildRunsResizesItsTerminal) {
  Start();
  run_->Type("trap 'stty size' WINCH; stty size; sleep 1; sleep 1; echo resized-$((2+3))<enter>");
  ASSERT_TRUE(run_->WaitFor("25 80"));
  run_->Resize(30, 100);
  ASSERT_TRUE(run_->WaitFor("30 80", 5000)) << Screen();
  ASSERT_TRUE(run_->WaitFor("resized-5", 5000)) << Screen();
  run_->WaitUntil([&] { return PromptReady(); });
  // The panels come back laid out for the new height.
  EXPECT_TRUE(PanelsUp()) << Screen();
  EXPECT_TRUE(run_->ScreenContains("F10Quit")) << Screen();
}

class CommandsSignal : public Commands, public ::testing::WithParamInterface<int> {};

TEST_P(CommandsSignal, EndingSignalWhileAChildRunsTakesTheChildAlong) {
  Start();
  std::string pidFile = drive_.Path + "/child.pid";
  run_->Type("echo $$ > child.pid; sleep 1000<enter>");
  int pid = 0;
  for (int i = 0; i < 250 && pid <= 0; ++i) {
    run_->WaitIdle(20, 20);
    std::ifstream in(pidFile);
    in >> pid;
  }
  ASSERT_GT(pid, 0);
  run_->Signal(GetParam());
  ASSERT_TRUE(run_->WaitExit(5000));
  for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) usleep(20000);
  EXPECT_NE(kill(pid, 0), 0) << "the child still runs";
  // The terminal is given back: the program's last bytes leave the alternate screen.
  EXPECT_NE(run_->Output().rfind("\x1b[?1049l"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandsSignal, ::testing::Values(SIGTERM, SIGHUP));

// Ctrl+J puts the host name under the cursor into the command line quoted for the shell;
// Shift+Enter the whole host path. The command then works on exactly that file.
TEST_F(Commands, OddNamesInsertedWithCtrlJRunAsThemselves) {
  const std::vector<std::string> names = {
      "with blank.txt", "it's.txt",        "$(touch pwned).txt", "semi;colon&amp.txt",
      "back`tick`.txt", "new\nline.txt",   "bad\xff\xfe.txt",    "caf\xc3\xa9 \xe6\x97\xa5.txt",
      "-dash.txt",      "a\\b\"c*?[x].txt"};
  Write(names[0], "0");
  Start();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      fs::remove(fs::path(drive_.Path) / names[i - 1]);
      Write(names[i], std::to_string(i));
      run_->Type("<c-r>");
      run_->WaitIdle();
    }
    std::string out = other_.Path + "/out" + std::to_string(i);
    std::string outPath = out + "p";
    for (const std::string& keys : {"printf %s <c-j>> " + out, "printf %s <s-enter>> " + outPath})
      Command(keys);
    EXPECT_EQ(ReadHost(out), names[i]) << Screen();
    EXPECT_EQ(ReadHost(outPath), drive_.Path + "/" + names[i]) << Screen();
  }
  EXPECT_FALSE(fs::exists(fs::path(drive_.Path) / "pwned"));
}

}  // namespace
}  // namespace pellmar::e2e
