// Terminal bytes to DOS keys. DecodeKey is a pure, incremental function: it looks at the
// bytes read so far and says what the first of them form (a key, a modifier key going up
// or down, a reply of the terminal to one of our queries, bytes to skip) or that more
// bytes are needed. The caller owns the clock: once the Esc timeout has run out it calls
// again with escTimedOut set, and a lone Esc (or an unfinished sequence) is decided then.
//
// Understood: xterm, VT220, rxvt, tmux and Linux-console sequences with the xterm
// modifier parameter (1 + Shift 1, Alt 2, Ctrl 4), ESC-prefixed and 8-bit meta Alt,
// modifyOtherKeys (CSI 27;m;k~ and CSI k;m u) and kitty keyboard protocol events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.hpp"

namespace pellmar::platform {

// How the numbered function-key sequences CSI 23~ .. CSI 34~ are read: rxvt sends them
// for Shift+F1 .. Shift+F10 (23 and 24 double as F11 and F12), the Linux console for
// Shift+F1 .. Shift+F8 from 25 on; xterm never sends 25 and up, so it reads them as
// the Linux console does.
enum class KeyFlavor : uint8_t { Xterm, Rxvt, Linux };

struct DecoderOptions {
  uint8_t Erase = 0x7F;  // the terminal's erase character (VERASE): what Backspace sends
  bool Utf8 = true;      // bytes from 0x80 form UTF-8 characters; otherwise 8-bit meta
  KeyFlavor Flavor = KeyFlavor::Xterm;
};

enum class ReplyKind : uint8_t {
  KittyFlags,        // CSI ? flags u: Value = flags
  DeviceAttributes,  // CSI ? ... c (DA1)
  CursorPosition,    // CSI row ; column R: Value = row, Value2 = column
  ModeReport,        // CSI ? mode ; setting $ y (DECRPM): Value = mode, Value2 = setting
  Other,             // any other reply (DA2, ...)
};

struct TerminalReply {
  ReplyKind Kind = ReplyKind::Other;
  int Value = 0;
  int Value2 = 0;
};

// The modifier keys that the kitty protocol reports on their own.
enum class ModifierKey : uint8_t { LeftShift, LeftCtrl, LeftAlt, RightShift, RightCtrl, RightAlt };

struct ModifierEvent {
  ModifierKey Key = ModifierKey::LeftShift;
  bool Down = false;
  uint8_t Locks = 0;  // ShiftCapsLock / ShiftNumLock as the event reports them
};

enum class DecodeKind : uint8_t {
  Key,       // Key holds the key
  Modifier,  // Modifier holds a modifier key going down or up (not a key)
  Reply,     // Reply holds a terminal reply (not a key)
  Skip,      // bytes that give nothing: unknown or broken sequences, key releases
  NeedMore,  // the bytes begin something unfinished; Length is 0
};

struct Decoded {
  DecodeKind Kind = DecodeKind::NeedMore;
  size_t Length = 0;  // bytes used, at least 1 for every kind but NeedMore
  KeyPress Key;
  ModifierEvent Modifier;
  TerminalReply Reply;
};

Decoded DecodeKey(std::string_view bytes, bool escTimedOut, const DecoderOptions& options);

// The modifier keys held, followed from the kitty protocol's modifier-key events.
struct HeldModifiers {
  uint8_t Keys = 0;   // one bit per ModifierKey
  uint8_t Locks = 0;  // ShiftCapsLock / ShiftNumLock
  void Apply(const ModifierEvent& event);
  // A key event carries the modifiers that were down with it: a key still marked held
  // but missing there was released unseen (focus lost), so it is dropped.
  void Reconcile(uint8_t keyShift);
  // The BIOS keyboard flags (ShiftLeft, ShiftRight, ShiftCtrl, ShiftAlt, locks).
  uint8_t Flags() const;
};

}  // namespace pellmar::platform
