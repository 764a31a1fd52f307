#include "panels/status_panel.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

std::string MemoryText(int64_t) { return {}; }
std::string DiskText(int64_t) { return {}; }
void DrawStatusPanel(Session&) {}

}  // namespace pellmar::panels
