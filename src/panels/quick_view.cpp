#include "panels/quick_view.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

void DrawQuickView(Session&) {}

}  // namespace pellmar::panels
