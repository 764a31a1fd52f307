// The Settings record: everything the user configures, with its tables. Defaults are set
// by SetDefaultSettings (config_file.hpp); the configuration file reads and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::config {

// The filter classes: set 0 is the executables class, sets 1 to 7 are FilterSets[0..6].
inline constexpr std::array<const char*, 8> FilterSetNames = {"Execs", "WPs",  "DBs",  "SSs",
                                                              "Pics",  "Zips", "Misc", "Other"};
inline constexpr std::string_view FilterSetLetters = "EWDSGCMO";

struct ProgramAssociation {
  std::string Extension;  // max 3, upper case, may hold "?" or "*"
  std::string Command;    // max 64
  bool Swap = true;
  bool OnView = true;
  bool operator==(const ProgramAssociation&) const = default;
};

struct ColorAssociation {
  std::string Extension;  // max 3, may end in "*"; empty = files without an extension
  int Color = 0;          // 0..12
  bool operator==(const ColorAssociation&) const = default;
};

struct HotkeyCommand {
  std::string Text;     // max 6
  std::string Command;  // max 64
  bool Swap = false;
  bool operator==(const HotkeyCommand&) const = default;
};

struct Settings {
  char SwapDrive = 'C';
  int ColorMode = 2;
  bool ExpertMode = false;
  int ScreenSaverMinutes = 5;
  bool FullHeightPanels = false;
  // Panel-state group of the flags line.
  char SortKey[3] = {'F', 'F', 'F'};  // [1] left, [2] right
  bool AttrMode[3] = {false, false, false};
  bool FullMode[3] = {false, false, false};
  bool OtherPanelVisible = true;  // false: start-up hides the panel that is not active
  int ActivePanel = 2;
  bool StatusPanelShown = true;

  bool InternalEditorOnF4 = true;
  bool ShowVolumeLabels = true;
  bool SwapToEms = true;
  bool ShowFileColors = true;
  bool SwapToXms = true;
  bool Viewer1Swap = true;
  bool Viewer2Swap = true;
  bool EditorSwap = true;
  bool ShowClock = true;
  bool PrivateMenus = true;
  bool AutoSavePanelStates = false;
  bool LogNotifications = true;
  bool UtilsIntegrated = true;
  bool LineCursor = true;
  bool LowerCaseNames = true;
  bool ShowFunctionKeys = true;
  bool MultiEditorSwap = true;

  std::string PrinterSetup;
  std::string Viewer1Command = "qxv";
  std::string Viewer2Command = "{Internal}";
  std::string EditorCommand = "qxe";
  std::string NetworkUserName = "???";
  std::array<ProgramAssociation, 32> ProgramAssociations;
  std::array<ColorAssociation, 48> ColorAssociations;
  std::string ScreenSaverPassword;
  std::array<HotkeyCommand, 10> HotkeyCommands;
  std::array<std::string, 10> IgnoredDirectories;
  int32_t LastLogStamp = 0;
  std::array<uint8_t, 26> DriveColors{7, 7};              // A..Z, 0..7: 0 normal set, k set k + 2
  std::array<std::array<std::string, 16>, 7> FilterSets;  // W, D, S, G, C, M, O
  std::string MultiEditorCommand = "qxe /n";
  std::array<std::string, 26> QuickDirectories;
  std::string SavedFlagsLine;  // the flags line as last read or written

  // Entry widths of the full and brief listings.
  int FullWidth = 38;
  int BriefWidth = 12;

  bool operator==(const Settings&) const = default;
};

// The setup dialog's memory for the whole run: the menu entry chosen last.
struct SetupState {
  char SetupChoice = 'O';
};

// Network set-up, read from the ".NET" file.
struct NetworkSetup {
  bool NetworkMode = false;
  std::string NetworkUserDirectory;
  std::string NetworkSharedDirectory;
  int32_t CurrentLogStamp = 0;
  bool operator==(const NetworkSetup&) const = default;
};

// True when the network log changed after the user last read it. The stamps are packed
// DOS dates and times kept as signed numbers; they compare as the unsigned numbers they
// are (a date from 2044 on sets the top bit).
inline bool LogNewerThanRead(const NetworkSetup& net, const Settings& st) {
  return static_cast<uint32_t>(net.CurrentLogStamp) > static_cast<uint32_t>(st.LastLogStamp);
}

}  // namespace pellmar::config
