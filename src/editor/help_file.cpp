// The help file's records, index and topics.
#include "editor/help_file.hpp"

#include <algorithm>
#include <cstdio>

#include "config/scramble.hpp"

namespace pellmar::editor {

namespace {

// The number written in text at characters from .. from + count - 1 (1-based); nullopt
// when the text is too short or one of them is not a digit.
std::optional<int> Digits(std::string_view text, size_t from, size_t count) {
  // The test for from comes first because from - 1 is unsigned and would wrap at 0.
  if (from < 1 || text.size() < from - 1 + count) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[from - 1 + i];
    if (c < '0' || c > '9') return std::nullopt;
    // With from 6 and count 2, "005  09 60" gives 0, then 9. The callers ask for at most three
    // digits, so value cannot overflow.
    value = value * 10 + (c - '0');
  }
  return value;
}

// The cast to unsigned matters: as signed chars, code page 437 letters from 128 up would be
// negative and be cut off too. Highlight switches at the end go as well, being codes below 32.
std::string TrimEnd(std::string text) {
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= 32) text.pop_back();
  return text;
}

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

// The length byte is checked against both the limit and the bytes at hand before the text is cut
// out. Whatever follows the text in the record is ignored.
std::optional<std::string> DecodeHelpRecord(std::string_view record) {
  if (record.empty()) return std::nullopt;
  size_t length = static_cast<uint8_t>(record[0]);
  if (length > HelpTextMax || record.size() < length + 1) return std::nullopt;
  return config::ScrambleText(record.substr(1, length), false, HelpScrambleKey);
}

// The text must not exceed HelpTextMax, or the copy would run past the record; BuildHelpFile
// checks this before it calls. Shorter texts leave zero bytes behind them, which keeps each record
// at its fixed size.
std::string EncodeHelpRecord(std::string_view text) {
  std::string record(HelpRecordSize, '\0');
  std::string scrambled = config::ScrambleText(text, true, HelpScrambleKey);
  record[0] = static_cast<char>(scrambled.size());
  std::copy(scrambled.begin(), scrambled.end(), record.begin() + 1);
  return record;
}

HelpReadResult ReadHelpTopic(const HelpRecordReader& read, int number, HelpTopic& topic) {
  if (number < 1 || number > HelpTopicCount) return HelpReadResult::ReadError;
  std::string index;
  // Topics 1 to 25 give record 1, topic 26 gives record 2.
  if (!read((number - 1) / 25 + 1, index)) return HelpReadResult::ReadError;
  size_t k = static_cast<size_t>((number - 1) % 25 + 1);
  // Topic 41 is entry 16 of record 2, so its digits are characters 48 to 50.
  std::optional<int> entry = Digits(index, 3 * k, 3);
  // "000" marks a topic that was not given and ends here as a read error. Other entries are one
  // more than the header's record number.
  if (!entry || *entry < 1) return HelpReadResult::ReadError;
  int h = *entry - 1;
  std::string header;
  if (!read(h, header)) return HelpReadResult::ReadError;
  std::optional<int> height = Digits(header, 6, 2), width = Digits(header, 9, 2);
  if (!height || !width || *height < 1) return HelpReadResult::ReadError;

  HelpTopic t;
  t.Number = number;
  t.Width = *width;
  std::string text;
  if (!read(h + 1, text)) return HelpReadResult::ReadError;
  t.Title = TrimEnd(text);
  // The height counts the title, so a height of 9 reads eight lines, records h + 2 to h + 9; a
  // height of 1 reads none.
  for (int r = h + 2; r <= h + *height; ++r) {
    if (!read(r, text)) return HelpReadResult::ReadError;
    t.Lines.push_back(TrimEnd(text));
  }
  // The content is dropped; the read checks that the record exists.
  if (!read(h + *height + 1, text)) return HelpReadResult::ReadError;
  // The caller's topic is assigned after the last read has succeeded, so a failure leaves it as it
  // was.
  topic = std::move(t);
  return HelpReadResult::Ok;
}

// bytes is complete when the result is true; a text found too long in the last loop leaves the
// records before it in bytes.
bool BuildHelpFile(const std::vector<HelpTopic>& topics, std::string& bytes, std::string& error) {
  // Indexed by topic number, with slot 0 unused. The pointers refer into topics, and a null one
  // means that the number was not given.
  std::vector<const HelpTopic*> byNumber(HelpTopicCount + 1, nullptr);
  for (const HelpTopic& t : topics) {
    if (t.Number < 1 || t.Number > HelpTopicCount) {
      error = "topic " + std::to_string(t.Number) + ": numbers run from 1 to 75";
      return false;
    }
    if (byNumber[static_cast<size_t>(t.Number)]) {
      error = "topic " + std::to_string(t.Number) + " is given twice";
      return false;
    }
    if (t.Height() > 99 || t.Width > 99) {
      error = "topic " + std::to_string(t.Number) + ": height and width take two digits";
      return false;
    }
    byNumber[static_cast<size_t>(t.Number)] = &t;
  }

  // Records 0 to 3, then the topics by number, each header followed by the title and
  // the lines; the record after the last line is the next header, and one more record
  // closes the last topic.
  std::vector<std::string> records(4);
  records[0] = "Pellmar help file";
  // Two spaces put the first entry at character 3, where ReadHelpTopic looks for it. With 25
  // entries the record is 77 characters long.
  std::string index[3] = {std::string(2, ' '), std::string(2, ' '), std::string(2, ' ')};
  for (int n = 1; n <= HelpTopicCount; ++n) {
    std::string& entry = index[(n - 1) / 25];
    const HelpTopic* t = byNumber[static_cast<size_t>(n)];
    if (!t) {
      entry += "000";
      continue;
    }
    int h = static_cast<int>(records.size());
    // The header goes to the next free record. The first topic gets record 4 and the entry "005";
    // record 998 is the last that three digits can name.
    if (h + 1 > 999) {
      error =
          "topic " + std::to_string(n) + ": the topics need more records than the index can name";
      return false;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", h + 1);
    entry += digits;
    // Builds for example "005  09 60": the height falls on characters 6 and 7, the width on 9 and
    // 10, as ReadHelpTopic expects.
    records.push_back(std::string(digits) + "  " + TwoDigits(t->Height()) + " " +
                      TwoDigits(t->Width));
    records.push_back(t->Title);
    for (const std::string& line : t->Lines) records.push_back(line);
  }
  // Without this record the last topic would fail the reader's final read.
  records.push_back("End of the help file");
  for (int i = 0; i < 3; ++i) records[static_cast<size_t>(i + 1)] = index[i];

  bytes.clear();
  for (size_t r = 0; r < records.size(); ++r) {
    if (records[r].size() > static_cast<size_t>(HelpTextMax)) {
      error = "record " + std::to_string(r) + " holds more than 94 characters: " + records[r];
      return false;
    }
    bytes += EncodeHelpRecord(records[r]);
  }
  return true;
}

// The reader keeps the view, not a copy, so the bytes must outlive it.
HelpRecordReader HelpBytesReader(std::string_view bytes) {
  return [bytes](int record, std::string& text) {
    if (record < 0) return false;
    size_t at = static_cast<size_t>(record) * HelpRecordSize;
    // A record cut short at the end of the file is refused, not read in part.
    if (at + HelpRecordSize > bytes.size()) return false;
    std::optional<std::string> t = DecodeHelpRecord(bytes.substr(at, HelpRecordSize));
    if (!t) return false;
    text = std::move(*t);
    return true;
  };
}

std::vector<HelpTopic> ReadHelpFile(std::string_view bytes) {
  std::vector<HelpTopic> topics;
  HelpRecordReader read = HelpBytesReader(bytes);
  for (int n = 1; n <= HelpTopicCount; ++n) {
    HelpTopic t;
    if (ReadHelpTopic(read, n, t) == HelpReadResult::Ok) topics.push_back(std::move(t));
  }
  return topics;
}

int HelpVisibleLength(std::string_view text, int baseNameLength) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 1 && text[i] <= 3) continue;
    // At the last character compare sees one character, so a single "%" counts as itself. "a%%b"
    // with a base name of 8 gives 10.
    if (text.compare(i, 2, "%%") == 0) {
      n += baseNameLength;
      ++i;
      continue;
    }
    ++n;
  }
  return n;
}

std::string ExpandBaseName(std::string_view text, std::string_view baseName, bool firstOnly) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%%") == 0) {
      out += baseName;
      ++i;
      // The rest is copied unchanged, later "%%" included. When nothing follows, i + 1 equals the
      // size and substr gives an empty text.
      if (firstOnly) {
        out += text.substr(i + 1);
        return out;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace pellmar::editor
