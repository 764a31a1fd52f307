// The renderer: turns the video buffer into terminal bytes. It remembers what it last
// sent and writes only the cells that changed: one cursor move per run of changed cells
// (the shorter of the absolute and the relative form; a short gap of unchanged cells in
// the current colour is written through instead),
// an SGR change only where the attribute changes, all inside synchronized-output
// brackets (CSI ?2026h / l). DOS colours go to the 16 ANSI colours (bits 0 and 2
// swapped; foreground 8-15 as 90-97; bit 7 is blink); characters go out as the UTF-8 of
// their CP437 glyph, or as the character of the buffer's Unicode overlay where a cell has
// one (a two-column character covers the cell to its right). A band of rows that moved by one row
// (a text scrolled by one line) is scrolled on the terminal, so that only the new row is written.
// The cursor shape goes out as DECSCUSR (line = steady underline, block and half = steady block,
// hidden = cursor off; the Linux console has its own).
//
// Output is appended to a byte sink, so that tests see every byte and the console can
// hand the whole frame to the terminal in one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.hpp"

namespace pellmar::platform {

class Renderer {
 public:
  // Forgets what the terminal shows: the next Render clears the screen and draws all.
  void Invalidate();
  // Monochrome terminals: attributes become bold, underline, reverse and blink.
  void SetMonochrome(bool on);
  // Colour switched off (the black-and-white mode): every attribute is shown in greys.
  void SetGreys(bool on);
  // The Linux console ignores DECSCUSR: its cursor size is set with CSI ? n c instead
  // (and there the half cursor is a real half-cell cursor).
  void SetLinuxCursor(bool on) { linuxCursor_ = on; }
  // Appends the bytes that bring the terminal to `video`; returns how many.
  size_t Render(const VideoBuffer& video, std::string& sink);
  // Bytes Render has produced since the renderer was made.
  uint64_t BytesWritten() const { return bytesWritten_; }
  // The bytes a Render of `video` would produce now, without changing what is remembered.
  size_t BytesFor(const VideoBuffer& video) const;

  // SGR parameters that set a DOS attribute from nothing (tests and the restore path).
  static std::string AttributeSgr(uint8_t attr, bool monochrome = false);
  // The same in greys (SetGreys).
  static std::string GreyAttributeSgr(uint8_t attr);
  // The DECSCUSR number for a shape (0 for hidden, which switches the cursor off instead).
  static int ShapeCode(CursorShape shape);
  // The bytes that set a visible cursor shape on this terminal.
  std::string ShapeSequence(CursorShape shape) const;

 private:
  // Draws the changed cells of a buffer with a Unicode overlay (or one that had one).
  void RenderUnicodeRows(const VideoBuffer& video, bool full, std::string& out);
  void SetAttr(uint8_t attr, std::string& out);
  // Writes the unchanged cells from column up to the next changed cell of the row when
  // that costs fewer bytes than moving over them; column then stands on that cell.
  bool FillGap(const VideoBuffer& video, int row, int& column, std::string& out);
  void ScrollIfShifted(const VideoBuffer& video, std::string& out, std::vector<char>& force);

  bool valid_ = false;
  bool monochrome_ = false;
  bool greys_ = false;
  bool linuxCursor_ = false;
  int rows_ = 0, columns_ = 0;
  std::vector<Cell> shown_;
  std::vector<UnicodeCell> shownUnicode_;  // empty while no overlay was drawn
  int cursorRow_ = 0, cursorColumn_ = 0;   // where the terminal cursor is after drawing
  CursorShape shape_ = CursorShape::Line;
  bool cursorVisible_ = true;
  int sgr_ = -1;             // the attribute the terminal draws with, -1 when unknown
  bool shapeKnown_ = false;  // shape_ was sent since the last full redraw
  bool shownKnown_ = false;  // cursorVisible_ was sent since the last full redraw
  uint64_t bytesWritten_ = 0;
};

}  // namespace pellmar::platform
