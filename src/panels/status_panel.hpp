// The status panel: the other panel's report of memory, swap and disk figures and the
// drive and local description files.
#pragma once

#include <cstdint>
#include <string>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// A memory figure in KB as "  640 KB " (above 9999 KB in MB).
std::string MemoryText(int64_t kb);
// A disk figure in bytes as KB (with "," below 1441 KB) or MB.
std::string DiskText(int64_t bytes);

void DrawStatusPanel(Session& s);

}  // namespace pellmar::panels
