// The real console on the terminal.
#include "platform/terminal_console.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.hpp"
#include "platform/host.hpp"

namespace pellmar::platform {

namespace {

// Joins the program's video buffer, keyboard input and bell to a live terminal. The constructor
// picks the descriptors, takes the terminal over and sets up decoder and renderer from the
// environment. Input gathers in pending_, which ReadKey fills and TakeDecoded empties into keys,
// modifier changes and terminal replies. A size change arrives as a flag from the signal handler,
// and whichever method next calls TakeWinch runs OnWinch. Once closed_ is set it stays set, and
// reading and drawing stop.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The character set of the locale: UTF-8 unless a locale variable names another one.
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string v = Lower(Env(name));
    // The first variable that is set and not empty decides alone, so LC_ALL=de_DE.ISO-8859-1 gives
    // false even with a UTF-8 LANG.
    if (v.empty()) continue;
    if (v == "c" || v == "posix") return true;  // the terminal decides; nearly all send UTF-8
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return true;
}

// The kernel's shift state of the Linux console as BIOS keyboard flags; false elsewhere.
bool LinuxShiftState(int fd, uint8_t& flags) {
  char arg = 6;  // TIOCLINUX subcode 6: shift state
  // The same byte carries the subcode in and the shift state out.
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;
  auto state = static_cast<unsigned char>(arg);
  flags = 0;
  if (state & (1u << KG_SHIFTL)) flags |= ShiftLeft;
  if (state & (1u << KG_SHIFTR)) flags |= ShiftRight;
  // The kernel may report a shift without its side; it then counts as the left one, so that it is
  // not lost.
  if ((state & (1u << KG_SHIFT)) && !(flags & (ShiftLeft | ShiftRight))) flags |= ShiftLeft;
  if (state & ((1u << KG_CTRL) | (1u << KG_CTRLL) | (1u << KG_CTRLR))) flags |= ShiftCtrl;
  if (state & ((1u << KG_ALT) | (1u << KG_ALTGR))) flags |= ShiftAlt;
  char leds = 0;
  if (ioctl(fd, KDGKBLED, &leds) == 0) {
    if (leds & LED_SCR) flags |= ShiftScrollLock;
    if (leds & LED_NUM) flags |= ShiftNumLock;
    if (leds & LED_CAP) flags |= ShiftCapsLock;
  }
  return true;
}

constexpr int kShiftPollMs = 50;
constexpr uint8_t kF10 = 196;  // the DOS key code of F10
constexpr uint8_t kHeldKeys = ShiftLeft | ShiftRight | ShiftCtrl | ShiftAlt;

}  // namespace

TerminalConsole::TerminalConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    in_ = STDIN_FILENO;
    out_ = STDOUT_FILENO;
  } else {
    in_ = out_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownFd_ = in_ >= 0;
  }
  bell_ = Env("PELLMAR_BELL") != "0";
  if (in_ < 0) {
    closed_ = true;
    return;
  }
  modes_ = std::make_unique<TerminalModes>(out_);
  if (!modes_->Active()) {
    closed_ = true;
    return;
  }
  decoder_.Erase = modes_->EraseChar();
  decoder_.Utf8 = LocaleIsUtf8();
  std::string term = Lower(Env("TERM"));
  // A prefix test, so that rxvt-unicode and its variants match too.
  if (term.rfind("rxvt", 0) == 0)
    decoder_.Flavor = KeyFlavor::Rxvt;
  else if (term == "linux")
    decoder_.Flavor = KeyFlavor::Linux;
  renderer_.SetMonochrome(term == "dumb" || term == "vt100" || term == "vt220");
  renderer_.SetGreys(!Env("NO_COLOR").empty());  // the black-and-white mode
  uint8_t flags;
  // The kernel's answer, not TERM, decides whether the shift state can be polled: with TERM=linux
  // on another kind of terminal the ioctl fails, and only the cursor handling is switched on.
  linuxConsole_ = LinuxShiftState(in_, flags);
  if (linuxConsole_ || term == "linux") {
    renderer_.SetLinuxCursor(true);
    modes_->RestoreLinuxCursor();
  }
  ReadSize();
}

TerminalConsole::~TerminalConsole() {
  // The restore bytes are written to the descriptor, so the modes must go before it is closed.
  modes_.reset();
  if (ownFd_) close(in_);
}

long TerminalConsole::NowMs() const {
  timespec ts{};
  // The monotonic clock keeps the key timeouts right when the system time is set.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TerminalConsole::WriteAll(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0 && !closed_) {
    ssize_t n = write(out_, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A full output queue is waited for in steps of 100 ms, and the unwritten rest is tried again.
    if (n < 0 && errno == EAGAIN) {
      pollfd pfd{out_, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    if (n <= 0) {
      closed_ = true;  // the terminal is gone
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void TerminalConsole::ReadSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    termRows_ = ws.ws_row;
    termColumns_ = ws.ws_col;
  } else {
    termRows_ = termColumns_ = 0;
  }
}

void TerminalConsole::ShowTooSmall() {
  // The notice is drawn once per size change; OnWinch clears the flag.
  if (tooSmallShown_) return;
  std::string text = kTooSmallText;
  if (termColumns_ > 0 && text.size() > static_cast<size_t>(termColumns_))
    text.resize(static_cast<size_t>(termColumns_));
  WriteAll("\x1b[?2026h\x1b[0m\x1b[H\x1b[2J" + text + "\x1b[?2026l");
  tooSmallShown_ = true;
  renderer_.Invalidate();
}

void TerminalConsole::OnWinch() {
  // The wake pipe is emptied before the size is read: a signal that comes in between writes a new
  // byte, so the later size is not missed. Left full, the pipe would make each poll in ReadKey
  // return at once.
  modes_->DrainWake();
  ReadSize();
  resized_ = true;
  tooSmallShown_ = false;
  renderer_.Invalidate();
  if (TooSmallNow()) {
    ShowTooSmall();
  } else if (havePresented_) {
    std::string out;
    renderer_.Render(last_, out);
    WriteAll(out);
  }
}

// Blank rows are only counted until text follows, so those at the top and bottom drop out. Rows
// blank, A, blank, B, blank give A, an empty line and B.
std::string TerminalConsole::ExitPrintOf(const VideoBuffer& video) {
  std::string out;
  size_t pendingBlank = 0;  // blank rows held back until a row with text follows
  bool started = false;
  for (int r = 1; r <= video.Rows; ++r) {
    int last = 0;
    for (int c = 1; c <= video.Columns; ++c) {
      char32_t g = Cp437Glyph(video.At(r, c).Ch);
      if (g != U' ') last = c;
    }
    if (last == 0) {
      if (started) ++pendingBlank;
      continue;
    }
    for (; pendingBlank > 0; --pendingBlank) out += "\r\n";
    started = true;
    for (int c = 1; c <= last; ++c) AppendUtf8(out, Cp437Glyph(video.At(r, c).Ch));
    out += "\r\n";
  }
  return out;
}

void TerminalConsole::Present(const VideoBuffer& video) {
  // Compared before last_ is overwritten, so that an unchanged frame does not build the exit print
  // again.
  bool changed = !havePresented_ || video.Rows != last_.Rows || video.Cells != last_.Cells;
  last_ = video;
  havePresented_ = true;
  if (!Ok() || closed_) return;
  if (changed && exitPrint_) modes_->SetExitText(ExitPrintOf(video));
  // last_ already holds this frame, so a redraw after a resize shows it and not the one before.
  if (TerminalModes::TakeWinch()) OnWinch();
  if (TooSmallNow()) {
    ShowTooSmall();
    return;
  }
  std::string out;
  renderer_.Render(video, out);
  if (!out.empty()) WriteAll(out);
}

void TerminalConsole::HandleReply(const TerminalReply& reply) {
  // Only the first device attributes reply ends the probe; later replies change nothing.
  if (probeDone_) return;
  if (reply.Kind == ReplyKind::KittyFlags) {
    kittyAnswered_ = true;
  } else if (reply.Kind == ReplyKind::DeviceAttributes) {
    // The device attributes come after the answer to the kitty query, if there is one.
    probeDone_ = true;
    if (kittyAnswered_) modes_->PushKitty();
  }
}

bool TerminalConsole::TakeDecoded(KeyPress& key, bool escTimedOut) {
  while (!pending_.empty()) {
    Decoded d = DecodeKey(pending_, escTimedOut, decoder_);
    // An unfinished sequence stays in pending_ until more bytes come or the Esc timeout has
    // passed.
    if (d.Kind == DecodeKind::NeedMore) return false;
    pending_.erase(0, std::min(d.Length, pending_.size()));
    switch (d.Kind) {
      case DecodeKind::Key:
        if (modes_->KittyOn()) held_.Reconcile(d.Key.Shift);
        lastShift_ = d.Key.Shift;
        lastShiftMs_ = NowMs();
        // Nothing can be seen: keys are dropped, but F10 still quits.
        if (TooSmallNow() && !(d.Key.Code == kF10 && (d.Key.Shift & kHeldKeys) == 0)) break;
        key = d.Key;
        return true;
      case DecodeKind::Modifier:
        held_.Apply(d.Modifier);
        break;
      case DecodeKind::Reply:
        HandleReply(d.Reply);
        break;
      default:
        break;
    }
  }
  return false;
}

// Each round decodes what is buffered, then polls until the nearest of several due times. False
// can come before the timeout, and does not by itself mean that the terminal is gone.
bool TerminalConsole::ReadKey(KeyPress& key, int timeoutMs) {
  if (!Ok() || closed_) return false;
  const long deadline = NowMs() + std::max(timeoutMs, 0);
  const uint8_t shiftAtStart = ShiftFlags();
  const bool resizedAtStart = resized_;
  bool polledAtDeadline = false;
  for (;;) {
    bool escDue = !pending_.empty() && NowMs() - lastByteMs_ >= kEscTimeoutMs;
    if (TakeDecoded(key, escDue)) return true;
    if (closed_) return false;
    // Held modifiers changed, or the size: let the caller redraw before waiting on.
    if (ShiftFlags() != shiftAtStart || (resized_ && !resizedAtStart)) return false;
    long now = NowMs();
    long wait = deadline - now;
    if (wait <= 0) {
      // The input is polled once more at the deadline, so a timeout of 0 still picks up bytes that
      // are ready.
      if (polledAtDeadline) return false;
      polledAtDeadline = true;
      wait = 0;
    }
    // With an Esc read at 1000 and the time now 1020, the wait is at most 30 ms; at 1050 the Esc
    // counts as a key of its own.
    if (!pending_.empty()) wait = std::min(wait, std::max(0L, lastByteMs_ + kEscTimeoutMs - now));
    // Pressing a modifier alone sends no bytes on the Linux console, so poll has to end regularly
    // for the state to be compared.
    if (linuxConsole_) wait = std::min(wait, static_cast<long>(kShiftPollMs));
    // Wakes when the last key's modifiers lapse, so that the check above sees the change and
    // returns to the caller.
    if (LastKeyShiftHeld(now))
      wait = std::min(wait, std::max(0L, lastShiftMs_ + kLastShiftHoldMs - now));
    pollfd fds[2] = {{in_, POLLIN, 0}, {modes_->WakeFd(), POLLIN, 0}};
    int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(wait));
    // EINTR is no failure: the signal may have been a size change, which is taken just below.
    if (r < 0 && errno != EINTR) {
      closed_ = true;
      return false;
    }
    if (TerminalModes::TakeWinch()) OnWinch();
    if (r <= 0) continue;
    // Input is tested before the hang-up, so bytes that arrive together with it are still read.
    if (fds[0].revents & POLLIN) {
      char buf[4096];
      ssize_t n = read(in_, buf, sizeof buf);
      if (n > 0) {
        pending_.append(buf, static_cast<size_t>(n));
        lastByteMs_ = NowMs();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        closed_ = true;  // end of input, or the terminal hung up (EIO)
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      closed_ = true;
    }
  }
}

uint8_t TerminalConsole::ShiftFlags() {
  if (linuxConsole_) {
    uint8_t flags;
    if (LinuxShiftState(in_, flags)) return flags;
  }
  if (modes_ && modes_->KittyOn()) return held_.Flags();
  if (!LastKeyShiftHeld(NowMs())) return 0;
  // Ctrl and Alt together only count when the terminal reports held keys: a key typed
  // with both must not start the screen saver.
  uint8_t flags = lastShift_;
  if ((flags & ShiftCtrl) && (flags & ShiftAlt)) flags &= static_cast<uint8_t>(~ShiftCtrl);
  return flags;
}

bool TerminalConsole::LastKeyShiftHeld(long now) const {
  return lastShift_ != 0 && now - lastShiftMs_ < kLastShiftHoldMs;
}

// 0 means the size is unknown. Otherwise the result stays within 24 to 50: a terminal of 60 rows
// gives 50, one of 20 gives 24.
int TerminalConsole::Rows() {
  if (TerminalModes::TakeWinch()) OnWinch();
  if (termRows_ <= 0) return 0;
  return std::clamp(termRows_, 24, 50);
}

bool TerminalConsole::TakeResize() {
  if (Ok() && TerminalModes::TakeWinch()) OnWinch();
  // Reading clears the flag, so size changes since the last call are reported once, together.
  bool r = resized_;
  resized_ = false;
  return r;
}

void TerminalConsole::Beep(Sound sound) {
  // The sound is recorded even when the bell is off or the terminal is gone.
  sounds_.push_back(sound);
  if (bell_ && Ok() && !closed_) WriteAll("\a");
}

ColorSupport ColorSupportOf(std::string_view term, bool noColor) {
  // The terminal type is tested first, so NO_COLOR makes no difference on these.
  if (term == "dumb" || term == "vt100" || term == "vt220") return ColorSupport::Monochrome;
  return noColor ? ColorSupport::BlackAndWhite : ColorSupport::Color;
}

ColorSupport TerminalConsole::Colors() {
  return ColorSupportOf(GetEnv("TERM"), !GetEnv("NO_COLOR").empty());
}

bool TerminalConsole::BeginRaw(RawTerminal& raw) {
  if (!Ok() || closed_) return false;
  modes_->SuspendKeyModes();
  raw.InputFd = in_;
  raw.WakeFd = modes_->WakeFd();
  // Bytes read but not yet decoded go along, so that keys typed ahead are not lost; from here on
  // raw.InputFd is read by the caller.
  raw.TypedAhead = std::move(pending_);
  raw.Erase = modes_->EraseChar();
  pending_.clear();
  raw.Closed = false;
  return true;
}

void TerminalConsole::WriteRaw(std::string_view bytes) {
  if (Ok() && !closed_) WriteAll(std::string(bytes));
}

void TerminalConsole::EndRaw(const RawTerminal& raw) {
  // A terminal lost during the raw stretch is lost for the console too. EndRaw must follow each
  // successful BeginRaw, or the key modes stay suspended.
  if (raw.Closed) closed_ = true;
  if (Ok()) modes_->ResumeKeyModes();
}

}  // namespace pellmar::platform
