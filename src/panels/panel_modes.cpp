#include "panels/panel_modes.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

void ToggleWidth(Session&, int) {}
void ToggleData(Session&, int) {}
void ToggleViewer(Session&) {}
void ToggleStatus(Session&) {}
void ToggleBrowse(Session&) {}
void ToggleGhost(Session&) {}
void UpdateBrowsePartner(Session&) {}

}  // namespace pellmar::panels
