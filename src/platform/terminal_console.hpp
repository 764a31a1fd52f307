// The real console: the terminal on /dev/tty (or standard input and output when both are
// that terminal). Present draws through the renderer and writes each frame in one write;
// ReadKey waits with poll, feeds the key decoder and decides a lone Esc after a short
// timeout; the shift state comes from the kitty protocol's modifier events, from the
// Linux console's kernel state, or else from the last key read. A terminal smaller than
// 80 x 24 shows one line saying so and drops keys until it is large enough again, all but
// F10, which comes with a "Y" after it, so that the quit question is answered unseen.
// Every frame presented also becomes the exit print (ExitPrintOf), which the terminal
// modes write onto the normal screen on the way out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"
#include "platform/renderer.hpp"
#include "platform/terminal_modes.hpp"

namespace pellmar::platform {

// The colours a terminal of type term shows: none for the types that have none, none
// but black and white when the user turned colour off (NO_COLOR), else all of them.
ColorSupport ColorSupportOf(std::string_view term, bool noColor);

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;

  // False when there is no terminal to run on.
  bool Ok() const { return modes_ && modes_->Active(); }

  void Present(const VideoBuffer& video) override;
  bool ReadKey(KeyPress& key, int timeoutMs) override;
  uint8_t ShiftFlags() override;
  int Rows() override;
  bool TakeResize() override;
  bool Closed() override { return closed_; }
  void Beep(Sound sound) override;
  bool BeginRaw(RawTerminal& raw) override;
  void WriteRaw(std::string_view bytes) override;
  void EndRaw(const RawTerminal& raw) override;
  // From TERM and NO_COLOR.
  ColorSupport Colors() override;
  bool TooSmall() override { return TooSmallNow(); }

  // Off: nothing is printed on the normal screen on the way out (a full-screen tool that
  // gives the terminal back exactly as it found it).
  void SetExitPrint(bool on) { exitPrint_ = on; }

  const std::vector<Sound>& Sounds() const { return sounds_; }
  uint64_t BytesWritten() const { return renderer_.BytesWritten(); }

  static constexpr int kEscTimeoutMs = 50;
  // Where the terminal cannot report held keys, the modifiers of the last key count as
  // held for this long after it, so that the key bar shows them and then goes back.
  static constexpr int kLastShiftHoldMs = 1000;
  static constexpr const char* kTooSmallText =
      "Pellmar needs a terminal of at least 80 x 24 (F10 quits)";
  // The rows of the screen that hold text, from the first to the last such row, trailing
  // blanks cut, each as UTF-8 ending in CR LF; empty for a blank screen.
  static std::string ExitPrintOf(const VideoBuffer& video);

 private:
  void WriteAll(const std::string& bytes);
  void ReadSize();
  void OnWinch();
  void ShowTooSmall();
  // An unknown size (0) is not too small: some terminals never report one.
  bool TooSmallNow() const { return termRows_ > 0 && (termRows_ < 24 || termColumns_ < 80); }
  // Decodes what is buffered; true with a key for the caller.
  bool TakeDecoded(KeyPress& key, bool escTimedOut);
  void HandleReply(const TerminalReply& reply);
  long NowMs() const;
  bool LastKeyShiftHeld(long now) const;

  int in_ = -1, out_ = -1;
  bool ownFd_ = false;
  std::unique_ptr<TerminalModes> modes_;
  Renderer renderer_;
  DecoderOptions decoder_;
  std::string pending_;
  long lastByteMs_ = 0;
  VideoBuffer last_;
  bool havePresented_ = false;
  int termRows_ = 0, termColumns_ = 0;
  bool resized_ = false;
  bool closed_ = false;
  bool linuxConsole_ = false;
  bool tooSmallShown_ = false;
  bool kittyAnswered_ = false, probeDone_ = false;
  bool bell_ = true;
  bool exitPrint_ = true;
  HeldModifiers held_;
  uint8_t lastShift_ = 0;
  long lastShiftMs_ = 0;
  std::vector<Sound> sounds_;
};

}  // namespace pellmar::platform
