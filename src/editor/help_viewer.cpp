// The help viewer. The help file is opened for every call and read record by record
// through the DOS layer; a record that cannot be read whole, or that is damaged, is a read
// error. A topic larger than the screen shows as much as fits.
#include "editor/help_viewer.hpp"

#include <algorithm>
#include <array>

#include "editor/help_file.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

namespace {

// The text cut after `columns` shown characters (switch bytes take no column).
std::string CutVisible(std::string_view text, int columns) {
  std::string out;
  int shown = 0;
  for (char c : text) {
    bool isSwitch = c >= 1 && c <= 3;
    if (!isSwitch && shown == columns) break;
    out += c;
    if (!isSwitch) ++shown;
  }
  return out;
}

enum class Shown : uint8_t { Page, NoFile, ReadError };

// Reads and shows one topic; returns the key that closed it.
Shown ShowTopic(Session& s, int number, bool mainPage, uint8_t& key) {
  int handle = -1;
  std::string path = HelpFilePath(s);
  if (s.dos.Open(path, platform::OpenRead | s.prog.ReadShareMode, handle) != platform::DosOk)
    return Shown::NoFile;
  HelpRecordReader read = [&](int record, std::string& text) {
    if (record < 0) return false;
    int64_t at = 0;
    std::array<char, HelpRecordSize> buf{};
    size_t done = 0;
    if (s.dos.Seek(handle, static_cast<int64_t>(record) * HelpRecordSize, platform::SeekStart,
                   at) != platform::DosOk ||
        s.dos.Read(handle, buf.data(), buf.size(), done) != platform::DosOk || done != buf.size())
      return false;
    std::optional<std::string> t = DecodeHelpRecord(std::string_view(buf.data(), buf.size()));
    if (!t) return false;
    text = std::move(*t);
    return true;
  };
  HelpTopic topic;
  HelpReadResult result = ReadHelpTopic(read, number, topic);
  (void)s.dos.Close(handle);  // read only
  if (result != HelpReadResult::Ok) return Shown::ReadError;

  const int rows = s.screen.Video.ScreenRows;
  const int width = std::min(topic.Width, HelpMaxWidth);
  const int height = std::min(topic.Height(), rows - 1);
  const int left = (80 - width) / 2 - 2, right = left + width + 5;
  int top = (rows - height - 1) / 2 + 1;
  // The clock runs on the top row while the page waits: a window that would start there
  // starts one row lower when it still fits.
  if (top == 1 && s.settings.ShowClock && top + height < rows) ++top;
  const int bottom = top + height;
  const std::string& base = s.prog.BaseName;

  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::HideCursor(s);
  std::string title = " " + ExpandBaseName(topic.Title, base, true) + " ";
  {
    ui::Box box(s, {left, top, right, bottom},
                {.title = title,
                 .fill = ui::SlotColor(s.screen, ui::Slot::Help2),
                 .frame = ui::SlotColor(s.screen, ui::Slot::Help0)});
    std::array<uint8_t, 4> quartet = ui::HelpQuartet(s.screen);
    for (int i = 1; i < height; ++i) {
      std::string line =
          CutVisible(ExpandBaseName(topic.Lines[static_cast<size_t>(i - 1)], base, false), width);
      ui::PutMarkedText(s, line, top + i, left + 3, quartet);
    }
    if (mainPage)
      ui::PutMarkedText(s,
                        "\x03"
                        "F1\x03More",
                        bottom, left + 2, quartet);
    key = ui::WaitKey(s, false);
  }
  ui::RestoreCursor(s, cursor);
  return Shown::Page;
}

}  // namespace

std::string HelpFilePath(const Session& s) {
  return s.prog.ProgramDirectory + s.prog.BaseName + ".HLP";
}

void ShowHelp(Session& s, ui::Help topic) {
  int number = static_cast<int>(topic);
  if (number == 0) return;
  bool mainPage = number == 1 || number == 2;
  for (;;) {
    if (mainPage) number = s.help.HelpPage;
    uint8_t key = 0;
    switch (ShowTopic(s, number, mainPage, key)) {
      case Shown::NoFile:
        ShowQuickHelp(s);
        return;
      case Shown::ReadError:
        ui::ShowMessage(s, ui::Msg::ReadHelpFile);
        return;
      case Shown::Page:
        break;
    }
    if (!mainPage || key != ui::key::F1 || s.prog.Ending) return;
    s.help.HelpPage = 3 - s.help.HelpPage;
  }
}

void ShowQuickHelp(Session& s) {
  const std::string& b = s.prog.BaseName;
  // The window spans columns 1 to 79; its text runs from column 3 to the frame.
  constexpr int TextWidth = 75;
  std::string path = HelpFilePath(s);
  // The frame holds 71 characters of title: a long path is shortened in its middle.
  constexpr std::string_view Lead = "Internal Quick Help (unable to read ";
  if (Lead.size() + path.size() + 1 > 71)
    path = ui::CutMiddle(path, static_cast<int>(70 - Lead.size()));
  std::string title = " " + std::string(Lead) + path + ") ";
  std::string first =
      "  For context-sensitive help support, copy " + b + ".HLP into " + b + ".EXE's directory  ";
  // A long base name would run the line past the frame.
  if (static_cast<int>(first.size()) > TextWidth)
    first = "  For context-sensitive help support, copy " + b + ".HLP beside the program  ";
  auto k = [](std::string_view key) { return "\x01" + std::string(key) + "\x01"; };
  const std::string enter = "\x11\xC4\xD9", shift = "\x18", alt = "\x92";
  auto sp = [](int n) { return std::string(static_cast<size_t>(n), ' '); };
  const std::string lines[18] = {
      "\x02" + CutVisible(first, TextWidth) + "\x02",
      "",
      " All 50 function keys are fairly self-evident and are dimmed when they not",
      " available.  Additional keys not shown on Panel Mode's function key lines:",
      "",
      sp(5) + k(enter) + "Run DOS command " + k("^M") + sp(4) + k("^R") + "Rescan current panel",
      sp(4) + k("^" + enter) + "Insert file(s) " + k("^J") + sp(5) + k("^F") +
          "Filter current panel..",
      sp(4) + k(shift + enter) + "Insert file path(s)   " + k("^U") + "Swap both panels",
      sp(5) + k("Tab") + "Switch panels " + k("^I") + sp(6) + k("^C") +
          "Compare panels for newer/non-exist files",
      sp(4) + k(shift + "Tab") + "Panel on/off " + k("^P") + sp(7) + k("^K") +
          "Kompare panels for duplicate only files",
      sp(3) + k(alt + "char") + "Go to item.." + sp(10) + k("^G") +
          "Ghost attribute (Hidden or Readonly)",
      sp(1) + k("Ins") + "/" + k("*+-") + "Tag file(s).." + sp(9) + k("^\\") +
          "Go to root directory",
      sp(3) + k("^PgUp") + "Up directory" + sp(9) + k("Tab") +
          "Edit dir info (if Status panel showing)",
      sp(3) + k("^PgDn") + "Down directory" + sp(9) + k("~") +
          "Perform defined DOS commands or edit list",
      sp(1) + k("CtrlAlt") + "Invoke screen saver" + sp(4) + k("/") + "Directory tree..",
      sp(7) + k("=") + "User main menu.." + sp(6) + k(alt + "=") + "User local menu..",
      sp(7) + k("`") + "DOS command history.." + sp(2) + k("?") + "Last Find Files(s) list..",
      "",
  };
  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::HideCursor(s);
  {
    const uint8_t fill = ui::SlotColor(s.screen, ui::Slot::DialogFill);
    ui::Box box(
        s, {1, 3, 79, 22},
        {.title = title, .fill = fill, .frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame)});
    const std::array<uint8_t, 4> quartet = {fill, ui::SlotColor(s.screen, ui::Slot::HotLetter),
                                            ui::SlotColor(s.screen, ui::Slot::MenuBar),
                                            ui::SlotColor(s.screen, ui::Slot::DialogFrame)};
    for (int i = 0; i < 18; ++i) ui::PutMarkedText(s, lines[i], 4 + i, 3, quartet);
    ui::WaitKey(s, false);
  }
  ui::RestoreCursor(s, cursor);
}

}  // namespace pellmar::editor
