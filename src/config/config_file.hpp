// The configuration file (UserFileStem + ".INI"): defaults, reading and writing.
//
// The file is line-oriented with CR LF line ends, no keys and no sections: line 1 packs
// 32 one-character options, then one value or one fixed-column group per line in a
// fixed order (180 lines in all). The text functions work on the whole file text; the
// Session functions move that text through platform::Dos and apply what concerns the
// rest of the program (the panel states, ColorMode and the cursor shape).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::config {

// LoadSettings modes.
enum : int {
  LoadStartUp = 0,     // everything, including the panel-state group
  LoadAfterSetup = 1,  // everything but the panel-state group (setup left without saving)
  LoadAfterChild = 2,  // only the tables that were released while a child program ran
};

constexpr int FlagsLineLength = 32;
constexpr size_t MaxConfigFileBytes = 1 << 20;  // the rest of a larger file is not read

// ColorMode of a video mode: 7 (monochrome) gives 0, 2 (black-and-white) 1, others 2.
int ColorModeOfVideoMode(int videoMode);

// Every setting and table at its built-in value, as if no configuration file existed.
// Some defaults are formed from the program's base name.
void SetDefaultSettings(Settings& st, std::string_view baseName, int colorMode);

// The table defaults applied before every reading: the association and hotkey tables
// are rebuilt; in modes 0 and 1 also the default extension colours and the viewer and
// editor commands with their swap flags.
void ApplyTableDefaults(Settings& st, std::string_view baseName, int mode);

// Applies a configuration file's text to st as the mode says. Returns false when the
// first line is empty (nothing read). Bad or short input only leaves values as they
// were; no value leaves its range.
bool ParseConfigText(std::string_view text, Settings& st, int mode);

// The flags line to write: SavedFlagsLine (given the panel-state defaults where it has
// none) with every other position from st; with withPanelStates the panel-state group
// too is taken from st.
std::string BuildFlagsLine(const Settings& st, bool withPanelStates);

// The whole file text, every line ended by CR LF.
std::string FormatConfigText(const Settings& st, bool withPanelStates);

// Session side. LoadSettings forms UserFileStem (copying the installation's file for a
// new network user), applies the defaults and reads the file; returns the DOS error of
// opening it (0 when it was read). Mode 0 then applies the panel-state group to the
// panels and ActivePanel; modes 0 and 1 hand ColorMode and LineCursor to the screen.
int LoadSettings(Session& s, int mode);
// Writes the file; with withPanelStates the panel-state group comes from the panels.
// False when the file could not be created or written.
bool SaveSettings(Session& s, bool withPanelStates);

// The panel-state group of st taken from the live panels, and given to them.
void CapturePanelStates(const Session& s, Settings& st);
void ApplyPanelStates(Session& s, const Settings& st);

}  // namespace pellmar::config
