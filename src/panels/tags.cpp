// Tagging commands and the operation set.
#include "panels/tags.hpp"

#include <string>

#include "panels/cursor.hpp"
#include "panels/scan.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

// Panel numbers index the array directly, with no check here, so callers must pass a valid one.
PanelState& PanelOf(Session& s, int n) { return s.panel[static_cast<size_t>(n)]; }

// Count and the size of Entries may differ; taking the smaller keeps every index in the loops
// below inside the vector. A Count of 12 with 10 entries gives 10.
int ListCount(const PanelState& p) {
  return std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
}

void ShowMatchCount(Session& s, int count) {
  // The count goes to column 35 when panel 1 is active and panel 2 is hidden, otherwise to column
  // 75.
  bool onlyLeft = s.prog.ActivePanel == 1 && !s.panel[2].Visible;
  ui::PutText(s, ui::PadLeft(std::to_string(count), 5), s.prog.PanelBottomRow, onlyLeft ? 35 : 75,
              ui::SlotColor(s.screen, ui::Slot::MenuItem));
}

}  // namespace

bool Taggable(const FileEntry& e) { return !IsDirectory(e); }

TagTotals CountTagged(const PanelState& p) {
  TagTotals t;
  for (int i = 0; i < ListCount(p); ++i) {
    const FileEntry& e = p.Entries[static_cast<size_t>(i)];
    if (!e.Tagged) continue;
    ++t.Count;
    t.Bytes += e.Size;
  }
  t.Any = t.Count > 0;
  return t;
}

TagTotals TaggedSummary(Session& s, PanelState& p) {
  TagTotals t = CountTagged(p);
  // With tags the range spans untagged entries too, so Tagged still decides within it: 3 and 7
  // tagged out of 20 gives 1..20. With none tagged and the cursor on 5 it is 5..5.
  if (t.Any) {
    s.panels.RangeFirst = 1;
    s.panels.RangeLast = ListCount(p);
  } else {
    s.panels.RangeFirst = s.panels.RangeLast = p.Current;
  }
  return t;
}

void ToggleTag(Session& s, int n) {
  PanelState& p = PanelOf(s, n);
  int i = p.Current;
  // Current counts from 1 while Entries counts from 0. An empty list fails this test, and the
  // cursor then stays put.
  if (i < 1 || i > ListCount(p)) return;
  FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
  if (Taggable(e)) e.Tagged = !e.Tagged;
  CursorDown(p);
}

int ApplyTagPattern(Session& s, int n, const std::string& pattern, bool tag) {
  PanelState& p = PanelOf(s, n);
  int count = 0;
  // This pattern covers every file in the list, so the tags are set without a disk search.
  if (pattern == "*.*") {
    for (int i = 0; i < ListCount(p); ++i) {
      FileEntry& e = p.Entries[static_cast<size_t>(i)];
      if (Taggable(e)) e.Tagged = tag;
    }
  } else {
    // A bare pattern is looked up in the panel's own directory.
    std::string mask = pattern;
    if (mask.find(':') == std::string::npos && mask.find('\\') == std::string::npos)
      mask = ui::AddBackslash(PanelDirectory(s, p)) + mask;
    platform::SearchRec rec;
    // The attribute mask lets hidden and system files match as well; the directory test below
    // keeps directories out of the count.
    int rc = s.dos.FindFirst(mask,
                             platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem |
                                 platform::AttrArchive,
                             rec);
    while (rc == platform::DosOk) {
      if (!(rec.Attr & platform::AttrDirectory)) {
        // Counts files found on disk, whether or not the list holds an entry of that name.
        ++count;
        std::string name = ui::UpperText(rec.Name);
        for (int i = 0; i < ListCount(p); ++i) {
          FileEntry& e = p.Entries[static_cast<size_t>(i)];
          // The found name was put in upper case for this comparison. Only the first matching
          // entry is changed.
          if (Taggable(e) && PlainName(e) == name) {
            e.Tagged = tag;
            break;
          }
        }
        ShowMatchCount(s, count);
      }
      // A key press ends the search early; tags already changed stay changed.
      if (ui::KeyPressed(s)) break;
      rc = s.dos.FindNext(rec);
    }
  }
  p.FullRedraw = true;
  return count;
}

namespace {

void TagCommand(Session& s, int n, bool tag) {
  PanelState& p = PanelOf(s, n);
  // The prompt starts from the panel's last mask, and cancelling leaves both mask and tags as they
  // were.
  std::string pattern = p.TagMask;
  if (ui::PromptBox(s, std::string(tag ? " T" : " Unt") + "ag files ", pattern,
                    {.width = 12,
                     .upperCase = true,
                     .placement = ui::OverPanel(n),
                     .help = ui::Help::TagPattern})
          .cancelled)
    return;
  pattern = ui::Trim(pattern);
  // A blank answer means all files, and is remembered as "*.*" for the next prompt.
  if (pattern.empty()) pattern = "*.*";
  ui::FKeyBar(s, ui::BarState::Message, "Working...");
  p.TagMask = pattern;
  ApplyTagPattern(s, n, pattern, tag);
  ui::FKeyBar(s, ui::BarState::Plain);
}

}  // namespace

void TagByPattern(Session& s, int n) { TagCommand(s, n, true); }
void UntagByPattern(Session& s, int n) { TagCommand(s, n, false); }

void InvertPanelTags(PanelState& p) {
  for (int i = 0; i < ListCount(p); ++i) {
    FileEntry& e = p.Entries[static_cast<size_t>(i)];
    if (Taggable(e)) e.Tagged = !e.Tagged;
  }
  p.FullRedraw = true;
}

void InvertTags(Session& s, int n) {
  if (n == s.prog.ActivePanel) {
    InvertPanelTags(PanelOf(s, n));
    return;
  }
  ui::StuffForOtherPanel(s, '*');
}

}  // namespace pellmar::panels
