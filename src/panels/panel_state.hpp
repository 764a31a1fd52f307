// The panel record and its entry list.
//
// Each of the two file panels (1 = left, 2 = right) is one PanelState; its entries are
// FileEntry records keyed by a 13-character name key: a class character (space for a
// directory, "/" for a directory whose name starts with "-" or lower, 0xFE for a file),
// the name padded to 8, a space, the extension padded to 3.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "ui/box_handle.hpp"

namespace pellmar::panels {

constexpr int MaxEntries = 2175;
constexpr char FileClass = '\xFE';
constexpr uint32_t ParentTime = 0xFFFFFFFFu;       // the ".." pseudo entry
constexpr uint32_t PlaceholderTime = 0xFFFFFFFEu;  // the empty-list placeholder

struct FileEntry {
  std::string Key;  // 13 characters
  uint16_t Attr = 0;
  int32_t Size = 0;
  uint32_t Time = 0;
  bool Tagged = false;
  platform::FileId Id;  // the host file the entry was read from
};

struct PanelState {
  uint8_t ColorSetIndex = 2;
  int EntryWidth = 38;
  int TextColumn = 2;
  int LeftColumn = 1;
  int RightColumn = 40;
  int FilesListed = 0;
  int Current = 1;
  int Count = 0;
  int Top = 1;
  int PrevTop = 0;
  int PrevCurrent = 0;
  int RowsPerColumn = 11;
  int Columns = 1;
  int PrevRow = 0;
  int Row = 1;
  int Column = 1;
  int SavedCurrent = 0;
  int PrevColumn = 0;
  double FilesTotalBytes = 0;
  std::string ScanMask;
  std::string Path;
  std::string VolumeLabel;
  std::string TagMask = "*.*";
  std::string CurrentAttrText;
  std::string CurrentTimeText;
  std::string FilterKind;  // "" none, "\xFF" class filter, otherwise extension filter
  std::string FilterExt;
  char ScannedDrive = 'C';
  char SortKey = 'F';
  bool FullMode = true;
  bool AttrMode = false;
  bool Visible = true;
  bool TooManyFiles = false;
  bool EntriesAllocated = false;   // the entry list exists while the panel is shown
  std::vector<FileEntry> Entries;  // Entries[0] is entry 1
  ui::BoxHandle SavedScreen;       // the screen under the panel window
  bool FullRedraw = false;         // redraw the whole list at the next PlaceWindow
  bool ParentSeen = false;         // the last scan met a ".." entry
};

inline bool IsDirectory(const FileEntry& e) { return (e.Attr & 0x10) != 0; }
inline bool IsPlaceholder(const FileEntry& e) { return e.Time == PlaceholderTime; }
inline bool IsParent(const FileEntry& e) {
  return e.Key.size() >= 3 && e.Key.compare(0, 3, " ..") == 0;
}
// The DOS name of an entry, upper case ("README.TXT", "..", "" for the placeholder);
// defined with the scan, which makes the keys.
std::string PlainName(const FileEntry& e);

}  // namespace pellmar::panels

namespace pellmar::panels {

// State the panel Parts share between both panels.
struct PanelShared {
  std::string GoToName;         // put the cursor on this plain name after the next scan
  std::string OtherPanelPath;   // the other panel's Path, kept while the panels are down
  std::string ExistingDrives;   // every drive letter that can be selected
  std::string HardDrives;       // the same from C on
  std::string ActiveDirectory;  // the active panel's directory at the last scan
  bool ViewerMode = false;      // the other panel shows the quick view
  bool StatusMode = false;      // the other panel shows the status panel
  bool BrowseMode = false;      // the other panel lists the directory under the cursor
  bool StatusRefresh = true;    // the status panel must be redrawn
  bool GhostReadOnly = false;   // Ctrl+G: the attribute colour marks read-only, not hidden
  bool Reload = true;           // LoadPanel reads the list again (false: only redraw)
  bool DriveChange = false;     // LoadPanel takes Path from the drive named in ScanMask
  // The drive menu lists each drive's current directory instead of its label.
  bool ShowCurrentDirs = false;
  // Found-files jump (set by the found-files list).
  bool GoToFound = false;
  std::string FoundName, FoundDirectory;
  // The key that asked to view or edit the found file after the jump (F3, F4, Alt+F3,
  // Alt+F4), 0 for none.
  uint8_t FoundViewKey = 0;
  // The text the last find searched for; the found-files list shows it as its title.
  std::string FoundSearchText;
  // Find files: the last name pattern and the last text, offered again next time.
  std::string FindPattern, FindText;
  // The tree window: the directory chosen (with a backslash) for the pending jump, and
  // the last directory name searched for.
  std::string TreeChosenDirectory, TreeFindText;
  // The seven extension classes W, D, S, G, C, M, O built at start from the filter sets.
  std::array<std::array<std::string, 16>, 7> ExtensionClasses;
  // The letter of the last line chosen in the filter dialog (shared by both panels).
  char FilterClass = 'F';
  // The last class letter chosen (E to O); class filters keep it while the dialog's last
  // choice is "Filter.." or "All". 0 until a class is chosen.
  char LastClass = 0;
  // Bounds of the operation set, set by TaggedSummary.
  int RangeFirst = 1, RangeLast = 1;
  // The batch builder's texts and name format, kept from one use to the next.
  std::string BatchTextBefore, BatchTextAfter;
  char BatchNameFormat = 'P';
};

}  // namespace pellmar::panels
