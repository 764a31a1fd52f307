// Panel sorting: a quicksort over the entry list with one comparison string per key.
#include "panels/sort.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "session/session.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

std::string Zero11(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%011lld", v);
  return buf;
}

char ClassOf(const FileEntry& e) { return e.Key.empty() ? ' ' : e.Key[0]; }

void QuickSort(std::vector<FileEntry>& v, int lo, int hi, char k) {
  // Positions are 1-based like the entry indexes.
  FileEntry pivot = v[static_cast<size_t>((lo + hi) / 2 - 1)];
  int i = lo, j = hi;
  do {
    while (SortLess(v[static_cast<size_t>(i - 1)], pivot, k)) ++i;
    while (SortLess(pivot, v[static_cast<size_t>(j - 1)], k)) --j;
    if (j >= i) {
      std::swap(v[static_cast<size_t>(i - 1)], v[static_cast<size_t>(j - 1)]);
      ++i;
      --j;
    }
  } while (j >= i);
  if (lo < j) QuickSort(v, lo, j, k);
  if (i < hi) QuickSort(v, i, hi, k);
}

}  // namespace

std::string SortString(const FileEntry& e, char k) {
  switch (k) {
    case 'E': {
      std::string tail = e.Key.size() > 9 ? e.Key.substr(9, 4) : std::string();
      return std::string(1, ClassOf(e)) + tail + e.Key;
    }
    case 'S':
      return std::string(1, ClassOf(e)) + Zero11(e.Size) + e.Key;
    case 'D': {
      // ".." counts as the oldest entry: its time is its directory's own (on a host file
      // system the newest there) or none, and it must stay on top for up-one-directory.
      const long long time = IsParent(e) ? 0 : static_cast<long long>(e.Time);
      return std::string(1, ClassOf(e)) + Zero11(time) + e.Key;
    }
    case 'A':
      return std::string(1, ClassOf(e)) + std::to_string(e.Attr) + e.Key;
    default:
      return e.Key;
  }
}

bool SortLess(const FileEntry& a, const FileEntry& b, char k) {
  std::string sa = SortString(a, k), sb = SortString(b, k);
  // std::string compares characters as unsigned bytes.
  if (k == 'A' && !IsDirectory(a) && !IsDirectory(b)) return sb < sa;
  return sa < sb;
}

void SortEntries(Session&, PanelState& p) {
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  if (p.SortKey == 'U' || n <= 1) return;
  QuickSort(p.Entries, 1, n, p.SortKey);
}

void SortDialog(Session& s, int panel) {
  uint8_t code = s.loop.CommandCode;
  SortDialog(s, panel, code == ui::key::ShiftF1 || code == ui::key::ShiftF2);
}

void SortDialog(Session& s, int panel, bool ask) {
  PanelState& p = s.panel[static_cast<size_t>(panel)];
  bool active = panel == s.prog.ActivePanel;
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  if ((!active && s.panels.BrowseMode) || !p.Visible || p.Current < 1 || p.Current > n ||
      IsPlaceholder(p.Entries[static_cast<size_t>(p.Current - 1)])) {
    ui::Click(s);
    return;
  }
  std::string key = p.Entries[static_cast<size_t>(p.Current - 1)].Key;
  char choice;
  if (!ask) {
    choice = p.SortKey == 'F' ? 'E' : 'F';
  } else {
    choice = static_cast<char>(ui::AskChoice(
        s, "Sort files?", {"Filename", "Extension", "Size", "Date & time", "Attribute", "Unsorted"},
        {.defaultKey = static_cast<uint8_t>(p.SortKey),
         .hideBar = false,
         .placement = ui::OverPanel(panel),
         .help = ui::Help::SortFiles}));
    if (choice == 0 || std::string_view("FESDAU").find(choice) == std::string_view::npos) return;
  }
  p.SortKey = choice;
  SortEntries(s, p);
  // Unsorted order comes only from a new scan.
  char follow = static_cast<char>(choice == 'U' ? ui::key::CtrlR : ui::key::Esc);
  // Back onto the entry the cursor was on.
  for (int i = 1; i <= n; ++i) {
    if (p.Entries[static_cast<size_t>(i - 1)].Key == key) {
      p.Current = i;
      break;
    }
  }
  if (active) {
    ui::StuffKeys(s, {static_cast<uint8_t>(follow)});
    p.FullRedraw = true;
  } else {
    ui::StuffForOtherPanel(s, static_cast<uint8_t>(follow));
  }
}

}  // namespace pellmar::panels
