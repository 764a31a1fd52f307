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
// A disk figure in bytes as KB (with "," below 1441 KB) or MB (with ",").
std::string DiskText(int64_t bytes);
// The drive's figures of the status panel as marked text (numbers between switch bytes
// 1), from the column after "C: " to the frame: "  640 KB total    512 KB avail", or,
// when the numbers pass their 5-column fields, "257,024 MB total 78,041 MB avail".
std::string DiskLine(int64_t totalBytes, int64_t freeBytes);

void DrawStatusPanel(Session& s);

}  // namespace pellmar::panels
