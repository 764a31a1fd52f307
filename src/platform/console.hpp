// The console seam: where the video buffer is shown and keys come from.
//
// The real console (terminal_console.hpp) drives a terminal: raw mode, renderer, key
// decoder, modifier tracking. The scripted console (scripted_console.hpp) serves screen
// tests: it presents nothing and hands out a prepared list of keys. The program above
// the platform layer sees only this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.hpp"

namespace pellmar::platform {

// BIOS keyboard flag bits (0040:0017), as ShiftFlags reports them.
enum : uint8_t {
  ShiftRight = 0x01,
  ShiftLeft = 0x02,
  ShiftCtrl = 0x04,
  ShiftAlt = 0x08,
  ShiftScrollLock = 0x10,
  ShiftNumLock = 0x20,
  ShiftCapsLock = 0x40,
};

// One key as the program sees it: the one-byte KeyCode and the shift flags that were
// held when it was pressed (Shift+Enter is code 13 with a Shift bit).
struct KeyPress {
  uint8_t Code = 0;
  uint8_t Shift = 0;
  // The code is a typed character even though it is 128 or more (a code page 437
  // character typed as UTF-8), not the code of an extended key.
  bool Char = false;
};

enum class Sound : uint8_t { Chime, ErrorBuzz, Click };

// The terminal while a child program has it (child_process.hpp): the runner reads the
// user's bytes itself and hands them on undecoded.
struct RawTerminal {
  int InputFd = -1;        // readable when the user typed something
  int WakeFd = -1;         // readable after a size change (then TakeResize and Rows)
  std::string TypedAhead;  // bytes the console had read but not yet decoded
  uint8_t Erase = 0;       // the byte the terminal sends for Backspace (0: unknown)
  bool Closed = false;     // set by the runner when the terminal went away
};
// What the console can show: colours, colours the user turned off, or none at all.
enum class ColorSupport : uint8_t { Color, BlackAndWhite, Monochrome };

class Console {
 public:
  virtual ~Console() = default;
  // Shows the video buffer (only what changed since the last call).
  virtual void Present(const VideoBuffer& video) = 0;
  // Waits at most timeoutMs (0 = just look) for a key. False when none came.
  virtual bool ReadKey(KeyPress& key, int timeoutMs) = 0;
  // The modifier keys held now (or, where the terminal cannot say, with the last key).
  virtual uint8_t ShiftFlags() = 0;
  // Screen rows the console offers now (at most 50); 0 when unknown.
  virtual int Rows() = 0;
  // True once after the console's size changed.
  virtual bool TakeResize() = 0;
  // True when no key will ever come again (hang-up, end of a key script).
  virtual bool Closed() = 0;
  virtual void Beep(Sound sound) = 0;
  // Hands the terminal to a child program: the key protocols the console switched on are
  // off until EndRaw, so keys arrive as a plain terminal sends them. False when there is
  // no terminal to hand over (screen tests).
  virtual bool BeginRaw(RawTerminal&) { return false; }
  // Bytes straight to the terminal while a child has it (modes the child asked for).
  virtual void WriteRaw(std::string_view) {}
  virtual void EndRaw(const RawTerminal&) {}
  virtual ColorSupport Colors() { return ColorSupport::Color; }
  // True while the terminal is too small to show the screen: nothing the program asks
  // can be seen, so F10 on the command line quits without the question.
  virtual bool TooSmall() { return false; }
  // Drops the keys typed ahead (FlushKeys).
  virtual void FlushInput() {
    KeyPress k;
    while (ReadKey(k, 0)) {
    }
  }
};

}  // namespace pellmar::platform
