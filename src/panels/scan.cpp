#include "panels/scan.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

std::string MakeKey(std::string_view) { return std::string(13, ' '); }
std::string PlainName(const FileEntry&) { return {}; }
std::string KeyExtension(const FileEntry&) { return {}; }
FileEntry& EntryAt(PanelState& p, int i) { return p.Entries[static_cast<size_t>(i - 1)]; }
const FileEntry& EntryAt(const PanelState& p, int i) { return p.Entries[static_cast<size_t>(i - 1)]; }
int CurrentIndex(const PanelState& p) { return p.Top + p.Row + (p.Column - 1) * p.RowsPerColumn - 1; }
bool IsActivePanel(const Session& s, int n) { return s.prog.ActivePanel == n; }
bool OwnedByOtherMode(const Session&, int) { return false; }
void ScanDirectory(Session&, int, std::string_view, uint8_t) {}
void AddPseudoEntry(PanelState&, uint32_t, std::string_view) {}
void ListDrives(Session&) {}
void LoadPanel(Session&, int) {}
std::string PanelDirectory(const Session&, const PanelState& p) { return p.Path; }
int TaggedCount(const PanelState&) { return 0; }
double TaggedBytes(const PanelState&) { return 0; }

}  // namespace pellmar::panels
