// The help file: a sequence of 95-byte records, each one scrambled text of at most 94
// characters behind its length byte. Records 1 to 3 index topics 1-25, 26-50 and 51-75
// (three digits per topic from character 3 on: its header record plus one); a topic is a
// header record (height at characters 6-7, width at 9-10), its title, its height - 1 lines
// and one more record that is read but not shown. The compiler lays topics out one after
// the other, so that the record after a topic's last line is the next topic's header.
// The text is code page 437; bytes 1, 2 and 3 are the highlight switches of marked text
// and "%%" stands for the program's base name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/scramble.hpp"

namespace pellmar::editor {

constexpr int HelpRecordSize = 95;
constexpr int HelpTextMax = 94;
constexpr int HelpTopicCount = 75;
using config::HelpScrambleKey;  // the help file's own key byte of the scramble
// Largest sizes a topic may have: the window fits an 80 x 24 screen.
constexpr int HelpMaxHeight = 23;
constexpr int HelpMaxWidth = 74;

struct HelpTopic {
  int Number = 0;  // 1 .. 75
  std::string Title;
  int Width = 0;                   // columns of text
  std::vector<std::string> Lines;  // the height is Lines.size() + 1
  int Height() const { return static_cast<int>(Lines.size()) + 1; }
};

// Reads record r (from 0) into text, unscrambled; false when the record cannot be read
// whole or its length byte is beyond 94.
using HelpRecordReader = std::function<bool(int record, std::string& text)>;

// One record's text from its 95 bytes; nullopt when its length byte is beyond 94.
std::optional<std::string> DecodeHelpRecord(std::string_view record);
std::string EncodeHelpRecord(std::string_view text);

enum class HelpReadResult : uint8_t { Ok, ReadError };
// Reads topic 1 .. 75 through the record reader, as the viewer does: the index, the
// header, the title and the lines (trailing characters of code 32 or less removed), and
// the record after the last line, which must exist. A topic outside 1 .. 75, an index or
// header entry that is not a number, or a record that cannot be read is a read error.
HelpReadResult ReadHelpTopic(const HelpRecordReader& read, int number, HelpTopic& topic);

// The whole file from topics (at most one per number). Topics that are not given get
// index entries that read as errors. Returns false with a reason when the topics do not
// fit the layout (a text over 94 characters, more records than three digits can index).
bool BuildHelpFile(const std::vector<HelpTopic>& topics, std::string& bytes, std::string& error);

// Every topic of a file, through ReadHelpTopic over the bytes; topics that read as
// errors are left out.
std::vector<HelpTopic> ReadHelpFile(std::string_view bytes);
// A record reader over the bytes of a whole file.
HelpRecordReader HelpBytesReader(std::string_view bytes);

// How many columns a text takes on the screen: the switch bytes take none, and "%%"
// stands for a base name of baseNameLength characters.
int HelpVisibleLength(std::string_view text, int baseNameLength);
// Replaces "%%" by the base name: all of them, or only the first.
std::string ExpandBaseName(std::string_view text, std::string_view baseName, bool firstOnly);

}  // namespace pellmar::editor
