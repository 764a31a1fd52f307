// Terminal bytes to DOS keys.
#include "platform/key_decoder.hpp"

namespace pellmar::platform {

Decoded DecodeKey(std::string_view bytes, bool, const DecoderOptions&) {
  Decoded d;
  if (bytes.empty()) return d;
  d.Kind = DecodeKind::Key;
  d.Length = 1;
  d.Key.Code = static_cast<uint8_t>(bytes[0]);
  return d;
}

void HeldModifiers::Apply(const ModifierEvent&) {}
void HeldModifiers::Reconcile(uint8_t) {}
uint8_t HeldModifiers::Flags() const { return 0; }

}  // namespace pellmar::platform
