// Mode switches of the panels: full/brief (Width) and attribute/time (Data) belong to one
// panel; viewer, status and browse are global and concern the other panel; the ghost
// attribute chooses whether hidden or read-only entries are shown in the ghost colour.
// Commands that need the other panel switched on, or another mode left first, stuff the
// keys that do so and repeat themselves; reloads go through the main loop's flags.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

void ToggleWidth(Session& s, int n);  // Ctrl+W
void ToggleData(Session& s, int n);   // Ctrl+D
void ToggleViewer(Session& s);        // Ctrl+V
void ToggleStatus(Session& s);        // Ctrl+L
void ToggleBrowse(Session& s);        // Ctrl+B
void ToggleGhost(Session& s);         // Ctrl+G
// Browse mode: the other panel lists the directory under the active panel's cursor.
void UpdateBrowsePartner(Session& s);

}  // namespace pellmar::panels
