// Editing the directory description files. The window covers the other panel's area from
// row 13 down to the panels' bottom row, the part of the status panel that shows the
// description; what lay beneath it comes back when the editor closes, and the status panel
// is drawn anew.
#include "panels/descriptions.hpp"

#include <optional>

#include "editor/editor.hpp"
#include "panels/scan.hpp"
#include "panels/status_panel.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {
constexpr int DescriptionTop = 13;
}

std::string DescriptionFileFor(Session& s, const std::string& dir) {
  std::string own = dir + (s.prog.DescriptionFileName.empty() ? s.prog.BaseName + ".DAT"
                                                              : s.prog.DescriptionFileName);
  if (ui::FileExists(s, own)) return own;
  std::string alt = dir + s.prog.AltDescriptionFileName;
  if (ui::FileExists(s, alt)) return alt;
  return own;
}

void EditDescription(Session& s) {
  const PanelState& o = s.OtherP();
  const std::string file = DescriptionFileFor(s, PanelDirectory(s, s.ActiveP()));
  const int bottom = s.prog.PanelBottomRow;
  editor::EditResult r;
  ui::FKeyBar(s, ui::BarState::Off);  // the panels' keys do not work in the window
  {
    ui::SavedCursor cursor = ui::SaveCursor(s);
    const uint8_t text = ui::SlotColor(s.screen, ui::Slot::EditorText);
    ui::Box room(s, {o.LeftColumn, DescriptionTop, o.RightColumn, bottom},
                 {.fill = text, .frame = text, .framed = false, .shadow = false});
    // The editor's key bar goes on the last screen row while the window is open; what the
    // DOS screen shows there comes back afterwards.
    const int rows = s.screen.Video.ScreenRows;
    std::optional<ui::Box> barRow;
    if (rows > bottom) {
      barRow.emplace(s, ui::Rect{1, rows, 80, rows},
                     ui::BoxLook{.fill = 7, .frame = 7, .framed = false, .shadow = false});
    }
    r = editor::EditFile(s, {.FileName = file,
                             .Kind = ui::EditorKind::WindowEdit,
                             .Top = DescriptionTop,
                             .Left = o.LeftColumn,
                             .Bottom = bottom,
                             .Right = o.RightColumn});
    if (barRow) barRow->Close();
    room.Close();
    ui::RestoreCursor(s, cursor);
  }
  s.input.BarStateShown.reset();  // the panels' bar comes back on their bottom row
  if (r.Error != ui::Msg{}) ui::ShowMessage(s, r.Error);
  DrawStatusPanel(s);
  // A new description file is listed by the panel of its directory.
  if (r.Saved) {
    s.loop.ReloadActive = true;
    s.loop.EndRequest = true;
  }
}

}  // namespace pellmar::panels
