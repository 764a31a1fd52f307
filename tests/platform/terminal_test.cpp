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
};

TEST(TermModes, RestoredOnEveryWayOut) {
  for (WayOut way : {WayOut{"SIGTERM", SIGTERM, false}, WayOut{"SIGHUP", SIGHUP, true},
                     WayOut{"SIGSEGV", SIGSEGV, false}, WayOut{"exit 255", 0, true}}) {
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

    if (way.signal) kill(pid, way.signal);
    else ASSERT_EQ(write(master, "q", 1), 1);
    std::string after = ReadUntil(master, TerminalModes::RestoreBytes(way.kitty));
    termios restored{};
    ASSERT_EQ(tcgetattr(master, &restored), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);

    EXPECT_NE(after.find(TerminalModes::RestoreBytes(way.kitty)), std::string::npos)
        << testing::PrintToString(after);
    EXPECT_EQ(restored.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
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
