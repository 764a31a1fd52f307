// Fuzz target for the DOS layer's parsers of outside data: the DOSATTRIB extended
// attribute, the drive map text, and host names turned into DOS names. Any input must
// parse without a crash, and every DOS name formed must be a valid short name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_drives.hpp"
#include "platform/dos_xattr.hpp"
#include "platform/names.hpp"

using namespace pellmar::platform;

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t attrib;
  ParseDosAttrib(data, size, attrib);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<DriveMapEntry> drives;
  std::string problems;
  ParseDriveMap(text, drives, problems);
  Check(!drives.empty());
  for (const auto& d : drives) {
    Check(d.Letter >= 'A' && d.Letter <= 'Z');
    Check(!d.HostDir.empty() && d.HostDir[0] == '/');
    Check(d.Label.size() <= 11);
  }
  std::string plain = PlainShortName(text);
  Check(plain.empty() || IsValidShortName(plain));
  AliasStem stem = MakeAliasStem(text);
  for (uint32_t n : {1u, 9u, 10u, 123456u, 9999999u}) {
    std::string alias = FormatAlias(stem, n);
    Check(!alias.empty() && alias.size() <= 12);
    Check(IsValidShortName(alias));
  }
  Check(FormatAlias(stem, 10000000u).empty());
  return 0;
}
