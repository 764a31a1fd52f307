// Terminal set-up and restore.
//
// The state a signal handler needs lives in one file-local record: the descriptor, the
// saved and the raw termios, the restore bytes prepared in advance and the exit print in
// two fixed buffers (one is filled while the handler may read the other). Only one
// terminal is taken over at a time.
#include "platform/terminal_modes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/side_file.hpp"

namespace pellmar::platform {

namespace {

constexpr const char kSetup[] =
    "\x1b[?1049h"  // the alternate screen (cursor saved, screen cleared)
    "\x1b[?1036h"  // metaSendsEscape: Alt+key as ESC key
    "\x1b[>4;2m"   // modifyOtherKeys level 2: Ctrl+Enter, Shift+Enter, Ctrl+Tab told apart
    "\x1b[?u"      // kitty keyboard protocol: which flags are on?
    "\x1b[c";      // primary device attributes: every terminal answers this one
constexpr const char kResume[] = "\x1b[?1049h\x1b[?1036h\x1b[>4;2m";
constexpr const char kKittyPush[] = "\x1b[>31u";
constexpr const char kKittyPop[] = "\x1b[<u";
constexpr const char kLinuxCursor[] = "\x1b[?0c";
constexpr const char kRestore[] =
    "\x1b[?2026l"   // end a frame cut short
    "\x1b[>4m"      // modifyOtherKeys back to the default
    "\x1b[?1036l"   // metaSendsEscape off
    "\x1b[0m"       // colours
    "\x1b[0 q"      // cursor shape back to the terminal's own
    "\x1b[?25h"     // cursor shown
    "\x1b[?1049l";  // back to the normal screen and its cursor

constexpr const char kChildModesOff[] =
    "\x1b[?1l\x1b>"                                 // cursor keys and keypad: normal
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l"  // mouse reports off
    "\x1b[?1004l\x1b[?2004l";                       // focus events, bracketed paste
constexpr const char kKeyModesOff[] = "\x1b[>4m";
constexpr const char kKeyModesOn[] = "\x1b[>4;2m";

// The first four are requests to end: the exit print follows the restore. The others are
// faults: the terminal is restored and nothing printed.
constexpr int kExitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kRequestSignals = 4;
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kSignalCount =
    sizeof kExitSignals / sizeof kExitSignals[0] + sizeof kOtherSignals / sizeof kOtherSignals[0];

struct TerminalState {
  int fd = -1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;       // the terminal is ours
  volatile sig_atomic_t kitty = 0;        // the kitty protocol was pushed
  volatile sig_atomic_t linuxCursor = 0;  // the Linux console's cursor size was changed
  volatile sig_atomic_t stopped = 0;      // given back for a stop (SIGTSTP)
  volatile sig_atomic_t winch = 0;
  volatile sig_atomic_t childGroup = 0;  // a child program runs in this process group
  volatile sig_atomic_t keysSuspended = 0;
  int wake[2] = {-1, -1};
  struct sigaction old[kSignalCount] {};
  bool atexitDone = false;
  char exitText[2][TerminalModes::kExitTextMax]{};
  size_t exitLength[2] = {0, 0};
  volatile sig_atomic_t exitCurrent = 0;  // which buffer the way out prints
};

TerminalState g;

void WriteRaw(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(g.fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Gives the terminal back, with the exit print on the normal screen when told;
// async-signal-safe.
void GiveBack(bool print) {
  if (g.childGroup > 0) WriteRaw(kChildModesOff, sizeof kChildModesOff - 1);
  if (g.kitty) WriteRaw(kKittyPop, sizeof kKittyPop - 1);
  WriteRaw(kRestore, sizeof kRestore - 1);
  if (g.linuxCursor) WriteRaw(kLinuxCursor, sizeof kLinuxCursor - 1);
  if (print) {
    int i = g.exitCurrent;
    WriteRaw(g.exitText[i], g.exitLength[i]);
  }
  tcsetattr(g.fd, TCSANOW, &g.saved);
}

// Takes the terminal again after a stop; async-signal-safe.
void TakeAgain() {
  tcsetattr(g.fd, TCSANOW, &g.raw);
  WriteRaw(kResume, sizeof kResume - 1);
  if (g.keysSuspended) WriteRaw(kKeyModesOff, sizeof kKeyModesOff - 1);
  if (g.kitty) WriteRaw(kKittyPush, sizeof kKittyPush - 1);
}

void Wake() {
  if (g.wake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g.wake[1], &c, 1);
  }
}

// A child program still running is hung up as its terminal would be; async-signal-safe.
void HangUpChild() {
  if (g.childGroup > 0) kill(-static_cast<pid_t>(g.childGroup), SIGHUP);
}

void OnExitSignal(int sig) {
  HangUpChild();
  RemoveTemporaries();  // files half written to the side
  if (g.active) {
    g.active = 0;
    bool request = false;
    for (int i = 0; i < kRequestSignals; ++i) request = request || kExitSignals[i] == sig;
    GiveBack(request);
  }
  signal(sig, SIG_DFL);
  raise(sig);  // blocked while the handler runs: the default action follows on return
}

void OnWinch(int) {
  int saved = errno;
  g.winch = 1;
  Wake();
  errno = saved;
}

void OnStop(int) {
  int saved = errno;
  if (g.active) {
    GiveBack(false);
    g.stopped = 1;
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  // The kernel does not stop an orphaned process group (the command of a tmux window):
  // then no continue comes, and the terminal is taken again here.
  if (g.active && g.stopped) {
    g.stopped = 0;
    TakeAgain();
    g.winch = 1;
    Wake();
  }
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  if (g.active && g.stopped) {
    g.stopped = 0;
    TakeAgain();
  }
  if (g.active) {
    g.winch = 1;  // whatever ran meanwhile may have drawn over the screen
    Wake();
  }
  errno = saved;
}

void AtExit() {
  HangUpChild();
  RemoveTemporaries();
  if (g.active) {
    g.active = 0;
    GiveBack(true);
  }
}

void Install(int index, int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, &g.old[index]);
}

}  // namespace

TerminalModes::TerminalModes(int fd) {
  if (g.active || fd < 0 || !isatty(fd) || tcgetattr(fd, &g.saved) != 0) return;
  g.fd = fd;
  g.raw = g.saved;
  g.raw.c_iflag &= static_cast<tcflag_t>(
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  g.raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  g.raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  g.raw.c_cflag |= CS8;
  g.raw.c_cc[VMIN] = 1;
  g.raw.c_cc[VTIME] = 0;
  if (pipe2(g.wake, O_NONBLOCK | O_CLOEXEC) != 0) g.wake[0] = g.wake[1] = -1;
  g.kitty = 0;
  g.linuxCursor = 0;
  g.stopped = 0;
  g.winch = 0;
  g.exitLength[0] = g.exitLength[1] = 0;

  int i = 0;
  for (int sig : kExitSignals) Install(i++, sig, OnExitSignal);
  Install(i++, SIGWINCH, OnWinch);
  Install(i++, SIGTSTP, OnStop);
  Install(i++, SIGCONT, OnContinue);
  if (!g.atexitDone) {
    std::atexit(AtExit);
    g.atexitDone = true;
  }

  tcsetattr(fd, TCSANOW, &g.raw);
  WriteRaw(kSetup, sizeof kSetup - 1);
  g.active = 1;
  active_ = true;
}

TerminalModes::~TerminalModes() { Restore(); }

uint8_t TerminalModes::EraseChar() const {
  return active_ ? static_cast<uint8_t>(g.saved.c_cc[VERASE]) : 0x7F;
}

void TerminalModes::PushKitty() {
  if (!active_ || kitty_) return;
  WriteRaw(kKittyPush, sizeof kKittyPush - 1);
  g.kitty = 1;
  kitty_ = true;
}

void TerminalModes::RestoreLinuxCursor() {
  if (active_) g.linuxCursor = 1;
}

void TerminalModes::Restore() {
  if (!active_) return;
  active_ = false;
  if (g.active) {
    g.active = 0;
    GiveBack(true);
  }
  int i = 0;
  for (int sig : kExitSignals) sigaction(sig, &g.old[i++], nullptr);
  for (int sig : kOtherSignals) sigaction(sig, &g.old[i++], nullptr);
  for (int& w : g.wake) {
    if (w >= 0) close(w);
    w = -1;
  }
  g.kitty = 0;
  g.linuxCursor = 0;
  g.fd = -1;
}

void TerminalModes::SetExitText(std::string_view text) {
  if (!active_) return;
  int next = 1 - g.exitCurrent;
  size_t n = std::min(text.size(), sizeof g.exitText[0]);
  std::memcpy(g.exitText[next], text.data(), n);
  g.exitLength[next] = n;
  std::atomic_signal_fence(std::memory_order_release);  // the text is whole before it counts
  g.exitCurrent = next;
}

int TerminalModes::WakeFd() const { return g.wake[0]; }

void TerminalModes::DrainWake() const {
  char buf[64];
  if (g.wake[0] >= 0)
    while (read(g.wake[0], buf, sizeof buf) > 0) {
    }
}

bool TerminalModes::TakeWinch() {
  if (!g.winch) return false;
  g.winch = 0;
  return true;
}

void TerminalModes::SuspendKeyModes() {
  if (!active_ || g.keysSuspended) return;
  if (g.kitty) WriteRaw(kKittyPop, sizeof kKittyPop - 1);
  WriteRaw(kKeyModesOff, sizeof kKeyModesOff - 1);
  g.kitty = 0;
  g.keysSuspended = 1;
}

void TerminalModes::ResumeKeyModes() {
  if (!active_ || !g.keysSuspended) return;
  g.keysSuspended = 0;
  WriteRaw(kKeyModesOn, sizeof kKeyModesOn - 1);
  if (kitty_) {
    WriteRaw(kKittyPush, sizeof kKittyPush - 1);
    g.kitty = 1;
  }
}

void TerminalModes::SetChildGroup(int pgid) { g.childGroup = pgid; }

std::string TerminalModes::ChildModesOff() { return kChildModesOff; }

std::string TerminalModes::SetupBytes() { return kSetup; }

std::string TerminalModes::RestoreBytes(bool kitty, bool linuxCursor) {
  return std::string(kitty ? kKittyPop : "") + kRestore + (linuxCursor ? kLinuxCursor : "");
}

}  // namespace pellmar::platform
