// Terminal set-up and restore as one symmetric pair, held by a scope guard and also run
// from signal handlers and at exit. Set-up: the alternate screen, raw mode (Ctrl+C,
// Ctrl+Z, Ctrl+\, Ctrl+S and Ctrl+Q are keys), metaSendsEscape, modifyOtherKeys level 2,
// and the query for the kitty keyboard protocol; the protocol itself is pushed once the
// terminal has answered. Restore: every mode switched back, keyboard protocol popped,
// cursor shown with its default shape, colours reset, the normal screen back; then the
// exit print (the text set with SetExitText: what the DOS screen held) and the saved
// termios. The restore bytes are prepared in advance so that a signal handler only calls
// write and tcsetattr.
//
// SIGWINCH (and the return from a stop) is reported through TakeWinch and a wake-up
// descriptor that becomes readable, so that a wait with poll sees it. SIGTERM, SIGHUP,
// SIGINT and SIGQUIT restore the terminal, print the exit text and then take their
// default action; the fatal signals restore without the print. SIGTSTP restores without
// the print, stops, and sets everything up again on continue, or at once when the kernel
// did not stop the program (an orphaned process group).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::platform {

class TerminalModes {
 public:
  // Takes over the terminal on fd (reads and writes); Active() is false when fd is not a
  // terminal, and then nothing was changed.
  explicit TerminalModes(int fd);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  bool Active() const { return active_; }
  // Switches the kitty keyboard protocol on (once the terminal has answered the query).
  void PushKitty();
  bool KittyOn() const { return kitty_; }
  // The restore also sets the Linux console's cursor size back (CSI ?0c).
  void RestoreLinuxCursor();
  // The terminal's erase character (VERASE) as it was before raw mode.
  uint8_t EraseChar() const;
  // While a child program has the terminal: the key protocols off (kitty popped,
  // modifyOtherKeys back to the default), and on again afterwards.
  void SuspendKeyModes();
  void ResumeKeyModes();
  // The process group of a child program running now (0: none). A signal that ends the
  // program hangs it up first, and the restore also switches off the terminal modes a
  // child may have asked for (cursor keys, keypad, mouse, bracketed paste).
  static void SetChildGroup(int pgid);
  static std::string ChildModesOff();
  // Gives the terminal back now, with the exit print; later calls do nothing.
  void Restore();
  // The text printed on the normal screen on the way out (lines ending in CR LF), cut to
  // kExitTextMax bytes. Safe against a signal arriving meanwhile.
  void SetExitText(std::string_view text);
  static constexpr size_t kExitTextMax = 50 * (80 * 3 + 2);

  // Readable after a window-size change or a continue; Drain empties it.
  int WakeFd() const;
  void DrainWake() const;
  // True once after the window size changed (or the program was continued after a stop).
  static bool TakeWinch();

  // The bytes of the two halves, for tests and for the restore path.
  static std::string SetupBytes();
  static std::string RestoreBytes(bool kitty, bool linuxCursor = false);
  // The kitty protocol flags pushed: disambiguate, event types, alternate keys, all keys
  // as escape codes, associated text.
  static constexpr int kKittyFlags = 31;

 private:
  bool active_ = false;
  bool kitty_ = false;
};

}  // namespace pellmar::platform
