// The terminal is given back on every way out: a child process takes over a
// pseudo-terminal and then ends in one of those ways; what it wrote and the terminal's
// settings afterwards are checked from the other side.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/terminal_modes.hpp"

namespace pellmar::platform {
namespace {

// Reads from fd until `until` appears (or, when empty, until the other side closes).
std::string ReadUntil(int fd, const std::string& until, int timeoutMs = 5000) {
  std::string got;
  while (until.empty() || got.find(until) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) break;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

struct WayOut {
  const char* name;
  int signal;  // 0: the program calls exit(255) without unwinding
  bool kitty;
  bool printed;  // the exit text follows the restore (not after a fault)
};

TEST(TermModes, RestoredOnEveryWayOutWithTheExitPrint) {
  const std::string exitText = "C:\\>dir\r\n\r\n 2 file(s)\r\n";
  const std::string onTheWire = "C:\\>dir\r\r\n\r\r\n 2 file(s)\r\r\n";  // the tty adds CRs
  for (WayOut way : {WayOut{"SIGTERM", SIGTERM, false, true}, WayOut{"SIGHUP", SIGHUP, true, true},
                     WayOut{"SIGSEGV", SIGSEGV, false, false}, WayOut{"exit 255", 0, true, true}}) {
    SCOPED_TRACE(way.name);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TerminalModes modes(STDOUT_FILENO);
      if (!modes.Active()) _exit(3);
      if (way.kitty) modes.PushKitty();
      modes.SetExitText("an older text\r\n");
      modes.SetExitText(exitText);
      [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, "<ready>", 7);
      char c;
      while (read(STDIN_FILENO, &c, 1) != 1) {
      }
      std::exit(255);
    }
    std::string before = ReadUntil(master, "<ready>");
    ASSERT_NE(before.find("<ready>"), std::string::npos);
    EXPECT_NE(before.find(TerminalModes::SetupBytes()), std::string::npos);
    termios raw{};
    ASSERT_EQ(tcgetattr(master, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    if (way.signal)
      kill(pid, way.signal);
    else
      ASSERT_EQ(write(master, "q", 1), 1);
    std::string after =
        ReadUntil(master, way.printed ? onTheWire : TerminalModes::RestoreBytes(way.kitty));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    termios restored{};
    ASSERT_EQ(tcgetattr(master, &restored), 0);
    close(master);

    size_t restore = after.find(TerminalModes::RestoreBytes(way.kitty));
    EXPECT_NE(restore, std::string::npos) << testing::PrintToString(after);
    EXPECT_NE(before.find("\x1b[?1049h"), std::string::npos) << "runs on the alternate screen";
    EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << "gives the normal screen back";
    if (way.printed)
      EXPECT_EQ(after.find(onTheWire), restore + TerminalModes::RestoreBytes(way.kitty).size())
          << testing::PrintToString(after);
    else
      EXPECT_EQ(after.find("2 file(s)"), std::string::npos) << testing::PrintToString(after);
    EXPECT_EQ(restored.c_lflag & (ICANON | ECHO | ISIG),
              static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    if (way.signal) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), way.signal);  // the default action still follows
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 255);
    }
  }
}

}  // namespace
}  // namespace pellmar::platform

// The terminal console on a real pseudo-terminal, read back through a terminal emulator.
#include "e2e/pty_runner.hpp"
#include "platform/terminal_console.hpp"

namespace pellmar::platform {
namespace {

void PutText(VideoBuffer& v, int row, const std::string& text, uint8_t attr = 0x07) {
  for (int c = 1; c <= 80; ++c) v.At(row, c) = {' ', attr};
  for (size_t i = 0; i < text.size() && i < 80; ++i)
    v.At(row, 1 + static_cast<int>(i)) = {static_cast<uint8_t>(text[i]), attr};
}

// Shows the rows it is told and every key it reads, until it reads "q".
int EchoKeys() {
  TerminalConsole console;
  if (!console.Ok()) return 3;
  VideoBuffer video;
  std::string keys;
  PutText(video, 1, "READY rows=" + std::to_string(console.Rows()), 0x1E);
  video.At(1, 80).Ch = 0xBB;
  console.Present(video);
  for (;;) {
    KeyPress key;
    bool got = console.ReadKey(key, 1000);
    if (console.Closed()) return 4;
    if (console.TakeResize())
      PutText(video, 1, "RESIZED rows=" + std::to_string(console.Rows()), 0x1E);
    PutText(video, 3, "shift=" + std::to_string(console.ShiftFlags()));
    if (got) {
      if (key.Code == 'q') return 0;
      keys += std::to_string(key.Code) + "/" + std::to_string(key.Shift) + " ";
      PutText(video, 2, keys);
    }
    console.Present(video);
  }
}

TEST(TermConsole, PresentsDecodesKeysAndFollowsTheSize) {
  e2e::PtyRunner run(EchoKeys, {});
  ASSERT_TRUE(run.WaitFor("READY rows=25"));
  EXPECT_EQ(run.Row(1).substr(run.Row(1).size() - 3), "\xe2\x95\x97");  // CP437 0xBB
  EXPECT_EQ(run.Attr(1, 1), 0x1E);
  run.Type("<f5><c-pgdn><a-f7><s-tab><c-enter><s-enter>x<c-s-f1><a-x>");
  ASSERT_TRUE(run.WaitFor("173/8"));
  EXPECT_NE(run.Row(2).find("191/0 246/4 238/8 143/2 10/4 13/2 120/0 222/6 173/8"),
            std::string::npos)
      << run.Row(2);
  // The modifiers of the last key count as held for a moment, then the bar goes back.
  EXPECT_TRUE(run.WaitFor("shift=8"));
  EXPECT_TRUE(run.WaitFor("shift=0", 3000));
  run.Send("\x1b\x01");  // Ctrl+Alt+A: the Alt form; Ctrl and Alt are not reported as held
  ASSERT_TRUE(run.WaitFor("158/12"));
  EXPECT_TRUE(run.ScreenContains("shift=8"));
  run.Type("<esc>");  // alone: decided by the timeout
  ASSERT_TRUE(run.WaitFor("27/0"));

  // Too small: one line says so and keys are dropped until the terminal is large again.
  run.Resize(20, 70);
  ASSERT_TRUE(run.WaitFor(TerminalConsole::kTooSmallText));
  run.Type("y");
  run.WaitIdle();
  run.Resize(30, 80);
  ASSERT_TRUE(run.WaitFor("RESIZED rows=30"));
  run.Type("z");
  ASSERT_TRUE(run.WaitFor("122/0"));
  EXPECT_EQ(run.Row(2).find("121/"), std::string::npos);
  run.Resize(60, 100);  // the text screen has at most 50 rows
  ASSERT_TRUE(run.WaitFor("RESIZED rows=50"));

  run.Type("q");
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_NE(run.Output().find(TerminalModes::RestoreBytes(false)), std::string::npos);
  EXPECT_TRUE(run.CursorVisible());
}

}  // namespace
}  // namespace pellmar::platform

namespace pellmar::platform {
namespace {

TEST(TermConsole, KittyProtocolWhenTheTerminalAnswersAndHeldModifiers) {
  e2e::PtyRunner::Options options;
  options.KittyKeyboard = true;
  e2e::PtyRunner run(EchoKeys, options);
  ASSERT_TRUE(run.WaitFor("READY"));
  run.Send("\x1b[57442;5u");  // left Ctrl down
  ASSERT_TRUE(run.WaitFor("shift=4"));
  EXPECT_NE(run.Output().find("\x1b[>31u"), std::string::npos);
  run.Send(
      "\x1b[57449;7u\x1b[100;7u\x1b[100;7:3u");  // right Alt down, Ctrl+Alt+D pressed and released
  ASSERT_TRUE(run.WaitFor("160/12"));
  EXPECT_TRUE(run.ScreenContains("shift=12"));
  run.Send("\x1b[57442;7:3u\x1b[57449;3:3u");  // both up
  ASSERT_TRUE(run.WaitFor("shift=0"));
  run.Send("\x1b[113;;113u");  // q
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_NE(run.Output().find(TerminalModes::RestoreBytes(true)), std::string::npos);
}

}  // namespace
}  // namespace pellmar::platform

namespace pellmar::platform {
namespace {

TEST(TermConsole, BellRingsUnlessSilencedAndSoundsAreRecorded) {
  for (const char* bell : {"PELLMAR_BELL=0", "PELLMAR_BELL"}) {
    e2e::PtyRunner::Options options;
    options.Env = {bell};
    e2e::PtyRunner run(
        [] {
          TerminalConsole console;
          console.Beep(Sound::ErrorBuzz);
          console.Beep(Sound::Click);
          VideoBuffer video;
          PutText(video, 1, "sounds=" + std::to_string(console.Sounds().size()));
          console.Present(video);
          return console.Sounds()[1] == Sound::Click ? 0 : 1;
        },
        options);
    // The child may end before the screen is read back: look at what it wrote.
    ASSERT_TRUE(run.WaitExit());
    EXPECT_NE(run.Output().find("sounds=2"), std::string::npos) << bell;
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(run.Bells(), std::string(bell) == "PELLMAR_BELL=0" ? 0 : 2) << bell;
  }
}

}  // namespace
}  // namespace pellmar::platform

namespace pellmar::platform {
namespace {

TEST(TermConsole, ExitPrintHoldsTheRowsWithTextOnly) {
  VideoBuffer v;
  EXPECT_EQ(TerminalConsole::ExitPrintOf(v), "");
  PutText(v, 3,
          "C:\\\x10"
          "dir",
          0x1F);  // the prompt's triangle is a CP437 glyph
  PutText(v, 5, "  done  ");
  v.At(6, 1).Attr = 0x70;  // colour alone is no text
  EXPECT_EQ(TerminalConsole::ExitPrintOf(v),
            "C:\\\xe2\x96\xba"
            "dir\r\n\r\n  done\r\n");
}

// The terminal is given back as it was, with the session's text below what was there.
TEST(TermConsole, QuitLeavesTheDosScreenOnTheNormalScreen) {
  for (int way : {0, SIGTERM}) {
    SCOPED_TRACE(way ? "SIGTERM" : "quit");
    e2e::PtyRunner run(
        [] {
          [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, "$ pellmar\r\n", 11);
          TerminalConsole console;
          if (!console.Ok()) return 3;
          VideoBuffer video;
          PutText(video, 20, "Pellmar 4.0");
          PutText(video, 22, "C:\\\x10");
          console.Present(video);
          KeyPress key;
          while (!console.ReadKey(key, 1000) || key.Code != 'q') {
          }
          return 0;
        },
        {});
    ASSERT_TRUE(run.WaitFor("Pellmar 4.0"));
    EXPECT_FALSE(run.ScreenContains("$ pellmar")) << "the alternate screen starts blank";
    if (way)
      run.Signal(way);
    else
      run.Type("q");
    ASSERT_TRUE(run.WaitExit());
    EXPECT_EQ(run.ExitCode(), way ? 128 + way : 0);
    const std::string shown = "$ pellmar\nPellmar 4.0\n\nC:\\\xe2\x96\xba\n\n";
    EXPECT_EQ(run.ScreenText().substr(0, shown.size()), shown);
    EXPECT_EQ(run.CursorRow(), 5) << "the shell's prompt goes on a line of its own";
    EXPECT_TRUE(run.CursorVisible());
  }
}

// The command of a tmux window runs in an orphaned process group, as a program on a
// pseudo-terminal of its own does: the kernel does not stop it, and it takes the terminal
// back at once instead of waiting on cooked mode for a continue that never comes.
TEST(TermConsole, StopRequestInAnOrphanedGroupKeepsTheProgramAnswering) {
  e2e::PtyRunner run(EchoKeys, {});
  ASSERT_TRUE(run.WaitFor("READY"));
  run.Type("a");
  ASSERT_TRUE(run.WaitFor("97/0"));
  size_t mark = run.Output().size();
  run.Signal(SIGTSTP);
  run.WaitIdle();
  std::string after = run.Output().substr(mark);
  EXPECT_NE(after.find(TerminalModes::RestoreBytes(false)), std::string::npos);
  EXPECT_NE(after.find("\x1b[?1049h"), std::string::npos) << "set up again";
  run.Type("b");  // in cooked mode this would wait for a line end
  ASSERT_TRUE(run.WaitFor("97/0 98/0", 3000)) << run.ScreenText();
  EXPECT_TRUE(run.ScreenContains("rows=25")) << "the screen is drawn again";
  run.Type("q");
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 0);
}

TEST(TermConsole, F10QuitsOnATooSmallTerminal) {
  e2e::PtyRunner run(EchoKeys, {.Rows = 20, .Columns = 70});
  ASSERT_TRUE(run.WaitFor(TerminalConsole::kTooSmallText));
  run.Type("x<s-f10><f10>");
  run.WaitIdle();
  run.Resize(25, 80);
  ASSERT_TRUE(run.WaitFor("RESIZED"));
  // Only the unshifted F10 came through, and nothing typed for the user after it: the
  // program asks the console whether it is too small and quits from the command line.
  EXPECT_NE(run.Row(2).find("196/0 "), std::string::npos) << run.Row(2);
  EXPECT_EQ(run.Row(2).find("89/0"), std::string::npos) << run.Row(2);
  EXPECT_EQ(run.Row(2).find("120/"), std::string::npos) << run.Row(2);
}

}  // namespace
}  // namespace pellmar::platform
