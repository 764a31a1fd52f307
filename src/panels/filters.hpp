// Display filters of a panel: an extension pattern, or one of eight extension classes
// (E executables, W word processor, D database, S spreadsheet, G graphic, C compressed,
// M misc, O other). The class sets W..O come from the settings' FilterSets.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "panels/panel_state.hpp"

namespace pellmar {
struct Session;
}
namespace pellmar::config {
struct Settings;
}

namespace pellmar::panels {

// The class letters in menu order, and the seven letters that have a pattern set.
constexpr std::string_view ClassLetters = "EWDSGCMO";
constexpr std::string_view SetLetters = "WDSGCMO";

// The built-in class sets W, D, S, G, C (M and O empty), 16 patterns each.
std::array<std::array<std::string, 16>, 7> BuiltInFilterSets();
// Gives the settings the built-in class sets.
void SetBuiltInFilterSets(config::Settings& settings);
// Fills s.panels.ExtensionClasses from s.settings.FilterSets; while the settings hold no
// pattern at all the built-in sets are used (and given to the settings as well). The
// class filter itself always reads the settings' sets, so that sets read from the
// configuration file or changed in the setup apply at the next scan.
void BuildExtensionClasses(Session& s);

// True when the extension matches the pattern: both cut to 3 characters and trimmed;
// from the first "?" (or, without one, the first "*") on the rest is ignored.
bool ExtensionMatches(std::string_view ext, std::string_view pattern);
// True when a file with extension ext is shown by the panel's filter (FilterKind set).
bool PassesFilter(const Session& s, const PanelState& p, std::string_view ext);

// The class a class filter shows: the dialog's last choice when that is a class, else
// the class chosen before it (0 when none was ever chosen).
char ClassInForce(const Session& s);
// The class name shown in the information line ("Execs", "WPs", ...), empty for others.
std::string ClassName(char letter);
// A class set's patterns as text for the menu ("BAK TMP").
std::string SetText(const Session& s, char letter);

// Ctrl+F: the "Filter files?" dialog for panel 1 or 2.
void FilterDialog(Session& s, int panel);
// Checks and normalises a typed extension filter: "*" alone becomes empty, the first "?"
// becomes "*"; false (error 23) when a "*" is not the last character.
bool NormaliseFilterExt(std::string& ext);

}  // namespace pellmar::panels
