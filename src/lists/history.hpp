// The DOS command history (24 entries, kept across runs in UserFileStem + ".HIS") and the
// defined-commands list (UserFileStem + ".CMD", a text file the user writes): the two
// pick lists of the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellmar {
struct Session;
}

namespace pellmar::lists {

constexpr int HistorySize = 24;
constexpr size_t MaxCommand = 127;
// The defined-commands file: lines read up to 80 characters, at most 1000 of them.
constexpr size_t MaxDefinedLine = 80;
constexpr size_t MaxDefinedLines = 1000;

// The lines of a text file's bytes: each ends in LF or CR LF (the last may end without;
// carriage returns at the end of a line are part of its line end);
// every line is cut to maxLength, and no more than maxLines are given. crlf tells whether
// the first line end was CR LF. Lines holding a NUL byte, which no command can hold, come
// back empty.
std::vector<std::string> SplitTextLines(std::string_view bytes, size_t maxLines, size_t maxLength,
                                        bool* crlf = nullptr);

// The history from a history file's bytes: the non-empty lines among the first 24, in
// their order, each cut to 127 characters.
struct HistoryText {
  std::vector<std::string> Entries;
  bool CrLf = false;
};
HistoryText ParseHistoryText(std::string_view bytes);
// The file's text: exactly 24 lines, entry 1 first, empty lines for entries not in use
// (and for those holding a line end, kept for the run only).
std::string FormatHistoryText(const Session& s);
// The menu items of a defined-commands file's bytes: its non-empty lines (at most 1000,
// each cut to 80 characters).
std::vector<std::string> ParseDefinedCommands(std::string_view bytes);
// What a chosen defined-commands line runs: the text before the first ";", trimmed.
std::string DefinedCommandOf(std::string_view line);

void ClearHistory(Session& s);
// Loads (save false) or writes (save true) the history file; the DOS error code, 0 on
// success. A failed load leaves the history as it was.
int LoadSaveHistory(Session& s, bool save);
void LoadHistory(Session& s);
void SaveHistory(Session& s);
// Appends a command as the newest entry; the same command (regardless of letter case)
// twice in a row is stored once, and the 25th drops the oldest.
void AddToHistory(Session& s, std::string_view command);
int HistoryCount(const Session& s);
// Entry index (1 to 24); empty outside.
std::string HistoryEntry(const Session& s, int index);

// The "DOS command history" pick list (backquote and Alt+F8 on the command line): true
// when an entry was chosen into text (the whole entry, however long).
bool HistoryMenu(Session& s, std::string& text);
// The "Defined DOS commands" pick list ("~"): true when a command was chosen into text.
// False otherwise; the last key (LastKey) is then Ctrl+Y when the file is to be edited
// (it does not exist yet, or F4 was pressed), else left as the caller set it.
bool CommandsMenu(Session& s, std::string& text);
// Ctrl+Y: the defined-commands file in the full-screen editor.
void EditDefinedCommands(Session& s);
// The names of the two files.
std::string HistoryFileName(const Session& s);
std::string DefinedCommandsFileName(const Session& s);

}  // namespace pellmar::lists
