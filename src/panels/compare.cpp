// Panel comparison by name key and time stamp.
#include "panels/compare.hpp"

#include "panels/cursor.hpp"
#include "panels/display.hpp"
#include "panels/tags.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/messages.hpp"

namespace pellmar::panels {

namespace {

int ListCount(const PanelState& p) {
  return std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
}

// Two entries name the same file when their keys agree and, where both know the host
// name they were read under, so do those: long host names take the same short alias in
// each directory, and names that differ only in case are different files.
bool SameFile(const FileEntry& e, const FileEntry& f) {
  if (f.Key != e.Key) return false;
  return e.Id.Host.empty() || f.Id.Host.empty() || e.Id.Host == f.Id.Host;
}

bool OtherShowsList(Session& s) {
  return s.OtherP().Visible && !s.panels.ViewerMode && !s.panels.StatusMode;
}

}  // namespace

void CompareInto(Session& s, PanelState& a, const PanelState& b, bool duplicates) {
  ui::FKeyBar(s, ui::BarState::Message, a.Path);
  int na = ListCount(a), nb = ListCount(b);
  for (int i = 0; i < na; ++i) a.Entries[static_cast<size_t>(i)].Tagged = false;
  for (int i = 0; i < na; ++i) {
    FileEntry& e = a.Entries[static_cast<size_t>(i)];
    if (IsDirectory(e)) continue;
    for (int j = 0; j < nb; ++j) {
      const FileEntry& f = b.Entries[static_cast<size_t>(j)];
      if (!SameFile(e, f)) continue;
      // Time stamps compare as one number, date in the high half.
      if (duplicates || e.Time <= f.Time) e.Tagged = true;
    }
  }
  if (!duplicates) InvertPanelTags(a);
  a.FullRedraw = true;
}

void ComparePanels(Session& s, bool duplicates) {
  if (!OtherShowsList(s)) {
    ui::ShowMessage(s, ui::Msg::OtherPanelState);
    return;
  }
  PanelState& active = s.ActiveP();
  PanelState& other = s.OtherP();
  CompareInto(s, active, other, duplicates);
  CompareInto(s, other, active, duplicates);
  ui::FKeyBar(s, ui::BarState::Plain);
  // The active panel is redrawn by the panel routine; the other one here.
  PlaceWindow(s, s.prog.OtherPanel, false, true);
  DrawInfoLine(s, s.prog.OtherPanel);
}

}  // namespace pellmar::panels
