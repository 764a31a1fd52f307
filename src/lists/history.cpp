// The DOS command history and the defined-commands list.
//
// The history is read once at start-up and written once when the program quits. Both
// files are outside data: they are read only up to a bounded number of bytes (a huge
// file costs no more than its first lines), lines of any length are cut, a line holding
// a NUL byte counts as damaged and empty, and nothing in them can fail the program. The
// history file is written to the side, so a full disk or a crash never leaves it cut off.
#include "lists/history.hpp"

#include <algorithm>

#include "editor/editor.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/help_topics.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::lists {

namespace {

// More than 24 lines of 10,000 characters; the rest of a larger file is not looked at.
constexpr size_t MaxHistoryBytes = 1 << 20;
// 1000 lines of several thousand characters.
constexpr size_t MaxDefinedBytes = 4 << 20;
constexpr size_t MaxMenuText = 79;

// The first maxBytes of a file, or the DOS error of opening it.
int ReadPrefix(Session& s, const std::string& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  int handle = -1;
  int err =
      s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle);
  if (err != platform::DosOk) return err;
  char buffer[16384];
  while (bytes.size() < maxBytes) {
    size_t done = 0;
    size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
    if (s.dos.Read(handle, buffer, want, done) != platform::DosOk || done == 0) break;
    bytes.append(buffer, done);
  }
  return s.dos.Close(handle);
}

std::string& Entry(Session& s, int index) {
  return s.lists.CommandHistory[static_cast<size_t>(index - 1)];
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes, size_t maxLines, size_t maxLength,
                                        bool* crlf) {
  std::vector<std::string> lines;
  bool sawEnd = false;
  size_t at = 0;
  while (at < bytes.size() && lines.size() < maxLines) {
    size_t end = bytes.find('\n', at);
    size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    size_t stop = end;
    if (!sawEnd && end < bytes.size()) {
      sawEnd = true;
      if (crlf) *crlf = stop > at && bytes[stop - 1] == '\r';
    }
    // A CR before the line end belongs to it (also a last line cut off after its CR).
    while (stop > at && bytes[stop - 1] == '\r') --stop;
    std::string_view line = bytes.substr(at, stop - at);
    if (line.find('\0') != std::string_view::npos) line = {};
    line = line.substr(0, maxLength);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // as a line end would be
    lines.emplace_back(line);
    at = next;
  }
  if (!sawEnd && crlf) *crlf = false;
  return lines;
}

HistoryText ParseHistoryText(std::string_view bytes) {
  HistoryText h;
  // The entries close up: a hand-edited file with empty lines between its commands
  // still gives a history whose newest entry is its last command.
  for (std::string& line : SplitTextLines(bytes, HistorySize, MaxCommand, &h.CrLf))
    if (!line.empty()) h.Entries.push_back(std::move(line));
  return h;
}

std::string FormatHistoryText(const Session& s) {
  const char* end = s.lists.HistoryCrLf ? "\r\n" : "\n";
  std::string text;
  for (const std::string& e : s.lists.CommandHistory) {
    // A command holding a line end (a quoted host name with one) would read back as two
    // entries and move the rest: the file keeps an empty line in its place.
    bool oneLine = e.find_first_of("\r\n") == std::string::npos;
    text += (oneLine ? e.substr(0, MaxCommand) : std::string()) + end;
  }
  return text;
}

std::vector<std::string> ParseDefinedCommands(std::string_view bytes) {
  std::vector<std::string> items;
  for (std::string& line : SplitTextLines(bytes, MaxDefinedLines, MaxDefinedLine))
    if (!ui::Trim(line).empty()) items.push_back(std::move(line));
  return items;
}

std::string DefinedCommandOf(std::string_view line) {
  return ui::Trim(line.substr(0, line.find(';')));
}

std::string HistoryFileName(const Session& s) { return s.prog.UserFileStem + ".HIS"; }
std::string DefinedCommandsFileName(const Session& s) { return s.prog.UserFileStem + ".CMD"; }

void ClearHistory(Session& s) {
  s.lists.CommandHistory = {};
  s.lists.HistoryCount = 0;
}

int LoadSaveHistory(Session& s, bool save) {
  const std::string path = HistoryFileName(s);
  if (!save) {
    std::string bytes;
    int err = ReadPrefix(s, path, MaxHistoryBytes, bytes);
    if (err != platform::DosOk) return err;
    HistoryText h = ParseHistoryText(bytes);
    ClearHistory(s);
    for (size_t i = 0; i < h.Entries.size(); ++i) s.lists.CommandHistory[i] = h.Entries[i];
    s.lists.HistoryCount = static_cast<int>(h.Entries.size());
    s.lists.HistoryCrLf = h.CrLf;
    return platform::DosOk;
  }
  std::string text = FormatHistoryText(s);
  uint8_t attr = platform::AttrArchive;
  if (s.dos.GetAttr(path, attr) == platform::DosOk && (attr & platform::AttrReadOnly))
    return platform::ErrAccessDenied;
  int handle = -1;
  int err = s.dos.CreateSide(path, {.Replace = true}, handle);
  if (err != platform::DosOk) return err;
  size_t done = 0;
  err = s.dos.Write(handle, text.data(), text.size(), done);
  if (err == platform::DosOk && done != text.size()) err = platform::ErrDiskFull;
  if (err != platform::DosOk) {
    (void)s.dos.AbandonSide(handle);  // the old file stays as it was
    return err;
  }
  return s.dos.CommitSide(handle, attr);
}

// A missing or unreadable file leaves the history empty; a failed write is not reported.
void LoadHistory(Session& s) { (void)LoadSaveHistory(s, false); }
void SaveHistory(Session& s) { (void)LoadSaveHistory(s, true); }

void AddToHistory(Session& s, std::string_view commandText) {
  std::string command(commandText.substr(0, MaxCommand));
  if (command.empty()) return;
  int& count = s.lists.HistoryCount;
  if (count == 0) count = 1;
  if (ui::UpperText(command) == ui::UpperText(Entry(s, count))) return;
  if (!Entry(s, count).empty()) ++count;
  if (count > HistorySize) {
    count = HistorySize;
    std::rotate(s.lists.CommandHistory.begin(), s.lists.CommandHistory.begin() + 1,
                s.lists.CommandHistory.end());
  }
  Entry(s, count) = command;
}

int HistoryCount(const Session& s) { return s.lists.HistoryCount; }

std::string HistoryEntry(const Session& s, int index) {
  if (index < 1 || index > HistorySize) return {};
  return s.lists.CommandHistory[static_cast<size_t>(index - 1)];
}

bool HistoryMenu(Session& s, std::string& text) {
  if (Entry(s, 1).empty()) {
    ui::Click(s);
    return false;
  }
  int count = 0;
  while (count < HistorySize && !Entry(s, count + 1).empty()) ++count;
  s.lists.HistoryCount = count;
  ui::AllocMenuLines(s, count + 1);
  for (int i = 1; i <= count; ++i)
    s.screen.MenuLines[static_cast<size_t>(i - 1)] = Entry(s, i).substr(0, MaxMenuText);
  s.screen.RememberedItem = count;
  ui::MenuResult r = ui::ChoiceMenu(s, "DOS command history",
                                    {.startKey = static_cast<uint8_t>(64 + std::min(count, 16)),
                                     .hideBar = true,
                                     .style = ui::MenuStyle::Lettered,
                                     .help = ui::Help::History,
                                     .startOnRemembered = true});
  ui::FreeMenuLines(s);
  if (r.cancelled || r.item < 1 || r.item > count) return false;
  text = Entry(s, r.item);
  return true;
}

bool CommandsMenu(Session& s, std::string& text) {
  const std::string path = DefinedCommandsFileName(s);
  if (!ui::FileExists(s, path)) {
    s.input.LastKey = key::CtrlY;
    return false;
  }
  std::string bytes;
  (void)ReadPrefix(s, path, MaxDefinedBytes, bytes);  // what could be read is offered
  std::vector<std::string> items = ParseDefinedCommands(bytes);
  const uint8_t opened = s.input.LastKey;
  if (items.empty()) {
    ui::Click(s);
    s.input.LastKey = opened;
    return false;
  }
  ui::AllocMenuLines(s, static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size() && i < s.screen.MenuLines.size(); ++i)
    s.screen.MenuLines[i] = items[i].substr(0, MaxMenuText);
  bool edit = false;
  ui::MenuResult r = ui::ChoiceMenu(s, "Defined DOS commands",
                                    {.startKey = 'A',
                                     .hideBar = true,
                                     .style = ui::MenuStyle::Lettered,
                                     .help = ui::Help::DefinedCommands,
                                     .onKey = [&](uint8_t key, int) {
                                       if (key != key::F4) return ui::MenuAction::Click;
                                       edit = true;
                                       return ui::MenuAction::Leave;
                                     }});
  std::string chosen;
  if (!r.cancelled && r.item >= 1 && r.item <= static_cast<int>(s.screen.MenuLines.size()))
    chosen = s.screen.MenuLines[static_cast<size_t>(r.item - 1)];
  ui::FreeMenuLines(s);
  if (edit) {
    s.input.LastKey = key::CtrlY;
    return false;
  }
  if (r.cancelled || r.item < 1) {
    s.input.LastKey = opened;
    return false;
  }
  // The menu line carries its two-character letter prefix.
  text =
      DefinedCommandOf(chosen.size() > 2 ? std::string_view(chosen).substr(2) : std::string_view());
  if (text.empty()) {
    s.input.LastKey = opened;
    return false;
  }
  return true;
}

void EditDefinedCommands(Session& s) {
  s.editor.CommandsFileMode = true;
  (void)editor::EditFullScreen(s, DefinedCommandsFileName(s), ui::EditorKind::FullEdit);
  s.editor.CommandsFileMode = false;
}

}  // namespace pellmar::lists
