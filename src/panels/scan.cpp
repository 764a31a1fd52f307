// Directory scan of a panel. Entries are kept in Entries[0 .. Count-1]; the scan stops at
// MaxEntries and marks the panel TooManyFiles. Directory names keep the case DOS gives;
// file names follow the lower-case option before their key is built.
#include "panels/scan.hpp"

#include "panels/display.hpp"
#include "panels/filters.hpp"
#include "panels/sort.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/messages.hpp"

namespace pellmar::panels {

namespace {

constexpr uint8_t ExpertScanAttrs = 0x37;  // read-only, hidden, system, directory, archive
constexpr uint8_t NormalScanAttrs = 0x31;  // read-only, directory, archive

std::string ParentKey() { return ui::PadRight(" ..", 13); }

// Changes drive and directory to the panel's directory; failures are absorbed.
void ChangeToPanelDirectory(Session& s, const PanelState& p) {
  if (p.Path.size() < 2) return;
  (void)s.dos.SetCurrentDrive(p.Path[0]);  // a panel only shows mapped drives
  if (p.Path.size() > 2) {
    std::string dir = p.Path;
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    (void)s.dos.ChDir(dir);  // gone: the scan finds its nearest parent
  }
}

// A panel whose directory is gone (removed by a command, or by another program) goes up to
// the nearest directory above it that is still there, at worst the drive's root, with
// its scan pattern.
void GoUpToExisting(Session& s, PanelState& p) {
  std::string dir = p.Path;
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  if (dir.size() <= 3 || ui::DirExists(s, dir)) return;
  const std::string pattern = p.ScanMask.compare(0, p.Path.size(), p.Path) == 0
                                  ? p.ScanMask.substr(p.Path.size())
                                  : std::string("*.*");
  while (dir.size() > 3 && !ui::DirExists(s, dir)) {
    size_t cut = dir.rfind('\\');
    if (cut == std::string::npos || cut < 2) return;
    dir.resize(cut == 2 ? 3 : cut);
  }
  p.Path = ui::AddBackslash(dir);
  p.ScanMask = p.Path + pattern;
}

// The directory part of a path pattern ("C:\DOS\*.*" gives "C:\DOS", "C:*.*" gives "C:").
std::string MaskDirectory(std::string_view mask) {
  std::string dir = ui::PathPart(mask, 1);
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

}  // namespace

std::string MakeKey(std::string_view classAndName) {
  if (classAndName.find("..") != std::string_view::npos) return ParentKey();
  std::string key;
  key.reserve(13);
  key += classAndName.empty() ? ' ' : classAndName[0];
  std::string_view name = classAndName.empty() ? classAndName : classAndName.substr(1);
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  key += ui::PadRight(base.substr(0, 8), 8);
  key += ' ';
  key += ext.substr(0, 3);
  return ui::PadRight(key, 13);
}

std::string PlainName(const FileEntry& e) {
  std::string t = e.Key.empty() ? std::string() : ui::Trim(std::string_view(e.Key).substr(1));
  std::string r;
  r.reserve(t.size());
  bool dotPlaced = false;
  for (char c : t) {
    if (c == ' ') {
      if (!dotPlaced) r += '.';
      dotPlaced = true;
    } else if (c != '/') {
      r += c;
    }
  }
  if (!r.empty() && r.back() == '.' && r != "..") r.pop_back();
  return ui::UpperText(r);
}

std::string KeyExtension(const FileEntry& e) {
  if (e.Key.size() <= 10) return {};
  return ui::Trim(std::string_view(e.Key).substr(10, 3));
}

FileEntry& EntryAt(PanelState& p, int i) {
  if (i < 1 || i > static_cast<int>(p.Entries.size())) {
    // Out-of-range reads see an empty placeholder rather than foreign memory.
    static thread_local FileEntry none;
    none = FileEntry{ui::Spaces(13), 0x10, 0, PlaceholderTime, false, {}};
    return none;
  }
  return p.Entries[static_cast<size_t>(i - 1)];
}

const FileEntry& EntryAt(const PanelState& p, int i) {
  return EntryAt(const_cast<PanelState&>(p), i);
}

int CurrentIndex(const PanelState& p) {
  return p.Top + p.Row + (p.Column - 1) * p.RowsPerColumn - 1;
}

bool IsActivePanel(const Session& s, int n) { return s.prog.ActivePanel == n; }

bool OwnedByOtherMode(const Session& s, int n) {
  return n == s.prog.OtherPanel && (s.panels.StatusMode || s.panels.ViewerMode);
}

void ScanDirectory(Session& s, int n, std::string_view mask, uint8_t attrSet) {
  if (OwnedByOtherMode(s, n)) return;
  PanelState& p = s.panel[static_cast<size_t>(n)];
  const bool dropFiles = IsActivePanel(s, n) && s.panels.BrowseMode;
  const bool filtered = !p.FilterKind.empty();
  if (p.Entries.capacity() < static_cast<size_t>(MaxEntries)) p.Entries.reserve(MaxEntries);
  platform::SearchRec rec;
  for (int err = s.dos.FindFirst(mask, attrSet, rec); err == 0; err = s.dos.FindNext(rec)) {
    const std::string& name = rec.Name;
    if (name == ".") continue;
    const bool directory = (rec.Attr & platform::AttrDirectory) != 0;
    // Only an entry that would be listed counts against the limit: files left out by
    // browse mode or the filter never make the list overflow.
    if (!directory) {
      if (dropFiles) continue;
      if (filtered) {
        size_t dot = name.find('.');
        if (dot == std::string::npos) continue;
        if (!PassesFilter(s, p, std::string_view(name).substr(dot + 1))) continue;
      }
    }
    if (p.Count >= MaxEntries) {
      p.TooManyFiles = true;
      break;
    }
    FileEntry e;
    e.Attr = rec.Attr;
    e.Size = rec.Size;
    e.Time = rec.Time;
    e.Id = rec.Id;
    if (directory) {
      if (name == "..") p.ParentSeen = true;
      const char cls = !name.empty() && static_cast<unsigned char>(name[0]) > '-' ? ' ' : '/';
      e.Key = MakeKey(std::string(1, cls) + name);
    } else {
      e.Key = MakeKey(std::string(1, FileClass) +
                      (s.settings.LowerCaseNames ? ui::LowerText(name) : ui::UpperText(name)));
      ++p.FilesListed;
      p.FilesTotalBytes += e.Size;
    }
    p.Entries.push_back(std::move(e));
    p.Count = static_cast<int>(p.Entries.size());
  }
}

void AddPseudoEntry(PanelState& p, uint32_t time, std::string_view key) {
  if (p.Count >= MaxEntries) return;
  p.Entries.resize(static_cast<size_t>(p.Count));
  p.Entries.push_back(FileEntry{ui::PadRight(key, 13), 0x10, 0, time, false, {}});
  p.Count = static_cast<int>(p.Entries.size());
}

void ListDrives(Session& s) {
  // The platform knows its drives without touching them; asking it keeps floppies and
  // the current drive and directory untouched.
  s.panels.ExistingDrives.clear();
  s.panels.HardDrives.clear();
  for (char d = 'A'; d <= 'Z'; ++d) {
    if (!s.dos.DriveExists(d)) continue;
    s.panels.ExistingDrives += d;
    if (d >= 'C') s.panels.HardDrives += d;
  }
}

void ChoosePanelDirectory(Session& s, int n) {
  PanelState& p = s.panel[static_cast<size_t>(n)];
  const bool active = IsActivePanel(s, n);
  if (s.loop.FirstLoad) {
    std::string& arg = active ? s.prog.PanelArg1 : s.prog.PanelArg2;
    if (!arg.empty()) {
      p.Path = arg;
      if (p.Path.size() > 2 && p.Path.back() != '\\') p.Path += '\\';
      arg.clear();
    } else if (s.loop.StartFirstLoad && !active) {
      p.Path = s.ActiveP().Path.substr(0, 3);
    } else {
      std::string dir;
      (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
      p.Path = ui::AddBackslash(dir);
    }
  } else if (!s.panels.OtherPanelPath.empty()) {
    p.Path = s.panels.OtherPanelPath;
    s.panels.OtherPanelPath.clear();
  } else if (active) {
    p.Path = ui::AddBackslash(p.Path);
    if (p.Path.size() == 3) p.Path.resize(2);
  }
  p.ScanMask = p.Path + "*.*";
}

void ReloadPanel(Session& s, int n) {
  PanelState& p = s.panel[static_cast<size_t>(n)];
  const bool active = IsActivePanel(s, n);
  const bool owned = OwnedByOtherMode(s, n);
  const bool reloaded = p.Visible && s.panels.Reload;

  if (reloaded) {
    ListDrives(s);
    const bool driveChange = s.panels.DriveChange;
    s.panels.DriveChange = false;
    if (driveChange || s.loop.FirstLoad) {
      std::string dir = driveChange ? p.ScanMask.substr(0, 2) : MaskDirectory(p.ScanMask);
      p.Path = ui::AddBackslash(s.dos.FullPath(dir));
      p.ScanMask = p.Path + "*.*";
    }
    GoUpToExisting(s, p);
    p.ColorSetIndex = static_cast<uint8_t>(ChooseColorSetIndex(s, n));
    if (active) s.panels.ActiveDirectory = p.Path;
    if (!owned) {
      p.Count = 0;
      p.Entries.clear();
      p.FilesListed = 0;
      p.FilesTotalBytes = 0;
      p.ParentSeen = false;
      p.TooManyFiles = false;
      ClearListArea(s, n);
      DrawTitle(s, n, false, true);
    }
    // Not only a new directory: a reload of the same one follows a command that may have
    // changed its files (a description among them) or the drive's free space.
    if (active) s.panels.StatusRefresh = true;
    if (!owned) {
      ScanDirectory(s, n, p.ScanMask, s.settings.ExpertMode ? ExpertScanAttrs : NormalScanAttrs);
      if (!p.ParentSeen && p.Path.size() > 3) AddPseudoEntry(p, ParentTime, " ..");
      SortEntries(s, p);
    }
    // Only the active panel's directory becomes current: the other panel leaves the
    // current directory of its drive as it was, so that each drive keeps its own.
    if (active) ChangeToPanelDirectory(s, p);
    DrawTitle(s, n, true, true);
    if (!owned) {
      if (p.TooManyFiles) ui::ShowMessage(s, ui::Msg::TooManyFiles);
      DrawSeparators(s, n);
    }
    if (p.Visible && p.Count == 0) AddPseudoEntry(p, PlaceholderTime, " ");
    if (!p.Path.empty()) p.ScannedDrive = p.Path[0];
  }

  // Where the cursor lands.
  if (reloaded && p.SavedCurrent <= 0) {
    p.Current = 1;
    p.Top = 1;
    if (!s.panels.GoToName.empty()) {
      for (int i = 1; i <= p.Count; ++i) {
        if (PlainName(EntryAt(p, i)) == s.panels.GoToName) {
          p.Current = i;
          break;
        }
      }
    }
  } else if (p.SavedCurrent > 0) {
    p.Current = p.SavedCurrent;
    p.SavedCurrent = 0;
    if (p.Count < p.Current) p.Current = 1;
  }
  s.panels.GoToName.clear();
  p.PrevTop = 0;
}

void LoadPanel(Session& s, int n) {
  ChoosePanelDirectory(s, n);
  ReloadPanel(s, n);
}

std::string PanelDirectory(const Session& s, const PanelState& p) {
  if (p.Path.size() == 2 && p.Path[1] == ':') return ui::AddBackslash(s.dos.FullPath(p.Path));
  return ui::AddBackslash(p.Path);
}

int TaggedCount(const PanelState& p) {
  int count = 0;
  for (int i = 1; i <= p.Count && i <= static_cast<int>(p.Entries.size()); ++i)
    if (p.Entries[static_cast<size_t>(i - 1)].Tagged) ++count;
  return count;
}

double TaggedBytes(const PanelState& p) {
  double sum = 0;
  for (int i = 1; i <= p.Count && i <= static_cast<int>(p.Entries.size()); ++i)
    if (p.Entries[static_cast<size_t>(i - 1)].Tagged)
      sum += p.Entries[static_cast<size_t>(i - 1)].Size;
  return sum;
}

}  // namespace pellmar::panels
