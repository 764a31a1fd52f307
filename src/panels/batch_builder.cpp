// The batch and list file builder.
//
// The file is written to the side and takes its name only when complete. Its names are
// host names quoted for the shell and are padded to their column but never cut: a name
// shortened with ".." would name another file, or none. A new file gets LF line ends, as
// every new text file does. The temporary batch file is named by its full path for the
// run and for the delete afterwards, so that a "cd" in it cannot make the delete miss.
#include "panels/batch_builder.hpp"

#include <algorithm>

#include "lists/history.hpp"
#include "panels/scan.hpp"
#include "panels/tags.hpp"
#include "platform/dos.hpp"
#include "platform/keys.hpp"
#include "platform/launch_host.hpp"
#include "platform/names.hpp"
#include "platform/shell_quote.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/line_input.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace k = key;

namespace {

constexpr int Left = 3, Width = 74, FieldColumn = 19;
constexpr int FieldWidth = Width - 2 - (FieldColumn - Left) - 1;

// Pads a word to width columns; a longer word stays whole.
std::string Pad(const std::string& word, size_t width) {
  return word.size() >= width ? word : word + std::string(width - word.size(), ' ');
}

std::string Sample(Session& s, const std::string& before, char format, const std::string& after) {
  std::string line = before.empty() ? std::string() : before + " ";
  if (format == 'N')
    line += "FILENAME";
  else if (format == 'F')
    line += "FILENAME.EXT";
  else
    line += ui::AddBackslash(s.ActiveP().Path) + "FILENAME.EXT";
  if (!after.empty()) line += " " + after;
  return ui::FitLeft(line, FieldWidth);
}

bool IsDefaultName(const Session& s, const std::string& name) {
  return ui::UpperText(name) == ui::UpperText(s.prog.CommandBatchFile);
}

// Writes the lines; false when the file could not be made (nothing is left behind). The
// lines are DOS text; the file holds them as the host shell and host tools read them, so
// that a name outside ASCII is the file's own host name.
bool WriteFile(Session& s, const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += platform::CommandToHost(l) + "\n";
  int handle = -1;
  if (s.dos.CreateSide(path, {.Replace = true}, handle) != platform::DosOk) return false;
  size_t done = 0;
  if (s.dos.Write(handle, text.data(), text.size(), done) != platform::DosOk ||
      done != text.size()) {
    (void)s.dos.AbandonSide(handle);  // the old file, if any, stays
    return false;
  }
  return s.dos.CommitSide(handle, platform::AttrArchive) == platform::DosOk;
}

}  // namespace

std::vector<std::string> BatchLines(Session& s, const std::string& fileName) {
  auto& p = s.ActiveP();
  const auto& sh = s.panels;
  std::vector<std::string> lines;
  std::string up = ui::UpperText(fileName);
  if (up.size() >= 4 && up.compare(up.size() - 4, 4, ".BAT") == 0) lines.emplace_back("@echo off");
  (void)TaggedSummary(s, p);
  std::string dir = ui::AddBackslash(p.Path);
  // The host path of the directory is as long as the P names' common part.
  size_t pathWidth = 0;
  int last = std::min<int>({sh.RangeLast, p.Count, static_cast<int>(p.Entries.size())});
  for (int i = std::max(sh.RangeFirst, 1); i <= last; ++i) {
    const FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
    if (!e.Tagged) continue;
    std::string path = dir + PlainName(e);
    std::string word;
    size_t width = 12;
    switch (sh.BatchNameFormat) {
      case 'N':
        word = platform::ShellWordWithoutExtension(s.dos, path);
        width = 9;
        break;
      case 'F':
        word = platform::ShellWord(s.dos, path, false);
        break;
      default:
        word = platform::ShellWord(s.dos, path, true);
        if (pathWidth == 0)
          pathWidth = word.size() - platform::ShellWord(s.dos, path, false).size();
        width = pathWidth + 12;
        break;
    }
    if (word.empty()) continue;  // gone since the panel was read
    if (sh.BatchNameFormat != 'P' && (word[0] == '-' || word.rfind("'-", 0) == 0))
      word = "./" + word;
    std::string line = sh.BatchTextBefore.empty() ? std::string() : sh.BatchTextBefore + " ";
    line += sh.BatchTextAfter.empty() ? word : Pad(word, width) + " " + sh.BatchTextAfter;
    lines.push_back(line);
  }
  return lines;
}

void BuildBatchList(Session& s) {
  auto& p = s.ActiveP();
  auto& sh = s.panels;
  if (!CountTagged(p).Any) {
    ui::ShowMessage(s, ui::Msg::NothingTagged);
    return;
  }
  const int top = s.prog.ManyLines ? 21 : 11;
  const uint8_t fill = ui::SlotColor(s.screen, ui::Slot::DialogFill);
  const uint8_t frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame);
  const uint8_t field = ui::SlotColor(s.screen, ui::Slot::Entry);
  std::string name = s.prog.CommandBatchFile;
  std::string before = sh.BatchTextBefore, after = sh.BatchTextAfter;
  char format = sh.BatchNameFormat;
  bool save = false;
  ui::SavedCursor cursor = ui::SaveCursor(s);
  {
    ui::FKeyBar(s, ui::BarState::Off);
    ui::Box box(s, {Left, top, Left + Width - 1, top + 6},
                {.title = " Build Batch/List File ", .fill = fill, .frame = frame});
    const char* labels[5] = {
        "File name  :", "Text before:", "Format for :", "Text after :", "Batch line :"};
    for (int i = 0; i < 5; ++i) ui::PutText(s, labels[i], top + 1 + i, Left + 2, fill);
    std::array<uint8_t, 4> marks = ui::BarQuartet(s.screen);
    ui::PutMarkedText(s,
                      "\x03"
                      "F1\x03\x01"
                      "Help\x01 \x03"
                      "F2\x03\x01"
                      "Save\x01 \x03"
                      "F10\x03\x01"
                      "Cancel\x01",
                      top + 6, Left + 2, marks);
    std::array<uint8_t, 4> hint = {fill, ui::SlotColor(s.screen, ui::Slot::HotLetter), fill, fill};
    ui::PutMarkedText(s,
                      "[\x02P\x02=full Path name, \x02"
                      "F\x02=Filename.ext, \x02N\x02=file Name only]",
                      top + 3, FieldColumn + 3, hint);

    auto drawAll = [&] {
      ui::PutText(s, ui::PadRight(name, 12), top + 1, FieldColumn, field);
      ui::PutText(
          s, IsDefaultName(s, name) ? "=run now but no save; else save only" : std::string(36, ' '),
          top + 1, FieldColumn + 13, fill);
      ui::PutText(s, std::string(1, format), top + 3, FieldColumn, field);
      ui::PutText(s, Sample(s, before, format, after), top + 5, FieldColumn, fill);
    };
    int current = 0;
    for (bool done = false; !done && !s.prog.Ending;) {
      drawAll();
      uint8_t keyEnded = 0;
      if (current == 2) {
        ui::GotoXY(s, FieldColumn, top + 3);
        ui::FieldCursor(s);
        uint8_t c = ui::WaitKey(s, false);
        if (s.input.InputClosed) c = k::Esc;
        uint8_t up = platform::DosUpper(c);
        if (up == 'F' || up == 'N' || up == 'P') {
          format = static_cast<char>(up);
          continue;
        }
        if (c == k::F1) {
          s.hooks.ShowHelp(s, ui::Help::BatchBuilder);
          continue;
        }
        if (c >= 32 && c < 127) {
          ui::ErrorBuzz(s);
          continue;
        }
        keyEnded = c;
      } else {
        std::string* text = current == 0 ? &name : current == 1 ? &before : &after;
        // The sample line follows every key typed into a text.
        auto sample = [&](std::string_view now) {
          if (current == 0) return;
          std::string b = current == 1 ? ui::Trim(now) : before;
          std::string a = current == 3 ? ui::Trim(now) : after;
          ui::PutText(s, Sample(s, b, format, a), top + 5, FieldColumn, fill);
        };
        ui::LineInputResult r = ui::LineInput(s, top + 1 + current, FieldColumn, *text,
                                              {.mode = ui::FieldMode::Form,
                                               .width = current == 0 ? 12 : 56,
                                               .maxLength = current == 0 ? 12 : 80,
                                               .attr = field,
                                               .upperCase = current == 0,
                                               .keepSpaces = false,
                                               .help = ui::Help::BatchBuilder,
                                               .onChange = sample});
        keyEnded = r.cancelled ? k::Esc : r.endKey;
      }
      switch (keyEnded) {
        case k::Tab:
        case k::Enter:
        case k::Down:
          current = (current + 1) % 4;
          break;
        case k::ShiftTab:
        case k::Up:
          current = (current + 3) % 4;
          break;
        case k::F2:
          save = true;
          done = true;
          break;
        case k::Esc:
        case k::F10:
          done = true;
          break;
        default:
          break;
      }
    }
  }
  ui::RestoreCursor(s, cursor);
  ui::FKeyBar(s, ui::BarState::Plain);
  if (!save) return;
  sh.BatchTextBefore = ui::Trim(before);
  sh.BatchTextAfter = ui::Trim(after);
  sh.BatchNameFormat = format;
  name = ui::Trim(name);
  if (name.empty()) return;
  std::string path = ui::AddBackslash(p.Path) + name;
  if (!WriteFile(s, path, BatchLines(s, name))) return;  // no message: nothing was written
  if (IsDefaultName(s, name)) {
    s.prog.CommandBatchPath = path;
    s.loop.DeleteBatchAfterRun = true;
    s.loop.CommandLine = path;
    lists::AddToHistory(s, path);
    s.loop.CommandReady = true;
    s.loop.GeneratedCommand = true;
    s.loop.CommandCode = k::Enter;
    s.loop.EndRequest = true;
  } else {
    s.loop.ReloadActive = true;  // the new file shows in the panel
    s.loop.EndRequest = true;
  }
}

}  // namespace pellmar::panels
