// The status panel over the other panel: program and swap line, memory figures, the
// active drive's size and free space, the drive description's first line and the local
// description. Figures are written as marked text: the number in one colour, unit and
// word in the other.
#include "panels/status_panel.hpp"

#include <array>
#include <vector>

#include "exec/exec_state.hpp"
#include "exec/run_command.hpp"
#include "panels/display.hpp"
#include "panels/quick_view.hpp"
#include "panels/scan.hpp"
#include "platform/host.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

constexpr int LineWidth = 36;
constexpr int DescriptionWidth = 35;  // from B + 2 up to the frame

struct Figure {
  std::string Number, Unit;  // "  640", " KB "
};

Figure MemoryFigure(int64_t kb) {
  if (kb > 9999) return {ui::FitRight(ui::IntText(kb / 1024), 5), " MB "};
  return {ui::PadLeft(ui::IntText(kb), 5), " KB "};
}

// A disk figure: KB with "," separators below 1441 KB, otherwise MB with separators,
// right-aligned in 5 characters as long as it fits there.
Figure DiskFigure(int64_t bytes) {
  const int64_t kb = bytes / 1024;
  if (kb < 1441) return {ui::PadLeft(ui::IntTextCommas(kb), 5), " KB "};
  return {ui::PadLeft(ui::IntTextCommas(kb / 1024), 5), " MB "};
}

Figure GigabyteFigure(int64_t bytes) {
  return {ui::PadLeft(ui::IntTextCommas(bytes / (int64_t{1024} * 1024 * 1024)), 5), " GB "};
}

void PutFigure(Session& s, const Figure& f, const char* word, int row, int column,
               const std::array<uint8_t, 4>& attrs) {
  ui::PutMarkedText(s, "\x01" + f.Number + "\x01" + f.Unit + word, row, column, attrs);
}

std::string CleanDescription(std::string_view line) {
  std::string r;
  for (char c : line)
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126) r += c;
  return r.substr(0, DescriptionWidth);
}

}  // namespace

std::string MemoryText(int64_t kb) {
  const Figure f = MemoryFigure(kb);
  return f.Number + f.Unit;
}

std::string DiskText(int64_t bytes) {
  const Figure f = DiskFigure(bytes);
  return f.Number + f.Unit;
}

std::string DiskLine(int64_t totalBytes, int64_t freeBytes) {
  auto marked = [](const Figure& f, const char* word) {
    return "\x01" + f.Number + "\x01" + f.Unit + word;
  };
  Figure total = DiskFigure(totalBytes), avail = DiskFigure(freeBytes);
  if (total.Number.size() <= 5 && avail.Number.size() <= 5)
    return " " + marked(total, "total") + "  " + marked(avail, "avail") + " ";
  // Drives of our time pass the 5-column fields: the two figures then follow the drive
  // letter one blank apart, and only when they would still reach the frame (a terabyte
  // and more) do they count gigabytes.
  constexpr size_t Room = LineWidth - 4;  // B + 5 up to the frame
  total.Number = ui::Trim(total.Number);
  avail.Number = ui::Trim(avail.Number);
  const size_t words = total.Unit.size() + avail.Unit.size() + 11;  // "total", blank, "avail"
  if (total.Number.size() + avail.Number.size() + words > Room) {
    total = GigabyteFigure(totalBytes);
    avail = GigabyteFigure(freeBytes);
    total.Number = ui::Trim(total.Number);
    avail.Number = ui::Trim(avail.Number);
  }
  std::string line = marked(total, "total") + " " + marked(avail, "avail");
  const size_t shown = total.Number.size() + avail.Number.size() + words;
  if (shown < Room) line += ui::Spaces(static_cast<int>(Room - shown));
  return line;
}

void DrawStatusPanel(Session& s) {
  const int n = s.prog.OtherPanel;
  const PanelState& o = s.OtherP();
  const PanelState& a = s.ActiveP();
  s.panels.StatusRefresh = false;
  if (!o.Visible) return;
  const int b = o.LeftColumn + 2;
  const int bottom = s.prog.PanelBottomRow;
  const uint8_t normal = PanelSlot(s, n, ui::Slot::Entry),
                text = PanelSlot(s, n, ui::Slot::PanelText),
                strong = PanelSlot(s, n, ui::Slot::ActiveFrame),
                swap = PanelSlot(s, n, ui::Slot::PanelHighlight);
  const std::array<uint8_t, 4> figure{text, strong, text, text};
  const std::string line = ui::RepeatChar('\xC4', LineWidth);

  ui::FillBox(s, o.TextColumn, 2, o.RightColumn - 1, bottom - 1, normal);
  ui::PutText(s, "Pellmar 4.0 file manager status", 2, b + 1, strong);
  ui::PutText(s, exec::LastSwapText(s.exec, s.settings.SwapDrive), 4, b + 1, swap);
  ui::PutText(s, line, 5, b, strong);

  const platform::MemoryFigures mem = platform::ReadMemoryFigures();
  struct MemoryRow {
    const char* label;
    int64_t total, avail;
  };
  const MemoryRow rows[] = {{"DOS: ", mem.PhysicalTotalKb, mem.PhysicalAvailKb},
                            {"EXT: ", mem.SwapTotalKb, mem.SwapFreeKb},
                            {"XMS: ", 0, 0},
                            {"EMS: ", 0, 0}};
  int row = 6;
  for (const MemoryRow& r : rows) {
    ui::PutText(s, r.label, row, b, text);
    PutFigure(s, MemoryFigure(r.total), "total", row, b + 6, figure);
    PutFigure(s, MemoryFigure(r.avail), "avail", row, b + 22, figure);
    ++row;
  }
  ui::PutText(s, line, 10, b, strong);

  const std::string dir = PanelDirectory(s, a);
  const char drive = dir.empty() ? s.dos.CurrentDrive() : dir[0];
  ui::PutText(s, std::string(1, drive) + ": ", 11, b + 2, text);
  platform::DiskSpace space;
  if (s.dos.DiskFree(drive, space) == 0)
    ui::PutMarkedText(s, DiskLine(space.Total, space.Free), 11, b + 5, figure);

  const std::string descName =
      s.prog.DescriptionFileName.empty() ? s.prog.BaseName + ".DAT" : s.prog.DescriptionFileName;
  std::vector<std::string> lines;
  const std::string driveDesc = std::string(1, drive) + ":\\" + descName;
  if (!ui::FileExists(s, driveDesc)) {
    ui::PutText(s, "{Tab to make a drive dirinfo file}", 12, b + 2, text);
  } else if (ReadFirstLines(s, driveDesc, 1, lines) == 0 && !lines.empty()) {
    ui::PutText(s, CleanDescription(lines[0]), 12, b + 2, normal);
  }
  ui::PutText(s, line, 13, b, strong);

  std::string local = dir + descName;
  if (!ui::FileExists(s, local)) local = dir + s.prog.AltDescriptionFileName;
  const int lastRow = bottom - 2;
  if (!ui::FileExists(s, local)) {
    if (lastRow >= 14) ui::PutText(s, "{Tab to make a local dirinfo file}", 14, b + 2, text);
  } else if (lastRow >= 14 && ReadFirstLines(s, local, lastRow - 13, lines) == 0) {
    for (size_t i = 0; i < lines.size(); ++i)
      ui::PutText(s, CleanDescription(lines[i]), 14 + static_cast<int>(i), b + 2, normal);
  }
}

}  // namespace pellmar::panels
