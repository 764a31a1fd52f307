// The viewer of qxv: one file on the whole screen, in text or hex mode.
//
// Row 1 is the status line (the file's name, where the view stands, the mode), the last
// row the function-key bar in Pellmar's long style, following the Shift and Alt keys; the
// rows between show the file. Text mode shows lines (wrapped at the screen's width, or cut
// and scrolled sideways), hex mode 16 bytes a row with their offset and their CP437 glyphs.
// Every move reads only the lines around the place it goes to (text_layout.hpp), so
// opening, paging and jumping to the end cost the same for any size of file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qxv/pages.hpp"
#include "qxv/search.hpp"
#include "qxv/text_layout.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::qxv {

// Where the view stands and how it shows the file; the moves keep it within the file.
class View {
 public:
  View(Pages& pages, int height);

  void SetHeight(int height);
  int Height() const { return height_; }
  bool Hex() const { return hex_; }
  bool Wrapped() const { return wrap_; }
  void SetHex(bool on);
  void SetWrap(bool on);
  uint64_t Top() const { return top_; }
  int Left() const { return left_; }
  // The line number of the top row, when known (counted from the start as far as needed).
  std::optional<uint64_t> TopLine();
  // Counts lines on towards the top row by at most budget bytes, while the top row's line
  // is not known; true when it has become known.
  bool CountTowardsTop(uint64_t budget);
  // The offset just past the last byte shown.
  uint64_t ScreenEnd();

  void Down(int rows);
  void Up(int rows);
  void PageDown() { Down(height_ > 1 ? height_ - 1 : 1); }
  void PageUp() { Up(height_ > 1 ? height_ - 1 : 1); }
  void Home();
  void End();
  void Sideways(int columns);
  // Puts the row that holds offset at the top (at most as far as End would go).
  void GoToOffset(uint64_t offset);
  // Puts line n at the top; false when stopped.
  bool GoToLine(uint64_t line, const Progress& progress);
  // Shows offset with some rows of context above it, and its column (unwrapped).
  void Reveal(uint64_t offset, uint64_t length);

  // The search match shown, if any.
  std::optional<std::pair<uint64_t, uint64_t>> Match;

  TextLayout& Layout() { return layout_; }
  Pages& Bytes() { return pages_; }
  // The first top row from which the last row of the file is on the screen.
  uint64_t EndTop();

 private:
  uint64_t RowStart(uint64_t pos);
  uint64_t NextRow(uint64_t row);
  uint64_t PrevRow(uint64_t row);
  void SetTop(uint64_t top, std::optional<uint64_t> line);

  Pages& pages_;
  TextLayout layout_;
  LineIndex lines_;
  int height_;
  bool hex_ = false, wrap_ = true;
  uint64_t top_ = 0;
  std::optional<uint64_t> topLine_ = 1;  // tracked through moves; lost by a jump
  int left_ = 0;
};

// Runs the viewer on the session's screen until F10 or Esc. title is what the status line
// names the file by (UTF-8).
void RunViewer(Session& s, Pages& pages, const std::string& title,
               const std::function<uint64_t()>& refreshSize);

}  // namespace pellmar::qxv
