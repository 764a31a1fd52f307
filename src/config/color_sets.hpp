// The ten built-in colour sets and their file-colour palettes, and the rules that pick
// the set of the whole screen, the set of a panel (by its drive colour) and the colour
// of a file (by the extension colour rules).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/screen_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::config {

struct Settings;

constexpr int ColorSetCount = 10;
constexpr int FilePaletteSize = 13;
using FilePalette = std::array<uint8_t, FilePaletteSize>;

// Built-in set 0..9; any other index gives set 0.
const ui::ColorSet& BuiltInColorSet(int index);
// Built-in file palette 0..9; any other index gives palette 0.
const FilePalette& BuiltInFilePalette(int index);

// ColorMode brought into 0..2 (anything else counts as colour).
int ClampColorMode(int colorMode);

// The set of ColorMode, used for everything but the panels' own colours.
const ui::ColorSet& CurrentSet(const Session& s);

// Number of the set a panel on the given drive is drawn in: ColorMode's set, or set
// k + 2 when the display shows colour, ColorMode is not 0, ShowFileColors is on and the
// drive has drive colour k (1..7).
int PanelSetIndex(const Session& s, char drive);
// The drive of a panel: the letter of its Path, else the drive it last scanned.
char PanelDrive(const Session& s, int panel);
// The set panel 1 or 2 is drawn in (by its drive).
const ui::ColorSet& PanelSet(const Session& s, int panel);

// Palette entry value (0..12; anything else counts as 0) of the panel's set.
uint8_t FileColor(const Session& s, int panel, int value);

// The colour value of the extension colour rule that applies to a file with extension
// ext (the text after the first "."; empty for none), or -1 when no rule applies. The
// last matching rule of the 48 wins; a pattern compares, without regard to case, up to
// its first "?" (or, without one, its first "*") with the beginning of ext; a pattern
// without wildcards must equal ext. A file without extension takes the last rule whose
// pattern is empty and whose colour is not 0.
int ExtensionColorValue(const Settings& settings, std::string_view ext);

}  // namespace pellmar::config
