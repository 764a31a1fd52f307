// Helpers shared by the panel file commands.
#include "fileops/command_helpers.hpp"

#include "panels/scan.hpp"
#include "panels/tags.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"

namespace pellmar::fileops {

// The indexes are 1-based and limited to the shown range and to entries that really exist. tagged
// is overwritten with the current state; when it is false, the whole range is returned, so the
// range alone must narrow the set to the current entry.
std::vector<int> OperationSet(Session& s, bool& tagged) {
  panels::PanelState& p = s.ActiveP();
  panels::TagTotals t = panels::TaggedSummary(s, p);
  tagged = t.Any;
  std::vector<int> set;
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  for (int i = s.panels.RangeFirst; i <= s.panels.RangeLast && i <= n; ++i) {
    if (i < 1) continue;
    if (tagged && !p.Entries[static_cast<size_t>(i - 1)].Tagged) continue;
    set.push_back(i);
  }
  return set;
}

// Current is 1-based, and a position outside the list also gives nullptr. The pointer leads into
// the panel's Entries, so it must not be kept across a re-read of the list.
panels::FileEntry* CurrentEntry(Session& s) {
  panels::PanelState& p = s.ActiveP();
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  if (p.Current < 1 || p.Current > n) return nullptr;
  return &p.Entries[static_cast<size_t>(p.Current - 1)];
}

std::string DirOf(Session& s, int n) {
  const panels::PanelState& p = s.panel[static_cast<size_t>(n)];
  std::string d = panels::PanelDirectory(s, p);
  if (d.empty()) d = p.Path;
  return ui::AddBackslash(s.dos.FullPath(d));
}

bool SamePath(std::string_view a, std::string_view b) {
  return ui::UpperText(a) == ui::UpperText(b);
}

bool SameDirectories(Session& s) {
  std::string a = DirOf(s, s.prog.ActivePanel), b = DirOf(s, s.prog.OtherPanel);
  return SamePath(a, b) || s.dos.SameFile(a, b);
}

// The last backslash is kept: C:\DOS\X gives C:\DOS\. Without one, the drive is what remains (C:X
// gives C:), and a bare name gives an empty string.
std::string ParentOf(std::string_view path) {
  size_t k = path.rfind('\\');
  if (k == std::string_view::npos) {
    k = path.find(':');
    return k == std::string_view::npos ? std::string() : std::string(path.substr(0, k + 1));
  }
  return std::string(path.substr(0, k + 1));
}

// An entry without a host name has nothing to compare with and is accepted unchecked.
bool EntryStillThere(Session& s, const std::string& path, const panels::FileEntry& e) {
  if (e.Id.Host.empty() || s.dos.Check(path, e.Id) == platform::DosOk) return true;
  s.loop.ReloadActive = true;
  return false;
}

// Both names get a closing backslash before the prefix test, so that C:\DOSX doesn't count as
// lying below C:\DOS.
bool LiesWithin(Session& s, const std::string& dir, const std::string& top) {
  if (ui::UpperText(ui::AddBackslash(dir)).rfind(ui::UpperText(ui::AddBackslash(top)), 0) == 0)
    return true;
  // By identity: no link, drive mapping or bind mount hides the way in.
  bool within = false;
  if (s.dos.DirWithin(ui::StripBackslash(dir), ui::StripBackslash(top), within) ==
      platform::DosOk) {
    // A successful call is final, also when it says no; the walk upward below runs only if the
    // call itself failed.
    return within;
  }
  for (std::string d = ui::StripBackslash(dir); d.size() > 3;) {
    if (s.dos.SameFile(d, top)) return true;
    size_t cut = d.rfind('\\');
    if (cut == std::string::npos) break;
    d = cut == 2 ? d.substr(0, 3) : d.substr(0, cut);
  }
  return false;
}

bool IsDirectoryPath(Session& s, std::string_view path) {
  if (path.empty()) return false;
  uint8_t attr = 0;
  if (s.dos.GetAttr(path, attr) == platform::DosOk) return (attr & platform::AttrDirectory) != 0;
  return ui::DirExists(s, path);
}

// Splits at the first dot. A second one lands in the extension, where the forbidden list refuses
// it; a trailing dot with no extension is refused too.
bool ValidDosName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  constexpr std::string_view forbidden = "\\/:*?\"<>|+=;,[]. ";
  for (std::string_view part : {base, ext})
    for (char c : part)
      if (static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos)
        return false;
  return true;
}

std::string CutToShortName(std::string_view name) {
  std::string upper = ui::UpperText(name);
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, std::min<size_t>(dot, 8));
  if (dot == std::string::npos) return base;
  std::string ext = upper.substr(dot + 1);
  // A second dot is kept where it is, so that the name is still refused.
  return base + "." + (ext.find('.') == std::string::npos ? ext.substr(0, 3) : ext);
}

// Compares names first and then the directories themselves, so a link to the shown directory is
// marked as well.
void MarkOtherIfShows(Session& s, std::string_view dir) {
  if (dir.empty()) return;
  std::string d = ui::AddBackslash(dir), o = DirOf(s, s.prog.OtherPanel);
  if (SamePath(d, o) || s.dos.SameFile(d, o)) s.loop.ReloadOther = true;
}

// The saved position is zeroed along with setting the name, so that the old place doesn't compete
// with it.
void PlaceCursorOn(Session& s, std::string_view name) {
  s.panels.GoToName = ui::UpperText(name);
  s.ActiveP().SavedCurrent = 0;
}

std::string NameOf(const panels::FileEntry& e) { return panels::PlainName(e); }

}  // namespace pellmar::fileops
