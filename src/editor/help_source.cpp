// The readable source of the help file.
#include "editor/help_source.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/cp437.hpp"

namespace pellmar::editor {

namespace {

// The longest base name a DOS program can have, for the checks of what fits.
constexpr int LongestBaseName = 8;

// Gives -1 for anything but a hex digit, which ParseText uses to tell an escape from plain text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsEscapable(char c) { return c == '{' || c == '}' || c == '<' || c == '>' || c == '\\'; }

// One line of text from the source form; false with the reason.
bool ParseText(std::string_view in, bool marks, std::string& out, std::string& why) {
  out.clear();
  // The opening character of the mark now open, or 0. One variable is enough because marks do not
  // nest.
  char open = 0;
  for (size_t i = 0; i < in.size();) {
    char c = in[i];
    // Escapes are tried before marks, so "\{" gives a plain brace. A backslash that begins no
    // escape falls through and is kept as text.
    if (c == '\\' && i + 1 < in.size() && IsEscapable(in[i + 1])) {
      out += in[i + 1];
      i += 2;
      continue;
    }
    if (c == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && HexValue(in[i + 2]) >= 0 &&
        HexValue(in[i + 3]) >= 0) {
      // "\x1B" gives 1 * 16 + 11 = 27. A switch byte written this way does not touch open, so it
      // needs no closing mark.
      out += static_cast<char>(HexValue(in[i + 2]) * 16 + HexValue(in[i + 3]));
      i += 4;
      continue;
    }
    if (marks && (c == '{' || c == '<')) {
      if (open) {
        why = std::string("\"") + c + "\" inside a mark: marks do not nest";
        return false;
      }
      open = c;
      // The switches toggle: the closing mark writes the same byte as the opening one, 1 for
      // braces and 2 for angle brackets.
      out += c == '{' ? '\x01' : '\x02';
      ++i;
      continue;
    }
    if (marks && (c == '}' || c == '>')) {
      char want = c == '}' ? '{' : '<';
      if (open != want) {
        why = std::string("\"") + c + "\" closes no \"" + want + "\"";
        return false;
      }
      open = 0;
      out += c == '}' ? '\x01' : '\x02';
      ++i;
      continue;
    }
    if (static_cast<uint8_t>(c) < 32 || c == 127) {
      why = "a control character: write it as \\xHH";
      return false;
    }
    if (static_cast<uint8_t>(c) < 0x80) {
      out += c;
      ++i;
      continue;
    }
    // What is left is a byte of 0x80 or more, the start of a UTF-8 sequence. It becomes one byte
    // of code page 437, and i moves on by the whole sequence.
    char32_t cp = 0;
    size_t length = 0;
    uint8_t b = 0;
    if (platform::DecodeUtf8(in.substr(i), cp, length) != platform::Utf8Status::Ok ||
        !platform::UnicodeToCp437(cp, b)) {
      why = "a character that code page 437 does not have";
      return false;
    }
    out += static_cast<char>(b);
    i += length;
  }
  if (open) {
    why = std::string("\"") + open + "\" is not closed";
    return false;
  }
  // What trails the text is dropped as the reader drops it (a closing mark too: the next
  // line starts afresh), so that the source and the file hold the same text.
  while (!out.empty() && static_cast<uint8_t>(out.back()) <= 32) out.pop_back();
  return true;
}

// The source form of a text; without marks (a title) the switch bytes are written as
// "\xHH".
std::string FormatText(std::string_view text, bool marks) {
  std::string out;
  // Follows the marks as ParseText will when it reads the result, so that a switch byte can be
  // written as an opening or a closing mark.
  char open = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    // A switch of the other kind inside an open mark matches neither case and is written as "\xHH"
    // further down, because ParseText refuses nested marks: bytes 1, 2 give "{\x02".
    if (marks && (b == 1 || b == 2)) {
      char mark = b == 1 ? '{' : '<';
      if (!open) {
        out += mark;
        open = mark;
        continue;
      }
      if (open == mark) {
        out += b == 1 ? '}' : '>';
        open = 0;
        continue;
      }
    }
    if (text[i] == '\\') {
      // Escaped when what follows would read as an escape: a mark, an escapable
      // character, an "x" or a byte written as "\xHH".
      // At the end a mark still open is closed right after it.
      auto next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1])
                                      : static_cast<uint8_t>(open ? '}' : ' ');
      bool escape = IsEscapable(static_cast<char>(next)) || next == 'x' || next < 32 ||
                    next == 127 || next == 255;
      out += escape ? "\\\\" : "\\";
      continue;
    }
    // Literal marks are escaped in titles as well; ParseText undoes the escape with or without
    // marks.
    if (IsEscapable(text[i])) {
      out += '\\';
      out += text[i];
      continue;
    }
    if (b < 32 || b == 127 || b == 255) {
      char buf[8];
      // Two digits at all times, since ParseText takes an escape with exactly two: byte 3 becomes
      // "\x03".
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
      continue;
    }
    if (b < 128)
      out += text[i];
    else
      platform::AppendUtf8(out, platform::Cp437ToUnicode(b));
  }
  // ParseText refuses an open mark at the end of a line. The switch byte this adds is trimmed
  // again on reading: byte 1 and "a" give "{a}", which reads back as byte 1 and "a".
  if (open) out += open == '{' ? '}' : '>';
  return out;
}

// Removing "\r" lets sources with CR LF line ends read like those with LF.
std::string TrimEnd(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r')) --n;
  return std::string(s.substr(0, n));
}

// "word value" pairs of a topic line: "topic 41 width 60 height 9".
bool ParseTopicLine(std::string_view line, int& number, int& width, int& height) {
  std::istringstream in{std::string(line)};
  std::string word;
  bool haveNumber = false;
  // The pairs may come in any order, and a repeated word takes its last value. A word without a
  // number or an unknown word fails the line. Width and height keep the caller's values when left
  // out.
  while (in >> word) {
    int value = 0;
    if (!(in >> value)) return false;
    if (word == "topic") {
      number = value;
      haveNumber = true;
    } else if (word == "width") {
      width = value;
    } else if (word == "height") {
      height = value;
    } else {
      return false;
    }
  }
  return haveNumber;
}

// A topic still being collected. The stated height is kept apart because HelpTopic derives its own
// from the lines; 0 means that none was stated.
struct Pending {
  HelpTopic topic;
  // The "topic" line, to which Finish ties its errors, since it runs when the reading is already
  // further on.
  int line = 0;
  int height = 0;
  bool hasTitle = false;
};

// Makes the checks that need the whole topic, then moves it into topics, so p.topic must not be
// used after success.
bool Finish(Pending& p, std::vector<HelpTopic>& topics, HelpSourceError& error) {
  auto fail = [&](const std::string& why) {
    error = {p.line, "topic " + std::to_string(p.topic.Number) + ": " + why};
    return false;
  };
  HelpTopic& t = p.topic;
  if (!p.hasTitle || t.Title.empty()) return fail("no title");
  if (t.Number < 1 || t.Number > HelpTopicCount) return fail("numbers run from 1 to 75");
  for (const HelpTopic& other : topics)
    if (other.Number == t.Number) return fail("given twice");
  // A title needs two columns more than its text. "%%" counts as 8 columns, so the title "Copy %%"
  // asks for 13 + 2 = 15.
  int widest = HelpVisibleLength(t.Title, LongestBaseName) + 2;
  for (const std::string& l : t.Lines)
    widest = std::max(widest, HelpVisibleLength(l, LongestBaseName));
  // A width left out becomes the widest need; a stated one may be larger but not smaller.
  if (t.Width == 0) t.Width = widest;
  if (widest > t.Width)
    return fail("a line or the title is wider than the width " + std::to_string(t.Width));
  if (t.Width > HelpMaxWidth) return fail("wider than " + std::to_string(HelpMaxWidth));
  // "height 9" has to come with eight text lines; without a stated height this check is skipped.
  if (p.height && p.height != t.Height())
    return fail("height " + std::to_string(p.height) + " but " + std::to_string(t.Height() - 1) +
                " lines (the height counts the title)");
  if (t.Height() > HelpMaxHeight)
    return fail("more than " + std::to_string(HelpMaxHeight - 1) + " lines");
  topics.push_back(std::move(t));
  return true;
}

}  // namespace

// On an error topics keeps those finished before it, and error names the line and the reason.
bool ParseHelpSource(std::string_view source, std::vector<HelpTopic>& topics,
                     HelpSourceError& error) {
  topics.clear();
  std::optional<Pending> current;
  int lineNo = 0;
  size_t at = 0;
  while (at <= source.size()) {
    size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string line = TrimEnd(source.substr(at, end - at));
    // Moving past the line end also ends the loop when the last line has no newline, as at then
    // exceeds the size.
    at = end + 1;
    ++lineNo;
    // Skipped lines have been counted already, so error line numbers match the source. An empty
    // line inside a topic has to be written as "|".
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = {lineNo, why};
      return false;
    };
    if (line.rfind("topic", 0) == 0) {
      // The previous topic is finished first, because emplace destroys it.
      if (current && !Finish(*current, topics, error)) return false;
      current.emplace();
      current->line = lineNo;
      if (!ParseTopicLine(line, current->topic.Number, current->topic.Width, current->height))
        return fail("expected \"topic N\", optionally with \"width W\" and \"height H\"");
      continue;
    }
    if (!current) return fail("text before the first \"topic\" line");
    std::string why;
    // The line is trimmed by now, so a bare "title" lacks the space and ends at the last error
    // below.
    if (line.rfind("title ", 0) == 0) {
      if (current->hasTitle) return fail("a second title");
      if (!ParseText(line.substr(6), false, current->topic.Title, why)) return fail(why);
      current->hasTitle = true;
      continue;
    }
    if (line[0] == '|') {
      std::string_view body = std::string_view(line).substr(1);
      // One space after the bar belongs to the form; further ones are indentation and stay: "|  a"
      // gives " a".
      if (!body.empty() && body[0] == ' ') body.remove_prefix(1);
      std::string text;
      if (!ParseText(body, true, text, why)) return fail(why);
      // Counted after conversion, in bytes of the record: a UTF-8 letter counts once, and so does
      // a switch byte.
      if (text.size() > static_cast<size_t>(HelpTextMax)) return fail("more than 94 characters");
      current->topic.Lines.push_back(std::move(text));
      continue;
    }
    return fail("a line must be a \"topic\", a \"title\", a text line after \"|\" or a comment");
  }
  // No "topic" line follows the last topic, so it is finished here.
  if (current && !Finish(*current, topics, error)) return false;
  return true;
}

std::string FormatHelpSource(const std::vector<HelpTopic>& topics) {
  std::string out;
  for (const HelpTopic& t : topics) {
    if (!out.empty()) out += '\n';
    out += "topic " + std::to_string(t.Number) + " width " + std::to_string(t.Width) + " height " +
           std::to_string(t.Height()) + '\n';
    out += "title " + FormatText(t.Title, false) + '\n';
    for (const std::string& l : t.Lines) {
      std::string f = FormatText(l, true);
      // An empty text still gets its bar; ParseHelpSource would skip a blank line, and the height
      // would no longer agree.
      out += f.empty() ? "|\n" : "| " + f + '\n';
    }
  }
  return out;
}

}  // namespace pellmar::editor
