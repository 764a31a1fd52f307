// Mode switches. Commands that must first switch the other panel on or leave browse
// mode stuff the keys for that and then their own key again, so that they run once more
// when the panels are back. Rescans go through the main loop: ReloadActive / ReloadOther
// and the end of the panel routine.
#include "panels/panel_modes.hpp"

#include "panels/cursor.hpp"
#include "panels/display.hpp"
#include "panels/quick_view.hpp"
#include "panels/scan.hpp"
#include "panels/status_panel.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

void Stuff(Session& s, uint8_t a, uint8_t b) { ui::StuffKeys(s, {a, b}); }

void RescanOther(Session& s) {
  s.loop.ReloadOther = true;
  s.loop.EndRequest = true;
}

// Viewer and status exclude each other; both need the other panel on and browse mode off.
void ToggleOtherContent(Session& s, bool viewer) {
  const uint8_t ownKey = viewer ? ui::key::CtrlV : ui::key::CtrlL;
  bool& mode = viewer ? s.panels.ViewerMode : s.panels.StatusMode;
  if (s.panels.BrowseMode) return Stuff(s, ui::key::CtrlB, ownKey);
  if (mode) {
    mode = false;
    return RescanOther(s);
  }
  if (!s.OtherP().Visible) return Stuff(s, ui::key::CtrlP, ownKey);
  s.panels.ViewerMode = viewer;
  s.panels.StatusMode = !viewer;
  s.panels.StatusRefresh = true;
  DrawTitle(s, s.prog.OtherPanel, true, true);
  if (viewer)
    DrawQuickView(s);
  else
    DrawStatusPanel(s);
}

}  // namespace

void ToggleWidth(Session& s, int n) {
  PanelState& p = s.panel[static_cast<size_t>(n)];
  const int current = p.Current;
  p.FullMode = !p.FullMode;
  p.EntryWidth = p.FullMode ? s.settings.FullWidth : s.settings.BriefWidth;
  p.Columns = p.FullMode ? 1 : 3;
  if (p.Visible && !OwnedByOtherMode(s, n)) ClearListArea(s, n);
  MoveCursorTo(s, n, current);
  p.PrevTop = 0;
  RedrawPanel(s, n);
}

void ToggleData(Session& s, int n) {
  PanelState& p = s.panel[static_cast<size_t>(n)];
  p.AttrMode = !p.AttrMode;
  RedrawPanel(s, n);
}

void ToggleViewer(Session& s) { ToggleOtherContent(s, true); }

void ToggleStatus(Session& s) { ToggleOtherContent(s, false); }

void ToggleBrowse(Session& s) {
  if (s.panels.BrowseMode) {
    s.panels.BrowseMode = false;
    s.loop.ReloadActive = true;
    return RescanOther(s);
  }
  if (!s.OtherP().Visible) return Stuff(s, ui::key::CtrlP, ui::key::CtrlB);
  s.panels.BrowseMode = true;
  s.panels.ViewerMode = false;
  s.panels.StatusMode = false;
  s.loop.ReloadActive = true;
  s.loop.EndRequest = true;
}

void ToggleGhost(Session& s) {
  if (!s.settings.ExpertMode || !s.settings.ShowFileColors) return ui::Click(s);
  s.panels.GhostReadOnly = !s.panels.GhostReadOnly;
  RedrawPanel(s, s.prog.ActivePanel);
  RedrawPanel(s, s.prog.OtherPanel);
}

void UpdateBrowsePartner(Session& s) {
  PanelState& a = s.ActiveP();
  PanelState& o = s.OtherP();
  if (!s.panels.BrowseMode || !o.Visible) return;
  const std::string dir = PanelDirectory(s, a);
  std::string target = dir;
  if (a.Count >= 1) {
    const FileEntry& e = EntryAt(a, a.Current);
    if (IsDirectory(e) && !IsPlaceholder(e))
      target = ui::AddBackslash(s.dos.FullPath(dir + PlainName(e)));
  }
  o.Path = target;
  o.ScanMask = target + "*.*";
  o.SavedCurrent = 0;

  const bool firstLoad = s.loop.FirstLoad, reload = s.panels.Reload, redraw = s.loop.Redraw,
             interactive = s.loop.Interactive;
  s.loop.FirstLoad = false;
  s.panels.Reload = true;
  ReloadPanel(s, s.prog.OtherPanel);
  s.loop.Redraw = true;
  s.loop.Interactive = false;
  PlaceWindow(s, s.prog.OtherPanel, true, true);
  DrawInfoLine(s, s.prog.OtherPanel);
  s.loop.FirstLoad = firstLoad;
  s.panels.Reload = reload;
  s.loop.Redraw = redraw;
  s.loop.Interactive = interactive;

  // The scan changed to the partner's directory; the active panel's is current again.
  if (dir.size() >= 3) {
    // The active panel's own directory, current a moment ago.
    (void)s.dos.SetCurrentDrive(dir[0]);
    (void)s.dos.ChDir(dir.size() > 3 ? dir.substr(0, dir.size() - 1) : dir);
  }
}

}  // namespace pellmar::panels
