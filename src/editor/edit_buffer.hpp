// The edit buffer and its line model: the whole text of one file as one block of bytes.
//
// The text keeps the file's own bytes: every line end stays as it was in the file (LF or
// CR LF, also mixed), so that a file opened and saved without an edit is written back
// byte for byte. A line is the bytes up to its LF, without a CR just before the LF; a CR
// anywhere else is an ordinary character. New line breaks get the line end the file
// used first (LF for a new or one-line file). The bytes from the first Ctrl-Z on are kept
// aside as the tail: they are not shown or edited, and saving writes them back after the
// text. Line numbers are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellmar::editor {

// The buffer's fixed capacity: the text, its end-of-text byte and the tail together.
constexpr size_t Capacity = 65524;
// A file must fit in the capacity minus 3 bytes to be edited.
constexpr size_t MaxFileSize = Capacity - 3;
// Characters of a line while it is edited (the cursor may stand one column further).
constexpr int MaxLineLength = 254;
constexpr int MaxColumn = 255;
constexpr int MaxLines = 32767;

enum class BreakResult : uint8_t { Done, BufferFull, LineLimit };

// The line block: whole lines Begin..End (End is the block's last line). Defined when
// Begin <= End and both are set; a hidden block keeps its lines but counts as absent.
struct EditBlock {
  int Begin = 0, End = 0;
  bool Hidden = false;
  bool Defined() const { return Begin >= 1 && End >= Begin; }
  bool Visible() const { return Defined() && !Hidden; }
  void Clear() { *this = {}; }
};

class EditBuffer {
 public:
  // Replaces the whole contents with the bytes of a file (the tail split off).
  void Load(std::string_view bytes);
  // The bytes a save writes: the text and the tail.
  std::string Bytes() const;

  int LineCount() const;
  size_t LineStart(int n) const;            // offset of line n's first byte
  std::string_view Line(int n) const;       // line n without its line end
  std::string_view LineEndOf(int n) const;  // "", "\n" or "\r\n"
  int LineLength(int n) const { return static_cast<int>(Line(n).size()); }

  // Number of bytes held, counted as the buffer's capacity counts them (text, the
  // end-of-text byte and the tail).
  size_t Length() const { return text_.size() + 1 + tail_.size(); }
  // True when count more bytes fit, with the 2 bytes of reserve.
  bool RoomFor(size_t count) const { return Length() + count + 2 <= Capacity; }

  // Changing the text. Every change sets Modified and keeps the block in step.
  bool ReplaceLine(int n, std::string_view text);  // false when the growth does not fit
  BreakResult InsertBreak(int n, int column);      // before 1-based column (clamped to the line)
  void DeleteLine(int n);                          // the only line is emptied instead
  void JoinWithPrevious(int n);                    // removes the line end before line n (n >= 2)
  // Inserts whole bytes at the start of line n (they end with a line end unless n is past
  // the last line); false when they do not fit. The lines are counted again.
  bool InsertAtLine(int n, std::string_view bytes);
  // Removes lines first..last with their line ends.
  void RemoveLines(int first, int last);
  // The bytes of lines first..last with their line ends (the last line's end is added
  // as the buffer's own line end when the text ends there, so that the copy is whole lines).
  std::string LinesBytes(int first, int last) const;

  std::string_view Text() const { return text_; }
  std::string_view Tail() const { return tail_; }
  const std::string& NewLineEnd() const { return newLineEnd_; }

  bool Modified = false;
  EditBlock Block;

 private:
  void Index() const;
  void Dirty() { indexed_ = false; }
  void ShiftBlock(int fromLine, int delta);

  std::string text_;
  std::string tail_;
  std::string newLineEnd_ = "\n";
  mutable std::vector<size_t> starts_{0};
  mutable bool indexed_ = true;
};

}  // namespace pellmar::editor
