// Fuzz target for the key decoder: any bytes, decoded the way the console does it, must
// make progress, stay within the input and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.hpp"

using namespace pellmar::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DecoderOptions opt;
  opt.Erase = (data[0] & 1) ? 0x08 : 0x7F;
  opt.Utf8 = (data[0] & 2) == 0;
  opt.Flavor = static_cast<KeyFlavor>((data[0] >> 2) % 3);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  HeldModifiers held;
  while (!bytes.empty()) {
    Decoded d = DecodeKey(bytes, false, opt);
    if (d.Kind == DecodeKind::NeedMore) d = DecodeKey(bytes, true, opt);
    if (d.Kind == DecodeKind::NeedMore || d.Length == 0 || d.Length > bytes.size()) std::abort();
    if (d.Kind == DecodeKind::Modifier) held.Apply(d.Modifier);
    if (d.Kind == DecodeKind::Key) held.Reconcile(d.Key.Shift);
    bytes.remove_prefix(d.Length);
  }
  return 0;
}
