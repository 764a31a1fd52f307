// Reading a directory into a panel: name keys, pseudo entries, the scan itself, the list
// of drives, and LoadPanel, which decides the directory, scans, sorts and places the
// cursor. Panels are numbered 1 (left) and 2 (right).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panels/panel_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// The 13-character name key of a class character followed by a DOS name.
std::string MakeKey(std::string_view classAndName);
// The extension part of an entry's key, trimmed ("" when it has none).
std::string KeyExtension(const FileEntry& e);

// Entry i (1 to Count) of the panel's list.
FileEntry& EntryAt(PanelState& p, int i);
const FileEntry& EntryAt(const PanelState& p, int i);
// The entry under the cursor, computed from the window.
int CurrentIndex(const PanelState& p);

// Roles of a panel in the session.
bool IsActivePanel(const Session& s, int n);
// True for the other panel while the status or viewer mode owns it (no list is read).
bool OwnedByOtherMode(const Session& s, int n);

// Appends the matching directory entries to panel n's list (attrSet: DOS search mask).
void ScanDirectory(Session& s, int n, std::string_view mask, uint8_t attrSet);
// Appends one pseudo entry (ParentTime for "..", PlaceholderTime for the placeholder).
void AddPseudoEntry(PanelState& p, uint32_t time, std::string_view key);
// Rebuilds ExistingDrives and HardDrives.
void ListDrives(Session& s);
// The loading stage of the panel routine for panel n: ChoosePanelDirectory, then
// ReloadPanel. Steered by s.loop.FirstLoad, s.loop.StartFirstLoad, s.panels.Reload and
// s.panels.DriveChange (cleared once used).
void LoadPanel(Session& s, int n);
// Decides panel n's Path and sets ScanMask := Path + "*.*".
void ChoosePanelDirectory(Session& s, int n);
// Reads the list from ScanMask, sorts it and places the cursor, without deciding the
// directory again: for the reloads of Enter on a directory, Ctrl+\, the tree and F9,
// which set ScanMask themselves (with FirstLoad, Path becomes ScanMask's directory).
void ReloadPanel(Session& s, int n);

// The panel's directory, fully expanded and ending in a backslash (a bare "C:" Path
// stands for the current directory of C:).
std::string PanelDirectory(const Session& s, const PanelState& p);

// Tagged entries of the list and the sum of their sizes.
int TaggedCount(const PanelState& p);
double TaggedBytes(const PanelState& p);

}  // namespace pellmar::panels
