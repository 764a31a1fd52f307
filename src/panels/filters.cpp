// Panel filters: extension patterns, the extension classes and the filter dialog.
#include "panels/filters.hpp"

#include "config/settings.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"

namespace pellmar::panels {

namespace {

// The sets W, D, S, G, C cut from this list at positions 1, 19, 37, 55, 91 and 109.
constexpr std::string_view BuiltInList =
    "DOCTXTWPSWRISAMWS7DBFDB RBFRXDDTFWDBWK*WR1WQ1XLSVPPLCDPICPCXTIFGIFBMPWMFICOCLPDRWGRFWPGWPB"
    "ZIPLZHARJPAKARCZOO";
// Offsets into BuiltInList counted from 0. Set k runs from Cuts[k] up to, but not including,
// Cuts[k + 1], so five sets need six entries. W is 0 to 17, six patterns of three characters; G is
// 54 to 89, twelve patterns.
constexpr int Cuts[] = {0, 18, 36, 54, 90, 108};

std::string Cut3(std::string_view t) {
  return ui::Trim(t.substr(0, std::min<size_t>(3, t.size())));
}

// The cast to unsigned char keeps characters above 127 from reaching DosUpper as negative values
// where char is signed.
char Upper(char c) { return static_cast<char>(platform::DosUpper(static_cast<unsigned char>(c))); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// One pattern in any of the seven sets is enough. Emptying a single set in the settings therefore
// leaves it empty, and the fallback applies only when all of them are empty.
bool AnyPattern(const std::array<std::array<std::string, 16>, 7>& sets) {
  for (const auto& set : sets)
    for (const auto& p : set)
      if (!p.empty()) return true;
  return false;
}

// The class sets in force: the settings' sets (which the configuration file and the
// setup change at any time), or the ones built at start-up while the settings hold none.
const std::array<std::array<std::string, 16>, 7>& ClassSets(const Session& s) {
  return AnyPattern(s.settings.FilterSets) ? s.settings.FilterSets : s.panels.ExtensionClasses;
}

}  // namespace

std::array<std::array<std::string, 16>, 7> BuiltInFilterSets() {
  std::array<std::array<std::string, 16>, 7> sets;
  for (int k = 0; k < 5; ++k) {
    int n = 0;
    // Each pattern takes three characters, and shorter ones are padded in the list: "DB " at
    // offset 21 is trimmed to DB. The test on n keeps the index inside the 16 slots.
    for (int pos = Cuts[k]; pos < Cuts[k + 1] && n < 16; pos += 3)
      sets[static_cast<size_t>(k)][static_cast<size_t>(n++)] =
          ui::Trim(BuiltInList.substr(static_cast<size_t>(pos), 3));
  }
  return sets;
}

void SetBuiltInFilterSets(config::Settings& settings) { settings.FilterSets = BuiltInFilterSets(); }

// The settings are filled first, because the copy below reads from them. The copy is what
// ClassSets falls back on if the settings' sets are all emptied later.
void BuildExtensionClasses(Session& s) {
  if (!AnyPattern(s.settings.FilterSets)) SetBuiltInFilterSets(s.settings);
  for (size_t k = 0; k < 7; ++k)
    for (size_t i = 0; i < 16; ++i)
      s.panels.ExtensionClasses[k][i] = Cut3(s.settings.FilterSets[k][i]);
}

// WK* has its wildcard at k = 2, so WKS and WK1 match on WK, while W does not, since its prefix is
// shorter than two characters. A lone wildcard gives k = 0 and matches every extension, the empty
// one too. An empty pattern matches only an empty extension.
bool ExtensionMatches(std::string_view ext, std::string_view pattern) {
  std::string e = Cut3(ext), p = Cut3(pattern);
  size_t k = p.find('?');
  if (k == std::string::npos) k = p.find('*');
  if (k != std::string::npos) {
    // Compare only what stands before the wildcard (k characters of both).
    return SameText(std::string_view(e).substr(0, std::min(k, e.size())),
                    std::string_view(p).substr(0, k));
  }
  return SameText(e, p);
}

// If one panel is set to E and the other then to "All", FilterClass is A and LastClass is still E,
// so the first panel goes on showing executables.
char ClassInForce(const Session& s) {
  const char c = s.panels.FilterClass;
  return ClassLetters.find(c) != std::string_view::npos ? c : s.panels.LastClass;
}

// A FilterKind of "\xFF" marks a class filter; otherwise FilterExt is compared. Call this only
// while FilterKind is not empty: "All" clears the kind but leaves the old pattern in FilterExt.
bool PassesFilter(const Session& s, const PanelState& p, std::string_view ext) {
  if (p.FilterKind != "\xFF") return ExtensionMatches(ext, p.FilterExt);
  // The class letter is shared by both panels; choosing "Filter.." or "All" for one
  // panel leaves the other panel's class filter on the class it had.
  char c = ClassInForce(s);
  if (c == 'E') {
    std::string e = Cut3(ext);
    return SameText(e, "EXE") || SameText(e, "COM") || SameText(e, "BAT");
  }
  // The position in SetLetters is also the row in the class sets (W is 0, O is 6), so the order of
  // the letters and of the sets must stay the same.
  size_t k = SetLetters.find(c);
  if (k == std::string_view::npos) return true;  // no class chosen: show everything
  for (const auto& pat : ClassSets(s)[k]) {
    // An unused slot lets through a file without an extension; a file that has one goes on to the
    // next slot.
    if (Cut3(pat).empty()) {
      if (Cut3(ext).empty()) return true;
    } else if (ExtensionMatches(ext, pat)) {
      return true;
    }
  }
  return false;
}

std::string ClassName(char letter) {
  switch (letter) {
    case 'E':
      return "Execs";
    case 'W':
      return "WPs";
    case 'D':
      return "DBs";
    case 'S':
      return "SSs";
    case 'G':
      return "Pics";
    case 'C':
      return "Zips";
    case 'M':
      return "Misc";
    case 'O':
      return "Other";
    default:
      return "";
  }
}

std::string SetText(const Session& s, char letter) {
  size_t k = SetLetters.find(letter);
  if (k == std::string_view::npos) return "";
  std::string text;
  for (const auto& pat : ClassSets(s)[k]) {
    std::string p = Cut3(pat);
    if (p.empty()) continue;
    if (!text.empty()) text += ' ';
    text += p;
  }
  return text;
}

bool NormaliseFilterExt(std::string& ext) {
  if (ext == "*") {
    ext.clear();
    return true;
  }
  size_t q = ext.find('?');
  if (q != std::string::npos) ext[q] = '*';
  size_t star = ext.find('*');
  return star == std::string::npos || star + 1 == ext.size();
}

// The choice comes back as a letter: A for "All", F for "Filter..", otherwise a class letter.
// Leaving the menu or the prompt, or typing a bad pattern, returns before any filter state is
// changed.
void FilterDialog(Session& s, int panel) {
  PanelState& p = s.panel[static_cast<size_t>(panel)];
  const std::string misc = "Misc (" + SetText(s, 'M') + ")";
  const std::string other = "Other (" + SetText(s, 'O') + ")";
  uint8_t choice = ui::AskChoice(s, "Filter files?",
                                 {"Filter..", "Executable", "Word processor", "Database",
                                  "Spreadsheet", "Graphic", "Compressed", misc, other, "All"},
                                 {.defaultKey = static_cast<uint8_t>(s.panels.FilterClass),
                                  .hideBar = false,
                                  .placement = ui::OverPanel(panel),
                                  .help = ui::Help::FilterFiles});
  if (choice == 0) return;
  char c = static_cast<char>(choice);
  if (c == 'A') {
    p.FilterKind.clear();
  } else if (c == 'F') {
    std::string ext = p.FilterExt;
    if (ui::PromptBox(s, " Ext ", ext,
                      {.width = 3,
                       .upperCase = true,
                       .placement = ui::OverPanel(panel),
                       .help = ui::Help::FilterFiles})
            .cancelled)
      return;
    ext = ui::Trim(ext);
    if (!NormaliseFilterExt(ext)) {
      ui::ShowMessage(s, ui::Msg::FilterWildcardNotLast);
      return;
    }
    p.FilterExt = ext;
    // The pattern doubles as the kind, so an empty entry or a lone "*" leaves the kind empty, just
    // as "All" does.
    p.FilterKind = ext;
  } else if (ClassLetters.find(c) != std::string_view::npos) {
    p.FilterKind = "\xFF";
    // Only a real class is remembered here, which is what lets ClassInForce look past a later A or
    // F.
    s.panels.LastClass = c;
  } else {
    return;
  }
  s.panels.FilterClass = c;
  // The active panel is reloaded by ending the current loop with a request; the other one gets a
  // Ctrl+R stuffed for it.
  if (panel == s.prog.ActivePanel) {
    s.loop.ReloadActive = true;
    s.loop.EndRequest = true;
  } else {
    ui::StuffForOtherPanel(s, ui::key::CtrlR);
  }
}

}  // namespace pellmar::panels
