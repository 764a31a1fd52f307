// The end-to-end runner.
#include "e2e/pty_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/cp437.hpp"

namespace pellmar::e2e {

namespace {

// Runs a child process on a pseudo-terminal and feeds what it writes into a libvterm screen. Both
// constructors go through Spawn, which forks and then sets up the emulator in Open. Output is read
// in Pump alone, which the waiting methods call in a loop, so the screen, the output log and the
// closed flag move on only during a wait or while Send finds the terminal full. Times are
// monotonic milliseconds, so a change of the wall clock cannot stretch or cut a wait.
long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

PtyRunner::PtyRunner(const std::string& program, const Options& options) {
  Spawn(
      [&] {
        std::vector<std::string> args = {program};
        args.insert(args.end(), options.Args.begin(), options.Args.end());
        // The pointers aim into args, so args must be complete before this and stay unchanged
        // until execv, which comes back only on failure.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
      },
      options);
}

PtyRunner::PtyRunner(const std::function<int()>& body, const Options& options) {
  Spawn([&] { _exit(body()); }, options);
}

void PtyRunner::Spawn(const std::function<void()>& child, const Options& options) {
  rows_ = options.Rows;
  columns_ = options.Columns;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  // After a failed fork pid_ stays -1, so Started() is false, and vt_ and screen_ stay null.
  if (pid < 0) return;
  if (pid == 0) {
    std::map<std::string, std::string> env;
    if (const char* v = getenv("HOME")) env["HOME"] = v;
    // The PATH without the directories this user may not search (as after `su` without a
    // login), so a shell says "not found" for a missing program, not "Permission denied".
    if (const char* v = getenv("PATH")) {
      std::string path, dir;
      std::istringstream dirs(v);
      while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access(dir.c_str(), X_OK) == 0) path += (path.empty() ? "" : ":") + dir;
      env["PATH"] = path;
    }
    env["LANG"] = "C.UTF-8";
    env["TERM"] = "xterm-256color";
    env["PELLMAR_BELL"] = "0";
    // No test prints to a real printer: the ports go nowhere unless a test says otherwise.
    for (const char* port : {"PELLMAR_LPT1", "PELLMAR_LPT2", "PELLMAR_LPT3"})
      env[port] = "/dev/null";
    for (const auto& e : options.Env) {
      // Cut at the first =, so A=b=c sets A to b=c; entries apply in order and a later one wins.
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        env.erase(e);
      else
        env[e.substr(0, eq)] = e.substr(eq + 1);
    }
    clearenv();
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (!options.WorkDir.empty() && chdir(options.WorkDir.c_str()) != 0) _exit(126);
    child();
    _exit(127);
  }
  pid_ = pid;
  // Without O_NONBLOCK a write to a program that is itself stuck on full output would block for
  // good; Send relies on EAGAIN to read in between.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  Open(options);
  lastActivityMs_ = NowMs();
}

void PtyRunner::Open(const Options& options) {
  kitty_ = options.KittyKeyboard;
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t len, void* user) {
        // The terminal's replies to the program's queries.
        auto* self = static_cast<PtyRunner*>(user);
        while (len > 0) {
          ssize_t n = write(self->master_, bytes, len);
          if (n <= 0) return;
          bytes += n;
          len -= static_cast<size_t>(n);
        }
      },
      this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it is static; the runners share it and are told
  // apart by the user pointer.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return OnTermProp(static_cast<int>(prop), value, user);
    };
    cb.bell = OnBell;
    return cb;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

int PtyRunner::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PtyRunner*>(user);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = v->number;
  return 1;
}

int PtyRunner::OnBell(void* user) {
  ++static_cast<PtyRunner*>(user)->bells_;
  return 1;
}

PtyRunner::~PtyRunner() {
  // WaitExit goes on reading, so a program blocked on output can still finish after SIGTERM. After
  // SIGKILL the blocking Reap leaves no zombie.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGTERM);
    if (!WaitExit(1000)) {
      kill(pid_, SIGKILL);
      Reap(true);
    }
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

void PtyRunner::Send(std::string_view bytes) {
  if (master_ < 0) return;
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(10);  // let the program's output drain so that it can read on
      continue;
    }
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // Restarts the quiet time, so a WaitIdle right after this waits for the answer instead of
  // returning on the silence before the key.
  lastActivityMs_ = NowMs();
}

bool PtyRunner::Pump(int timeoutMs) {
  if (master_ < 0 || closed_) return false;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, std::max(timeoutMs, 0)) <= 0) return false;
  char buf[8192];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
    // The kitty answer must come before libvterm answers the device attributes query.
    if (kitty_ &&
        std::string_view(buf, static_cast<size_t>(n)).find("\x1b[?u") != std::string_view::npos)
      Send("\x1b[?0u");
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
    lastActivityMs_ = NowMs();
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) closed_ = true;  // EIO: the program is gone
  return false;
}

bool PtyRunner::WaitIdle(int quietMs, int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  for (;;) {
    long now = NowMs();
    // Example: with quietMs 150, a last byte at 1000 and now at 1100, 50 ms are left; a byte at
    // 1120 moves the end to 1270. A closed terminal counts as idle.
    long quietLeft = lastActivityMs_ + quietMs - now;
    if (quietLeft <= 0 || closed_) return true;
    if (now >= deadline) return false;
    Pump(static_cast<int>(std::min(quietLeft, deadline - now)));
  }
}

bool PtyRunner::WaitFor(std::string_view text, int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  while (!ScreenContains(text)) {
    long left = deadline - NowMs();
    if (left <= 0) return false;
    if (!Pump(static_cast<int>(std::min(left, 100L))) && closed_) return ScreenContains(text);
  }
  return true;
}

bool PtyRunner::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  while (!done()) {
    long left = deadline - NowMs();
    if (left <= 0) return false;
    // False from Pump may just mean 100 ms without output, so the loop gives up early only once
    // the terminal is closed, after a last check. The short slices also let done() notice changes
    // that bring no output.
    if (!Pump(static_cast<int>(std::min(left, 100L))) && closed_) return done();
  }
  return true;
}

void PtyRunner::Reap(bool wait) {
  if (pid_ <= 0 || reaped_) return;
  // Once the child is reaped the kernel may give its number to another process, so reaped_ bars
  // further waits and signals.
  if (waitpid(pid_, &status_, wait ? 0 : WNOHANG) == pid_) reaped_ = true;
}

bool PtyRunner::WaitExit(int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  for (;;) {
    Reap(false);
    if (reaped_) {
      // The program's last output may still lie in the terminal after its end; it is drained here
      // so that the screen is complete for the checks that follow.
      while (Pump(0)) {
      }
      return true;
    }
    long left = deadline - NowMs();
    if (left <= 0) return false;
    if (!Pump(static_cast<int>(std::min(left, 20L))) && closed_) {
      // The terminal is closed; the process goes any moment.
      struct timespec ts {
        0, 5 * 1000 * 1000
      };
      // Pump returns at once when closed_ is set, so without the 5 ms pause this loop would spin.
      nanosleep(&ts, nullptr);
    }
  }
}

int PtyRunner::ExitCode() const {
  if (!reaped_) return -1;
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

void PtyRunner::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator takes the new size before TIOCSWINSZ makes the kernel send SIGWINCH, so the
  // redraw lands on a screen that already fits.
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);
  lastActivityMs_ = NowMs();
}

void PtyRunner::Signal(int signal) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

std::string PtyRunner::Row(int row) const {
  std::string out;
  if (!screen_) return out;
  for (int col = 0; col < columns_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide character
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
      platform::AppendUtf8(out, static_cast<char32_t>(cell.chars[i]));
  }
  return out;
}

std::string PtyRunner::ScreenText() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = Row(r);
    // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row goes.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    if (r < rows_) out += '\n';
  }
  return out;
}

bool PtyRunner::ScreenContains(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

uint8_t PtyRunner::Attr(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  auto dos = [](int ansi) {
    // ANSI 6 (cyan) is binary 110: bit 1 stays and bit 2 moves to bit 0, giving DOS 3. Bit 3, the
    // bright one, stays.
    return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2) | (ansi & 8);
  };
  int fg = 7, bg = 0;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
    fg = dos(cell.fg.indexed.idx & 15);
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
    bg = dos(cell.bg.indexed.idx & 7);
  if (cell.attrs.bold) fg |= 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  // Bold light grey on blue is fg 15, bg 1; reversed, fg 1 and bg 15, which the mask cuts to 7,
  // giving 0x71.
  return static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | (bg & 7) << 4 | fg);
}

int PtyRunner::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyRunner::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace pellmar::e2e
