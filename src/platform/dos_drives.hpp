// The drive map: parsing the PELLMAR_DRIVES text into drive letters, host directories
// and volume labels.
//
// Form: entries separated by ";", each a letter, a colon and an absolute host directory,
// optionally followed by "=" and a volume label ("C:/srv/dos;D:/home/me=HOME"). A text
// that holds no entry at all maps C: to the host root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"

namespace pellmar::platform {

// Fills drives (sorted by letter) from text. Entries that cannot be used (no letter, a
// relative directory, a letter given twice) are skipped and described in problems, one
// per line. Host directories are made canonical when they exist.
void ParseDriveMap(std::string_view text, std::vector<DriveMapEntry>& drives,
                   std::string& problems);

// A volume label as DOS keeps it: CP437, upper case, characters DOS refuses dropped,
// at most 11 characters.
std::string NormalizeLabel(std::string_view label);

// Lexically normalized absolute host path: "." and empty components dropped, ".."
// applied, no trailing slash (except for "/").
std::string NormalizeHostPath(std::string_view path);

// True when path is dir itself or lies below it; rest receives the part below
// (without a leading slash).
bool HostPathWithin(std::string_view path, std::string_view dir, std::string_view& rest);

}  // namespace pellmar::platform
