// Child programs in a pseudo-terminal, mirrored into the video buffer through libvterm.
//
// The loop waits with poll on the pty master, the user's terminal, the console's wake-up
// descriptor (size changes) and a pidfd of the child (its end). Output is fed to libvterm
// as it comes; the damaged part of libvterm's screen is copied into the video buffer and
// presented at most once every FrameMs, and once more when the child has ended. Bytes for
// the child (the user's keys, libvterm's answers to the child's queries) wait in a queue
// and go out when the master takes them, so a child that reads nothing cannot block the
// program. A few terminal modes that change what the keyboard sends (cursor keys, keypad,
// mouse, bracketed paste) are passed on to the real terminal while the child runs and
// switched off afterwards.
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/dos.hpp"
#include "platform/host.hpp"
#include "platform/renderer.hpp"
#include "platform/terminal_modes.hpp"
#include "platform/video.hpp"

extern char** environ;

namespace pellmar::platform {

namespace {

// The descriptor on which a POSIX shell reports the directory it ended in.
constexpr int kCwdFd = 29;
// Where bash reads its start-up lines from (BASH_ENV), for the trap that reports the
// directory: the typed command then goes to the shell exactly as typed.
constexpr int kBashEnvFd = 28;
constexpr const char* kChildTerm = "xterm-256color";
// Variables that describe the user's own terminal, not the one the child is on.
constexpr const char* kOuterTerminalVars[] = {"TERM",
                                              "COLUMNS",
                                              "LINES",
                                              "TERMCAP",
                                              "COLORTERM",
                                              "TERM_PROGRAM",
                                              "TERM_PROGRAM_VERSION",
                                              "VTE_VERSION",
                                              "KITTY_WINDOW_ID",
                                              "KITTY_PID",
                                              "TMUX",
                                              "TMUX_PANE",
                                              "WINDOWID",
                                              "WEZTERM_PANE",
                                              "STY"};
constexpr const char* kPosixShells[] = {"sh",   "bash", "dash",  "zsh", "ksh",  "ksh93", "mksh",
                                        "lksh", "oksh", "pdksh", "ash", "yash", "posh",  "busybox"};
constexpr size_t kScriptLimit = 120 * 1024;  // a -c argument must stay below 128 KB
constexpr long kFirstShowMs = 30;
constexpr size_t kReadSlice = 256 * 1024;  // output taken in before the loop looks around

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPosixShell(const std::string& path) {
  std::string base = BaseOf(path);
  if (!base.empty() && base[0] == '-') base.erase(0, 1);
  for (const char* n : kPosixShells)
    if (base == n) return true;
  return false;
}

bool Executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(at, end - at);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (Executable(candidate)) return candidate;
    at = end + 1;
  }
  return {};
}

// The 16 text colours as a VGA shows them, in DOS order.
constexpr std::array<std::array<int, 3>, 16> kVga = {{{0, 0, 0},
                                                      {0, 0, 170},
                                                      {0, 170, 0},
                                                      {0, 170, 170},
                                                      {170, 0, 0},
                                                      {170, 0, 170},
                                                      {170, 85, 0},
                                                      {170, 170, 170},
                                                      {85, 85, 85},
                                                      {85, 85, 255},
                                                      {85, 255, 85},
                                                      {85, 255, 255},
                                                      {255, 85, 85},
                                                      {255, 85, 255},
                                                      {255, 255, 85},
                                                      {255, 255, 255}}};

int AnsiToDos(int ansi) { return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// xterm's own 16 colours, in DOS order: what a program that asks for xterm-256color
// expects its RGB colours to be near.
constexpr std::array<std::array<int, 3>, 16> kXterm = {{{0, 0, 0},
                                                        {0, 0, 238},
                                                        {0, 205, 0},
                                                        {0, 205, 205},
                                                        {205, 0, 0},
                                                        {205, 0, 205},
                                                        {205, 205, 0},
                                                        {229, 229, 229},
                                                        {127, 127, 127},
                                                        {92, 92, 255},
                                                        {0, 255, 0},
                                                        {0, 255, 255},
                                                        {255, 0, 0},
                                                        {255, 0, 255},
                                                        {255, 255, 0},
                                                        {255, 255, 255}}};

// The nearest of the first `count` text colours, as a VGA or as xterm shows them.
int NearestDos(int r, int g, int b, int count) {
  int best = 0;
  long bestDistance = -1;
  for (const auto* palette : {&kVga, &kXterm}) {
    for (int i = 0; i < count; ++i) {
      const auto& c = (*palette)[static_cast<size_t>(i)];
      long dr = r - c[0], dg = g - c[1], db = b - c[2];
      long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
  }
  return best;
}

// The terminal modes that change what the user's keyboard and mouse send: these go on to
// the real terminal while the child runs.
class ForwardedModes {
 public:
  // Scans child output; appends what the real terminal must be told to `out`.
  void Scan(const char* bytes, size_t length, std::string& out) {
    for (size_t i = 0; i < length; ++i) Step(static_cast<unsigned char>(bytes[i]), out);
  }
  // Switches off everything that is on.
  void AllOff(std::string& out) {
    for (size_t i = 0; i < kModes.size(); ++i)
      if (on_[i]) Set(kModes[i], false, out);
    if (keypad_) Keypad(false, out);
  }

 private:
  static constexpr std::array<int, 9> kModes = {1, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004};

  void Set(int mode, bool on, std::string& out) {
    for (size_t i = 0; i < kModes.size(); ++i) {
      if (kModes[i] != mode || on_[i] == on) continue;
      on_[i] = on;
      out += "\x1b[?" + std::to_string(mode) + (on ? "h" : "l");
    }
  }
  void Keypad(bool on, std::string& out) {
    if (keypad_ == on) return;
    keypad_ = on;
    out += on ? "\x1b=" : "\x1b>";
  }
  void Step(unsigned char c, std::string& out) {
    if (c == 0x18 || c == 0x1A) {
      state_ = 0;
      return;
    }
    if (c == 0x1B) {
      state_ = 1;
      return;
    }
    switch (state_) {
      case 1:
        if (c == '[') {
          state_ = 2;
          private_ = false;
          intermediate_ = 0;
          count_ = 0;
          value_ = -1;
        } else {
          if (c == '=')
            Keypad(true, out);
          else if (c == '>')
            Keypad(false, out);
          else if (c == 'c')
            AllOff(out);
          state_ = 0;
        }
        break;
      case 2:
        state_ = 3;
        if (c == '?') {
          private_ = true;
          break;
        }
        [[fallthrough]];
      case 3:
        if (c >= '0' && c <= '9') {
          value_ = (value_ < 0 ? 0 : value_ * 10) + (c - '0');
          if (value_ > 100000) value_ = 100000;
        } else if (c == ';') {
          Push();
        } else if (c >= 0x20 && c <= 0x2F) {
          intermediate_ = c;
        } else if (c >= 0x40 && c <= 0x7E) {
          Push();
          if (private_ && intermediate_ == 0 && (c == 'h' || c == 'l'))
            for (int i = 0; i < count_; ++i) Set(params_[static_cast<size_t>(i)], c == 'h', out);
          if (intermediate_ == '!' && c == 'p') AllOff(out);
          state_ = 0;
        }
        break;
      default:
        break;
    }
  }
  void Push() {
    if (value_ >= 0 && count_ < static_cast<int>(params_.size()))
      params_[static_cast<size_t>(count_++)] = value_;
    value_ = -1;
  }

  int state_ = 0;
  bool private_ = false;
  unsigned char intermediate_ = 0;
  std::array<int, 16> params_{};
  int count_ = 0;
  int value_ = -1;
  std::array<bool, kModes.size()> on_{};
  bool keypad_ = false;
};

// libvterm and the copy of its screen into the video buffer.
class Emulator {
 public:
  Emulator(int rows, VideoBuffer& video) : video_(video), rows_(rows) {
    vt_ = vterm_new(rows, 80);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks cb{};
      cb.damage = [](VTermRect rect, void* user) {
        static_cast<Emulator*>(user)->Damage(rect);
        return 1;
      };
      cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        static_cast<Emulator*>(user)->Prop(prop, value);
        return 1;
      };
      cb.bell = [](void* user) {
        ++static_cast<Emulator*>(user)->bells_;
        return 1;
      };
      return cb;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, size_t length, void* user) {
          static_cast<Emulator*>(user)->replies_.append(bytes, length);
        },
        this);
    vterm_state_set_bold_highbright(state_, 1);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(screen_, 1);
    for (int i = 0; i < 16; ++i) {
      VTermColor c;
      const auto& v = kVga[static_cast<size_t>(AnsiToDos(i))];
      vterm_color_rgb(&c, static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                      static_cast<uint8_t>(v[2]));
      vterm_state_set_palette_color(state_, i, &c);
    }
    // The child starts on the DOS screen as it stands: the buffer is drawn into the
    // emulator the way the real terminal got it.
    shape_ = video.Shape == CursorShape::Hidden ? CursorShape::Line : video.Shape;
    Renderer renderer;
    std::string bytes;
    renderer.Render(video, bytes);
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
    replies_.clear();
    dirty_ = false;
    visible_ = video.Shape != CursorShape::Hidden;
  }
  // What stays on the DOS screen is code page 437: the overlay of the run goes with it.
  ~Emulator() {
    video_.Unicode.clear();
    vterm_free(vt_);
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const char* bytes, size_t length) {
    vterm_input_write(vt_, bytes, length);
    fed_ = true;
  }
  std::string& Replies() { return replies_; }
  // Damage is merged inside libvterm until Copy flushes it: anything fed counts.
  bool Dirty() const { return fed_ || dirty_ || cursorMoved_; }
  int TakeBells() {
    int b = bells_;
    bells_ = 0;
    return b;
  }

  void Resize(int rows) {
    rows_ = rows;
    vterm_set_size(vt_, rows, 80);
    video_.Resize(rows);
    Damage(VTermRect{0, rows, 0, 80});
  }

  // Copies what changed into the video buffer.
  void Copy() {
    vterm_screen_flush_damage(screen_);
    if (dirty_) {
      for (int r = top_; r < bottom_ && r < rows_; ++r)
        for (int c = left_; c < right_ && c < 80; ++c) {
          VTermScreenCell cell{};
          vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
          video_.At(r + 1, c + 1) = CellOf(cell);
          CopyBeyondCp437(cell, r, c);
        }
    }
    dirty_ = false;
    cursorMoved_ = false;
    fed_ = false;
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    video_.CursorRow = std::clamp(pos.row + 1, 1, rows_);
    video_.CursorColumn = std::clamp(pos.col + 1, 1, 80);
    video_.Shape = visible_ ? shape_ : CursorShape::Hidden;
  }

 private:
  void Damage(VTermRect rect) {
    if (!dirty_) {
      top_ = rect.start_row;
      bottom_ = rect.end_row;
      left_ = rect.start_col;
      right_ = rect.end_col;
      dirty_ = true;
    } else {
      top_ = std::min(top_, rect.start_row);
      bottom_ = std::max(bottom_, rect.end_row);
      left_ = std::min(left_, rect.start_col);
      right_ = std::max(right_, rect.end_col);
    }
  }
  void Prop(VTermProp prop, VTermValue* value) {
    if (prop == VTERM_PROP_CURSORVISIBLE) visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE)
      shape_ =
          value->number == VTERM_PROP_CURSORSHAPE_BLOCK ? CursorShape::Block : CursorShape::Line;
    cursorMoved_ = true;
  }

  int DosColor(VTermColor color, int count) const {
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
      return AnsiToDos(color.indexed.idx) & (count - 1);
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return NearestDos(color.rgb.red, color.rgb.green, color.rgb.blue, count);
  }

  // While the child runs, a character without a CP437 form shows as itself through the
  // buffer's Unicode overlay (the companion viewer's UTF-8 text); the cell keeps "?".
  void CopyBeyondCp437(const VTermScreenCell& cell, int row, int col) {
    const uint32_t first = cell.chars[0];
    if (video_.Unicode.empty() && first < 0x80) return;  // the common case: plain text
    const size_t i = static_cast<size_t>(row) * 80 + static_cast<size_t>(col);
    const uint32_t ch = first;
    uint8_t b = 0;
    UnicodeCell u;
    if (ch == static_cast<uint32_t>(-1)) {
      u.Covered = true;
    } else if (ch != 0 && (cell.chars[1] != 0 || !UnicodeToCp437(static_cast<char32_t>(ch), b))) {
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k)
        AppendUtf8(u.Utf8, static_cast<char32_t>(cell.chars[k]));
    }
    if (video_.Unicode.empty() && u.Utf8.empty()) return;  // nothing beyond CP437 so far
    if (video_.Unicode.size() != video_.Cells.size())
      video_.Unicode.assign(video_.Cells.size(), {});
    if (i >= video_.Unicode.size()) return;
    u.Under = video_.Cells[i].Ch;
    video_.Unicode[i] = std::move(u);
  }

  Cell CellOf(const VTermScreenCell& cell) const {
    Cell out;
    uint32_t ch = cell.chars[0];
    out.Ch = (ch == 0 || ch == static_cast<uint32_t>(-1))
                 ? ' '
                 : UnicodeToCp437OrQuestion(static_cast<char32_t>(ch));
    int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : DosColor(cell.fg, 16);
    int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : DosColor(cell.bg, 8);
    if (cell.attrs.bold && fg < 8) fg |= 8;
    if (cell.attrs.reverse) {
      int f = fg;
      fg = bg;
      bg = f & 7;
    }
    out.Attr = static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | (bg << 4) | fg);
    return out;
  }

  VideoBuffer& video_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int rows_;
  bool dirty_ = false, cursorMoved_ = false, fed_ = false;
  int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
  bool visible_ = true;
  CursorShape shape_ = CursorShape::Line;
  int bells_ = 0;
  std::string replies_;
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes what the descriptor takes now; drops the written part.
bool WriteSome(int fd, std::string& queue) {
  while (!queue.empty()) {
    ssize_t n = write(fd, queue.data(), queue.size());
    if (n > 0) {
      queue.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

bool IsBash(const std::string& path) {
  std::string base = BaseOf(path);
  if (!base.empty() && base[0] == '-') base.erase(0, 1);
  return base == "bash";
}

// The end of bash's start-up file: the user's own BASH_ENV (kept aside in
// PELLMAR_BASH_ENV) is put back and read, or BASH_ENV goes, so that the scripts the
// command runs start as they would without us.
constexpr const char* kUserBashEnv =
    "if [ -n \"${PELLMAR_BASH_ENV+x}\" ]; then BASH_ENV=$PELLMAR_BASH_ENV; unset PELLMAR_BASH_ENV;"
    " [ -r \"$BASH_ENV\" ] && . \"$BASH_ENV\"; else unset BASH_ENV; fi\n";

// A file in memory holding text, -1 when none can be made.
int MakeBashEnv(const std::string& text) {
  int fd = memfd_create("pellmar-bash-env", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Points bash at its start-up file, keeping the user's own BASH_ENV aside.
void UseBashEnv(std::vector<std::string>& env) {
  std::string user;
  bool had = false;
  for (auto it = env.begin(); it != env.end();) {
    if (it->rfind("BASH_ENV=", 0) == 0) {
      user = it->substr(9);
      had = true;
      it = env.erase(it);
    } else if (it->rfind("PELLMAR_BASH_ENV=", 0) == 0) {
      it = env.erase(it);
    } else {
      ++it;
    }
  }
  if (had) env.push_back("PELLMAR_BASH_ENV=" + user);
  env.push_back("BASH_ENV=/dev/fd/" + std::to_string(kBashEnvFd));
}

// The environment of the child: the variables of the user's terminal replaced by those
// of the one the child is on, and the program's directory first on PATH.
std::vector<std::string> ChildEnvironment(int rows, const std::string& programDir) {
  std::vector<std::string> env;
  std::string path;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const char* v : kOuterTerminalVars) drop = drop || name == v;
    if (name == "PATH") {
      path = entry.substr(5);
      drop = true;
    }
    if (!drop) env.push_back(entry);
  }
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  if (!programDir.empty() && path.rfind(programDir + ":", 0) != 0 && path != programDir)
    path = programDir + ":" + path;
  env.push_back("PATH=" + path);
  env.push_back(std::string("TERM=") + kChildTerm);
  env.push_back("COLUMNS=80");
  env.push_back("LINES=" + std::to_string(rows));
  return env;
}

int DosErrorOf(int err) {
  if (err == ENOENT || err == ENOTDIR) return ErrFileNotFound;
  if (err == EACCES || err == EPERM || err == ENOEXEC) return ErrAccessDenied;
  return ErrInsufficientMemory;
}

// Reads a whole file through the DOS layer.
int ReadDosFile(Dos& dos, std::string_view path, std::string& text) {
  int handle = -1;
  int err = dos.Open(path, OpenRead | ShareDenyWrite, handle);
  if (err != DosOk) return err;
  char buf[65536];
  for (;;) {
    size_t done = 0;
    err = dos.Read(handle, buf, sizeof buf, done);
    if (err != DosOk || done == 0) break;
    text.append(buf, done);
    if (text.size() > kScriptLimit) {
      err = ErrInsufficientMemory;
      break;
    }
  }
  (void)dos.Close(handle);  // read only: nothing to lose
  return err;
}

}  // namespace

std::string BatchToScript(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool first = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string line(text.substr(at, (end == std::string_view::npos ? text.size() : end) - at));
    at = next;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t lead = line.find_first_not_of(" \t");
    if (first) {
      first = false;
      std::string t = lead == std::string::npos ? "" : line.substr(lead);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
      for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (t == "@echo off") continue;
    }
    if (lead != std::string::npos && line[lead] == '@') line.erase(lead, 1);
    out += line;
    out += '\n';
  }
  return out;
}

namespace {

std::string DosText(std::string_view host) {
  std::string out;
  size_t i = 0;
  while (i < host.size()) {
    char32_t cp = 0;
    size_t len = 1;
    if (DecodeUtf8(host.substr(i), cp, len) != Utf8Status::Ok) {
      cp = '?';
      len = 1;
    }
    out += static_cast<char>(UnicodeToCp437OrQuestion(cp));
    i += len;
  }
  return out;
}

ChildResult Run(Console& console, Dos& dos, VideoBuffer& video, const ChildSpec& spec);

}  // namespace

ChildResult RunChild(Console& console, Dos& dos, VideoBuffer& video, const ChildSpec& spec) {
  ChildResult r = Run(console, dos, video, spec);
  r.Interpreter = DosText(r.Interpreter);
  return r;
}

namespace {

ChildResult Run(Console& console, Dos& dos, VideoBuffer& video, const ChildSpec& spec) {
  ChildResult result;
  const int rows = video.Rows;
  result.Rows = rows;
  const std::string pathVar = GetEnv("PATH");

  // The interpreter and its arguments.
  std::vector<std::string> args;
  bool trackDirectory = false;
  int bashEnv = -1;  // the start-up file given to bash, when it gets one
  struct CloseBashEnv {
    int& fd;
    ~CloseBashEnv() {
      if (fd >= 0) close(fd);
    }
  } closeBashEnv{bashEnv};
  if (!spec.Comspec.empty()) {
    result.Interpreter = spec.Comspec;
    std::string program = spec.Comspec;
    if (program.size() >= 2 && program[1] == ':')
      program = dos.HostPathOf(program);
    else
      program = FindOnPath(program, pathVar);
    args = {program, "/C", spec.Command};
  } else {
    std::string shell = GetEnv("SHELL");
    if (!shell.empty() && shell[0] != '/') shell = FindOnPath(shell, pathVar);
    if (!Executable(shell)) shell = "/bin/sh";
    // A batch file is a script for a POSIX shell.
    if (!spec.BatchFile.empty() && !IsPosixShell(shell)) shell = "/bin/sh";
    result.Interpreter = shell;
    std::string command = spec.Command;
    if (!spec.BatchFile.empty()) {
      std::string text;
      int err = ReadDosFile(dos, spec.BatchFile, text);
      if (err != DosOk) {
        result.DosError = err;
        result.Interpreter = Cp437ToUtf8(spec.BatchFile);  // turned back into DOS text below
        return result;
      }
      command = "set --" + spec.Command + "\n" + BatchToScript(text);
    }
    trackDirectory = IsPosixShell(shell);
    const std::string trap =
        "trap '{ pwd -P >/dev/fd/" + std::to_string(kCwdFd) + "; } 2>/dev/null' EXIT";
    // bash takes the trap from its start-up file, so that its messages (which quote the
    // line they are about) show the command as typed; the file closes itself and gives
    // the user's own BASH_ENV its turn. Other shells get the trap on the command's own
    // line, so that their messages number the command's lines as they would without it.
    if (trackDirectory && IsBash(shell) && access("/dev/fd/0", F_OK) == 0)
      bashEnv = MakeBashEnv(trap + "\nexec " + std::to_string(kBashEnvFd) + "<&-\n" + kUserBashEnv);
    if (trackDirectory && bashEnv < 0) command = trap + "; " + command;
    args = {shell, "-c", command};
  }
  if (args[0].empty()) {
    result.DosError = ErrFileNotFound;
    return result;
  }

  std::string programDir;
  if (!spec.ProgramDirectory.empty()) programDir = dos.HostPathOf(spec.ProgramDirectory);
  std::vector<std::string> env = ChildEnvironment(rows, programDir);
  if (bashEnv >= 0) UseBashEnv(env);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = 80;
  int master = -1, slave = -1;
  // The terminal is the child's from here on; the guard gives it back on every way out.
  struct RawGuard {
    Console& console;
    RawTerminal raw;
    bool have;
    explicit RawGuard(Console& c) : console(c) { have = c.BeginRaw(raw); }
    ~RawGuard() {
      if (have) console.EndRaw(raw);
    }
  } guard(console);
  RawTerminal& raw = guard.raw;
  const bool haveTerminal = guard.have;
  // The child's line discipline erases with the key the user's terminal sends for it.
  termios tio{};
  cfmakeraw(&tio);
  tio.c_iflag = ICRNL | IXON | IXANY | IMAXBEL | IUTF8;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_cflag = CREAD | CS8 | HUPCL;
  tio.c_lflag = ICANON | ISIG | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
  const cc_t defaults[][2] = {{VINTR, 3},     {VQUIT, 28},   {VERASE, 127}, {VKILL, 21},
                              {VEOF, 4},      {VSTART, 17},  {VSTOP, 19},   {VSUSP, 26},
                              {VREPRINT, 18}, {VWERASE, 23}, {VLNEXT, 22},  {VDISCARD, 15}};
  for (const auto& d : defaults) tio.c_cc[d[0]] = d[1];
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (haveTerminal && raw.Erase != 0) tio.c_cc[VERASE] = raw.Erase;
  if (openpty(&master, &slave, nullptr, &tio, &ws) != 0) {
    result.DosError = ErrInsufficientMemory;
    result.NoProcess = true;
    return result;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  int cwdPipe[2] = {-1, -1}, execPipe[2] = {-1, -1};
  if (pipe2(cwdPipe, O_CLOEXEC) != 0 || pipe2(execPipe, O_CLOEXEC) != 0) {
    for (int fd : {master, slave, cwdPipe[0], cwdPipe[1], execPipe[0], execPipe[1]})
      if (fd >= 0) close(fd);
    result.DosError = ErrInsufficientMemory;
    result.NoProcess = true;
    return result;
  }

  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
    if (trackDirectory) dup2(cwdPipe[1], kCwdFd);
    if (bashEnv >= 0) dup2(bashEnv, kBashEnvFd);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &sa, nullptr);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    execve(argv[0], argv.data(), envp.data());
    int err = errno;
    [[maybe_unused]] ssize_t n = write(execPipe[1], &err, sizeof err);
    _exit(127);
  }
  close(slave);
  close(cwdPipe[1]);
  close(execPipe[1]);
  if (pid < 0) {
    close(master);
    close(cwdPipe[0]);
    close(execPipe[0]);
    result.DosError = ErrInsufficientMemory;
    result.NoProcess = true;
    return result;
  }
  TerminalModes::SetChildGroup(pid);
  int execErr = 0;
  ssize_t got;
  do {
    got = read(execPipe[0], &execErr, sizeof execErr);
  } while (got < 0 && errno == EINTR);
  close(execPipe[0]);
  if (got == static_cast<ssize_t>(sizeof execErr)) {
    waitpid(pid, nullptr, 0);
    TerminalModes::SetChildGroup(0);
    close(master);
    close(cwdPipe[0]);
    result.DosError = DosErrorOf(execErr);
    return result;
  }

  SetNonBlocking(master);
  SetNonBlocking(cwdPipe[0]);
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

  // The emulator is made when the child first shows something: a command that writes
  // nothing costs no screen work at all.
  std::unique_ptr<Emulator> emulator;
  auto emu = [&]() -> Emulator& {
    if (!emulator) emulator = std::make_unique<Emulator>(video.Rows, video);
    return *emulator;
  };
  auto dirty = [&] { return emulator && emulator->Dirty(); };
  ForwardedModes modes;
  std::string toChild = raw.TypedAhead;
  std::string toTerminal;
  bool running = true, masterOpen = true;
  int status = 0;
  long nextFrame = NowMs();
  std::vector<char> buf(65536);
  int currentRows = rows;

  auto frame = [&] {
    emu().Copy();
    if (emu().TakeBells() > 0) console.Beep(Sound::Click);
    console.Present(video);
    ++result.Frames;
    nextFrame = NowMs() + FrameMs;
  };
  auto readOutput = [&](size_t limit) {
    size_t taken = 0;
    while (masterOpen && taken < limit) {
      ssize_t n = read(master, buf.data(), buf.size());
      if (n > 0) {
        emu().Feed(buf.data(), static_cast<size_t>(n));
        modes.Scan(buf.data(), static_cast<size_t>(n), toTerminal);
        taken += static_cast<size_t>(n);
        result.OutputBytes += n;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      masterOpen = false;  // EIO: no one holds the terminal any more
    }
    if (emulator) {
      toChild += emulator->Replies();
      emulator->Replies().clear();
    }
  };

  // A child that shows nothing at first still gets the DOS screen shown soon, so the
  // panels do not seem to hang while it works; one that ends at once costs no frame.
  const long firstShow = NowMs() + kFirstShowMs;
  while (running) {
    long now = NowMs();
    int timeout = pidfd >= 0 ? 250 : 20;
    if (dirty())
      timeout = static_cast<int>(std::clamp(nextFrame - now, 0L, static_cast<long>(timeout)));
    if (result.Frames == 0)
      timeout = static_cast<int>(std::clamp(firstShow - now, 0L, static_cast<long>(timeout)));
    pollfd fds[4];
    int count = 0;
    int masterAt = -1, inputAt = -1;
    if (masterOpen) {
      masterAt = count;
      fds[count++] = {master, static_cast<short>(POLLIN | (toChild.empty() ? 0 : POLLOUT)), 0};
    }
    if (haveTerminal && !raw.Closed && raw.InputFd >= 0) {
      inputAt = count;
      fds[count++] = {raw.InputFd, POLLIN, 0};
    }
    // These two only wake the loop: the size is read below, the end by waitpid.
    if (haveTerminal && raw.WakeFd >= 0) fds[count++] = {raw.WakeFd, POLLIN, 0};
    if (pidfd >= 0) fds[count++] = {pidfd, POLLIN, 0};
    int r = poll(fds, static_cast<nfds_t>(count), timeout);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && masterAt >= 0 && (fds[masterAt].revents & (POLLIN | POLLHUP | POLLERR)))
      readOutput(kReadSlice);
    if (r > 0 && inputAt >= 0 && (fds[inputAt].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(raw.InputFd, buf.data(), buf.size());
      if (n > 0) {
        toChild.append(buf.data(), static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        raw.Closed = true;  // the user's terminal went away: so does the child's
        kill(-pid, SIGHUP);
      }
    }
    if (haveTerminal && console.TakeResize()) {
      int want = console.Rows();
      if (want > 0) {
        want = std::clamp(want, 24, 50);
        if (spec.RowLimit > 0) want = std::min(want, spec.RowLimit);
        if (want != currentRows) {
          currentRows = want;
          emu().Resize(want);
          winsize nws{};
          nws.ws_row = static_cast<unsigned short>(want);
          nws.ws_col = 80;
          ioctl(master, TIOCSWINSZ, &nws);  // the child's foreground gets SIGWINCH
        }
      }
      frame();
    }
    if (!toChild.empty() && masterOpen && !WriteSome(master, toChild)) toChild.clear();
    if (!toTerminal.empty()) {
      console.WriteRaw(toTerminal);
      toTerminal.clear();
    }
    pid_t w = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (w == pid && WIFSTOPPED(status)) {
      // Nothing here could ever continue a stopped child: it goes on at once.
      kill(-pid, SIGCONT);
    } else if (w == pid || (w < 0 && errno == ECHILD)) {
      running = false;
    }
    if (dirty() && NowMs() >= nextFrame) {
      frame();
    } else if (result.Frames == 0 && running && NowMs() >= firstShow) {
      console.Present(video);
      ++result.Frames;
      nextFrame = NowMs() + FrameMs;
    }
  }

  // What the child wrote before it ended is all in the terminal's buffer by now.
  readOutput(~static_cast<size_t>(0) >> 1);
  if (!toTerminal.empty()) console.WriteRaw(toTerminal);
  toTerminal.clear();
  modes.AllOff(toTerminal);
  if (!toTerminal.empty()) console.WriteRaw(toTerminal);
  // A child that showed nothing leaves the screen to the caller's next frame.
  if (result.Frames > 0 || dirty()) frame();
  TerminalModes::SetChildGroup(0);
  if (pidfd >= 0) close(pidfd);
  close(master);

  if (WIFEXITED(status))
    result.ExitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.ExitStatus = 128 + WTERMSIG(status);
  result.Rows = currentRows;

  std::string cwd;
  for (;;) {
    ssize_t n = read(cwdPipe[0], buf.data(), buf.size());
    if (n > 0) {
      cwd.append(buf.data(), static_cast<size_t>(n));
      if (cwd.size() > 65536) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(cwdPipe[0]);
  if (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
  if (!cwd.empty() && cwd[0] == '/' && cwd.find('\n') == std::string::npos) {
    result.FinalDirectory = dos.DosPathOf(cwd);
    // A directory the command removed from under itself is no place outside the drives:
    // nothing to tell, the panel goes up to what is left of it.
    struct stat st;
    if (result.FinalDirectory.empty() && stat(cwd.c_str(), &st) == 0)
      result.UnmappedDirectory = DosText(cwd);
  }
  return result;
}

}  // namespace

}  // namespace pellmar::platform
