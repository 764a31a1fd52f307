// The real program at its edges: --help and --version, a start without a terminal, and
// what the terminal shows after the program has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

TEST(E2eStart, HelpAndVersionPrintAndEnd) {
  struct Case {
    const char* arg;
    const char* shown;
  };
  for (Case c : {Case{"--version", "Pellmar 4.0"}, Case{"--help", "PELLMAR_DRIVES"},
                 Case{"/?", "Usage: pellmar"}}) {
    SCOPED_TRACE(c.arg);
    PtyRunner run(PELLMAR_BINARY, {.Args = {c.arg}, .Rows = 50});
    ASSERT_TRUE(run.WaitExit());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_TRUE(run.ScreenContains(c.shown)) << run.ScreenText();
    EXPECT_EQ(run.Output().find("\x1b[?1049h"), std::string::npos) << "the terminal is left alone";
  }
  PtyRunner run(PELLMAR_BINARY, {.Args = {"--help"}, .Rows = 50});
  ASSERT_TRUE(run.WaitExit());
  for (const char* text :
       {"'C:\\WORK'", "/srv/data", "PELLMAR_LPT1", "PELLMAR_BELL", "COMSPEC", "NO_COLOR"})
    EXPECT_TRUE(run.ScreenContains(text)) << text << "\n" << run.ScreenText();
}

// No terminal at all: standard input and output elsewhere and no controlling terminal.
TEST(E2eStart, WithoutATerminalItSaysWhyAndFails) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    execl(PELLMAR_BINARY, "pellmar", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(text.find("pellmar: needs a terminal"), std::string::npos) << text;
}

// What was on the terminal before stays; below it, the DOS screen's text, and the shell's
// prompt on a line of its own. SIGTERM with the panels up prints the screen as it stood.
TEST(E2eStart, TheTerminalAfterQuitAndAfterSigterm) {
  for (bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "F10" : "SIGTERM");
    TempDir drive, prog;
    // Its own program directory: no settings another test saved beside the build's binary.
    const std::string program = prog.Path + "/pellmar";
    std::filesystem::copy_file(PELLMAR_BINARY, program);
    PtyRunner run("/bin/sh", {.Args = {"-c", "echo 'earlier output'; exec " + program},
                              .Env = {"PELLMAR_DRIVES=C:" + drive.Path},
                              .WorkDir = drive.Path});
    ASSERT_TRUE(run.WaitFor("F10Quit"));
    run.WaitIdle();
    EXPECT_FALSE(run.ScreenContains("earlier output"));
    if (quit) {
      run.Type("<f10>");
      ASSERT_TRUE(run.WaitFor("Quit Pellmar?"));
      run.Type("y");
    } else {
      run.Signal(SIGTERM);
    }
    ASSERT_TRUE(run.WaitExit());
    EXPECT_EQ(run.ExitCode(), quit ? 0 : 128 + SIGTERM);
    std::string screen = run.ScreenText();
    EXPECT_EQ(screen.rfind("earlier output\n", 0), 0u) << screen;
    EXPECT_NE(screen.find("Pellmar 4.0  -  two-panel file manager"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("F10Quit") == std::string::npos, quit) << screen;
    EXPECT_EQ(run.CursorColumn(), 1);
    EXPECT_TRUE(run.Row(run.CursorRow()).find_first_not_of(' ') == std::string::npos);
    EXPECT_NE(run.Row(run.CursorRow() - 1).find_first_not_of(' '), std::string::npos) << screen;
    EXPECT_TRUE(run.CursorVisible());
  }
}

}  // namespace
}  // namespace pellmar::e2e
