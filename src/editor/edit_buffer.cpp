// The edit buffer: one string of the file's bytes, an index of line starts rebuilt after
// a change (a scan of at most 64 KB), and the block kept in step with the lines.
#include "editor/edit_buffer.hpp"

#include <algorithm>

namespace pellmar::editor {

void EditBuffer::Load(std::string_view bytes) {
  // With no Ctrl-Z, z is npos: the text takes everything and the tail stays empty. The test for
  // the tail is needed, since substr(npos) would throw.
  size_t z = bytes.find('\x1A');
  text_.assign(bytes.substr(0, z));
  tail_.assign(z == std::string_view::npos ? std::string_view{} : bytes.substr(z));
  size_t lf = text_.find('\n');
  // Only the first line end decides. The lf > 0 test keeps a text that begins with LF from reading
  // before its start.
  newLineEnd_ = (lf != std::string::npos && lf > 0 && text_[lf - 1] == '\r') ? "\r\n" : "\n";
  Modified = false;
  Block.Clear();
  Dirty();
}

std::string EditBuffer::Bytes() const { return text_ + tail_; }

void EditBuffer::Index() const {
  if (indexed_) return;
  starts_.assign(1, 0);
  for (size_t i = text_.find('\n'); i != std::string::npos; i = text_.find('\n', i + 1)) {
    starts_.push_back(i + 1);
  }
  indexed_ = true;
}

int EditBuffer::LineCount() const {
  Index();
  return static_cast<int>(starts_.size());
}

size_t EditBuffer::LineStart(int n) const {
  Index();
  n = std::clamp(n, 1, static_cast<int>(starts_.size()));
  return starts_[static_cast<size_t>(n - 1)];
}

// The view points into text_, so it must not be used after a change to the text.
std::string_view EditBuffer::Line(int n) const {
  Index();
  if (n < 1 || n > static_cast<int>(starts_.size())) return {};
  size_t b = starts_[static_cast<size_t>(n - 1)];
  size_t e =
      n < static_cast<int>(starts_.size()) ? starts_[static_cast<size_t>(n)] - 1 : text_.size();
  // The last line has no LF, so a CR at its end stays part of it. The e > b test keeps an empty
  // line from looking at the byte before it.
  if (e > b && e < text_.size() && text_[e] == '\n' && text_[e - 1] == '\r') --e;
  return std::string_view(text_).substr(b, e - b);
}

std::string_view EditBuffer::LineEndOf(int n) const {
  Index();
  if (n < 1 || n >= static_cast<int>(starts_.size())) return {};
  size_t lf = starts_[static_cast<size_t>(n)] - 1;
  size_t b = starts_[static_cast<size_t>(n - 1)];
  if (lf > b && text_[lf - 1] == '\r') return std::string_view(text_).substr(lf - 1, 2);
  return std::string_view(text_).substr(lf, 1);
}

void EditBuffer::ShiftBlock(int fromLine, int delta) {
  if (!Block.Defined() || delta == 0) return;
  if (fromLine <= Block.Begin) {
    Block.Begin += delta;
    Block.End += delta;
  } else if (fromLine <= Block.End + (delta > 0 ? 0 : 1)) {
    Block.End += delta;
  }
  if (Block.Begin < 1 || Block.End < Block.Begin) Block.Clear();
}

// Expects text without a line feed, because the block is not adjusted here. An equal text leaves
// Modified alone.
bool EditBuffer::ReplaceLine(int n, std::string_view text) {
  if (n < 1 || n > LineCount()) return false;
  std::string_view old = Line(n);
  if (old == text) return true;
  if (text.size() > old.size() && !RoomFor(text.size() - old.size())) return false;
  size_t b = LineStart(n);
  text_.replace(b, old.size(), text);
  Modified = true;
  Dirty();
  return true;
}

// Both limits are checked before anything changes, so a refused break leaves text and block as
// they were.
BreakResult EditBuffer::InsertBreak(int n, int column) {
  if (LineCount() >= MaxLines) return BreakResult::LineLimit;
  if (!RoomFor(newLineEnd_.size())) return BreakResult::BufferFull;
  n = std::clamp(n, 1, LineCount());
  int len = LineLength(n);
  column = std::clamp(column, 1, len + 1);
  text_.insert(LineStart(n) + static_cast<size_t>(column - 1), newLineEnd_);
  Modified = true;
  Dirty();
  // A break inside or at the end of a block line makes the block one line longer; a
  // break in column 1 of the block's first line moves the whole block down.
  if (Block.Defined()) {
    if (n < Block.Begin || (n == Block.Begin && column == 1)) {
      ShiftBlock(1, 1);
    } else if (n <= Block.End) {
      ++Block.End;
    }
  }
  return BreakResult::Done;
}

void EditBuffer::DeleteLine(int n) {
  int count = LineCount();
  if (n < 1 || n > count) return;
  if (count == 1) {
    if (!text_.empty()) Modified = true;
    text_.clear();
    Block.Clear();
    Dirty();
    return;
  }
  RemoveLines(n, n);
}

void EditBuffer::RemoveLines(int first, int last) {
  int count = LineCount();
  first = std::max(first, 1);
  last = std::min(last, count);
  if (first > last) return;
  size_t b = LineStart(first);
  size_t e = last < count ? LineStart(last + 1) : text_.size();
  if (last == count && first > 1) {
    // The text's last lines go with the line end in front of them.
    b -= LineEndOf(first - 1).size();
  }
  text_.erase(b, e - b);
  Modified = true;
  Dirty();
  if (Block.Defined()) {
    int n = last - first + 1;
    if (last < Block.Begin) {
      Block.Begin -= n;
      Block.End -= n;
    } else if (first > Block.End) {
      // after the block: nothing moves
    } else {
      // The removed lines overlap the block: what is left of it stays marked.
      int keepBefore = std::max(0, first - Block.Begin);
      int keepAfter = std::max(0, Block.End - last);
      int newBegin = std::min(Block.Begin, first);
      Block.Begin = newBegin;
      Block.End = newBegin + keepBefore + keepAfter - 1;
    }
    if (Block.Begin < 1 || Block.End < Block.Begin) Block.Clear();
  }
}

void EditBuffer::JoinWithPrevious(int n) {
  if (n < 2 || n > LineCount()) return;
  size_t start = LineStart(n);
  // Measured before the erase, as it may be one byte or two.
  size_t endLen = LineEndOf(n - 1).size();
  text_.erase(start - endLen, endLen);
  Modified = true;
  Dirty();
  if (Block.Defined()) {
    // When the block's first line is joined, the line above takes its place in the block: 5..7
    // with n = 5 becomes 4..6.
    if (n <= Block.Begin) {
      ShiftBlock(1, -1);
    } else if (n <= Block.End) {
      --Block.End;
    }
    if (Block.End < Block.Begin) Block.Clear();
  }
}

bool EditBuffer::InsertAtLine(int n, std::string_view bytes) {
  if (bytes.empty()) return true;
  int count = LineCount();
  std::string add(bytes);
  bool atEnd = n > count;
  // A text ending in LF has an empty last line and needs no extra line end: "a\n" plus "c\n" gives
  // "a\nc\n", while "a" plus "c\n" gives the same through the added one.
  if (atEnd && !text_.empty() && Line(count).size() + LineEndOf(count).size() > 0) {
    // Appending after the last line: it first gets a line end of its own.
    add.insert(0, newLineEnd_);
  }
  if (!RoomFor(add.size())) return false;
  int before = count;
  size_t at = atEnd ? text_.size() : LineStart(n);
  text_.insert(at, add);
  Modified = true;
  Dirty();
  // Dirty() must come first, so that LineCount() scans the new text.
  int added = LineCount() - before;
  if (Block.Defined() && !atEnd) {
    // Lines inserted at the block's first line push it down; further inside they become part of
    // it.
    if (n <= Block.Begin) {
      Block.Begin += added;
      Block.End += added;
    } else if (n <= Block.End) {
      Block.End += added;
    }
  }
  return true;
}

std::string EditBuffer::LinesBytes(int first, int last) const {
  int count = LineCount();
  first = std::max(first, 1);
  last = std::min(last, count);
  if (first > last) return {};
  size_t b = LineStart(first);
  size_t e = last < count ? LineStart(last + 1) : text_.size();
  std::string out = text_.substr(b, e - b);
  if (last == count) out += newLineEnd_;
  return out;
}

}  // namespace pellmar::editor
