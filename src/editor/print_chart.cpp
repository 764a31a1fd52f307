// Printing the block or the whole text to a printer port, and the character chart.
#include "config/config_file.hpp"
#include "editor/editor_impl.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

// The job is built whole in memory, setup string first, and goes to the port in a single write.
void PrintText(Editor& e) {
  Session& s = e.s;
  // A copy is edited, so a cancelled prompt leaves the stored setting as it was.
  std::string setup = s.settings.PrinterSetup;
  bool cancelled =
      ui::PromptBox(s, " Setup string ", setup, {.width = 19, .help = HelpTopic(e)}).cancelled;
  e.redraw = true;
  if (cancelled) return;
  s.settings.PrinterSetup = setup;
  // Saved before the port is asked for: the new setup string is kept even when no port is chosen.
  config::SaveSettings(s, false);
  uint8_t k = ui::AskChoice(s, "LPT?", {"1", "2", "3"}, {.defaultKey = '1', .help = HelpTopic(e)});
  if (k < '1' || k > '3') return;
  // Typing stays in e.cur until it is stored; without this the job would lack the latest changes
  // to the current line.
  StoreLine(e, true);
  std::string job = setup;
  if (e.buf.Block.Visible()) {
    job += e.buf.LinesBytes(e.buf.Block.Begin, e.buf.Block.End);
  } else {
    job += e.buf.Text();
  }
  job += '\f';
  int h = -1;
  if (s.dos.Open(std::string("LPT") + static_cast<char>(k), platform::OpenWrite, h) != 0) {
    return ShowError(e, "Unable to print");
  }
  size_t done = 0;
  int err = s.dos.Write(h, job.data(), job.size(), done);
  int closeErr = s.dos.Close(h);
  // A short write counts as a failure even without an error code, and so does a failed close.
  if (err != 0 || done != job.size() || closeErr != 0) ShowError(e, "Unable to print");
}

void AsciiChart(Editor& e) {
  Session& s = e.s;
  // With 25 rows the frame runs from row 6 to 19.
  int y1 = s.screen.Video.ScreenRows / 2 - 6,
      y2 = y1 + 13;  // the frame, two rows of column numbers, ten rows

  uint8_t fill = ui::SlotColor(s.screen, ui::Slot::DialogFill),
          frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame),
          cell = ui::SlotColor(s.screen, ui::Slot::MenuItem);
  ui::Box box(
      s, {11, y1, 69, y2},
      {.title = " Ascii Chart ", .fill = fill, .frame = frame, .framed = true, .shadow = false});
  std::string tens = "  ", ones = "  ";
  for (int c = 0; c < 26; ++c) {
    tens += static_cast<char>('0' + c / 10);
    tens += ' ';
    ones += static_cast<char>('0' + c % 10);
    ones += ' ';
  }
  ui::PutText(s, tens, y1 + 1, 12, fill);
  ui::PutText(s, ones, y1 + 2, 12, fill);
  for (int r = 0; r < 10; ++r) {
    int row = y1 + 3 + r;
    ui::PutText(s, std::string(1, static_cast<char>('0' + r)), row, 12, fill);
    for (int c = 0; c < 26; ++c) {
      // Column 6, row 5 is code 65, "A". Column 25 ends at 255 in row 5; its last four cells stay
      // blank in the fill colour.
      int code = c * 10 + r;
      std::string text = " ";
      text += code <= 255 ? static_cast<char>(code) : ' ';
      ui::PutText(s, text, row, 13 + 2 * c, code <= 255 ? cell : fill);
    }
  }
  ui::HideCursor(s);
  ui::WaitKey(s, false);
  box.Close();
  e.redraw = true;
}

}  // namespace pellmar::editor
