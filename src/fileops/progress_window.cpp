// The copy progress window.
//
// Colours of the global set: slot 13 inside, slot 5 for the frame and title, slot 14 for
// the "To" line, slot 3 for the empty bar and slot 0 for the filled part.
#include "fileops/progress_window.hpp"

#include <algorithm>

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

namespace {

// The bar fills columns 16 to 65, which leaves two blank columns on each side inside the frame at
// 13 and 68.
constexpr int BarColumn = 16;
constexpr int BarCells = 50;
constexpr auto PresentInterval = std::chrono::milliseconds(30);

}  // namespace

std::string ShortPath(std::string_view path, size_t n) {
  // The n < 5 test also protects the unsigned n - 5 below from wrapping. With n = 47 a longer path
  // becomes 3 + 2 + 42 characters.
  if (path.size() <= n || n < 5) return std::string(path);
  return std::string(path.substr(0, 3)) + ".." + std::string(path.substr(path.size() - (n - 5)));
}

void PresentThrottled(Session& s, bool force) {
  auto now = s.clock.Steady();
  // A skipped call leaves LastPresent alone, so the interval counts from the last real present.
  // The time is kept in the session, so it spans successive windows, and what was drawn waits in
  // the video buffer for a later call.
  if (!force && now - s.fileops.LastPresent < PresentInterval) return;
  s.fileops.LastPresent = now;
  ui::Present(s);
}

void OpenProgress(Session& s, ProgressWindow& w, std::string_view source, std::string_view target,
                  int64_t size, bool isCopy) {
  const auto& st = s.screen;
  w.Size = size;
  w.Filled = -1;
  w.X1 = 13;
  w.X2 = 68;
  // The box sits three rows high near the panel's bottom: a bottom row of 20 gives rows 15 to 17.
  // Small screens are clamped to row 1.
  w.Y1 = std::max(1, s.prog.PanelBottomRow - 5);
  w.Y2 = w.Y1 + 2;

  std::string title = " ";
  title += isCopy ? "Copy" : "Mov";
  title += "ing ";
  title += ui::PathPart(source, 2);
  title += " (";
  if (s.ActiveP().AttrMode) {
    // The shift rounds down, so a file under 1024 bytes shows as 0 KBytes.
    title += ui::IntTextCommas(size >> 10) + " K";
  } else {
    title += ui::IntTextCommas(size) + " ";
  }
  title += "Bytes) ";
  ui::OpenBox(s, w.Box, {w.X1, w.Y1, w.X2, w.Y2},
              {.title = title,
               .fill = ui::SlotColor(st, ui::Slot::DialogFill),
               .frame = ui::SlotColor(st, ui::Slot::DialogFrame),
               .shadow = false});

  std::string to = " To " + ShortPath(target, 47) + " ";
  // Centred on the lower border. The longest text is 4 + 47 + 1 = 52 characters, which starts at
  // column 15 and ends at 66, inside the corners.
  ui::PutText(s, to, w.Y2, 41 - static_cast<int>(to.size()) / 2,
              ui::SlotColor(st, ui::Slot::HotLetter));
  ui::PutText(s, std::string(BarCells, '\xB0'), w.Y1 + 1, BarColumn,
              ui::SlotColor(st, ui::Slot::Entry));
  // Not forced: a structure copy of many small files opens a window for each of them.
  PresentThrottled(s, false);
}

void UpdateProgress(Session& s, ProgressWindow& w, int64_t total, bool done) {
  int cells = 0;
  if (done) {
    cells = BarCells;
  } else if (total > 0 && w.Size > 0) {
    // Whole percent, then halved: 990 of 1000 bytes is 99 percent and 49 cells. The minimum holds
    // the bar at 50 if more bytes arrive than the size announced, and an empty file skips the
    // division and fills only when done.
    cells = static_cast<int>(std::min<int64_t>(BarCells, total * 100 / w.Size / 2));
  }
  if (cells > w.Filled) {
    if (cells > 0 && cells > std::max(w.Filled, 0)) {
      // Only the new cells are drawn: going from 10 to 13 puts three blocks at column 26. The -1
      // of a fresh window counts as 0 here, and the bar never shrinks.
      int from = std::max(w.Filled, 0);
      ui::PutText(s, std::string(static_cast<size_t>(cells - from), '\xDB'), w.Y1 + 1,
                  BarColumn + from, ui::SlotColor(s.screen, ui::Slot::CursorBar));
    }
    w.Filled = cells;
  }
  PresentThrottled(s, false);
}

void CloseProgress(Session& s, ProgressWindow& w) {
  ui::CloseBox(s, w.Box);
  PresentThrottled(s, false);
}

}  // namespace pellmar::fileops
