// The renderer with a Unicode overlay: characters beyond code page 437 go out as their
// UTF-8, a two-column character is drawn and replaced as a whole, whatever is drawn over
// an overlay cell afterwards shows instead of it, and nothing in an overlay reaches the
// terminal as a control.
#include <gtest/gtest.h>

#include <string>

#include "platform/renderer.hpp"

namespace pellmar::platform {
namespace {

constexpr const char* kOpen = "\x1b[?2026h";
constexpr const char* kClose = "\x1b[?2026l";

struct RendererUnicode : testing::Test {
  VideoBuffer video;
  Renderer renderer;
  std::string out;
  RendererUnicode() {
    video.Shape = CursorShape::Hidden;
    video.Unicode.assign(video.Cells.size(), {});
    Next();
  }
  std::string Next() {
    out.clear();
    renderer.Render(video, out);
    return out;
  }
  void Put(int row, int column, uint8_t ch, std::string utf8 = {}, bool covered = false) {
    Cell& c = video.At(row, column);
    c = {ch, 7};
    video.Unicode[static_cast<size_t>(row - 1) * 80 + (column - 1)] = {std::move(utf8), covered,
                                                                       ch};
  }
  void Wide(int row, int column, const std::string& utf8) {
    Put(row, column, 0, utf8);
    Put(row, column + 1, 0, {}, true);
  }
};

TEST_F(RendererUnicode, SendsTheCharactersAndLetsATwoColumnOneCoverItsRightHalf) {
  Wide(1, 1, "\xE6\x97\xA5");
  Put(1, 3, 'x');
  Put(2, 1, 0, "\xC5\x93");  // a narrow character beyond CP437
  EXPECT_EQ(Next(), std::string(kOpen) + "\x1b[H\xE6\x97\xA5x\x1b[2H\xC5\x93" + kClose);
  EXPECT_EQ(Next(), "");
  // Changing the right half redraws the whole character.
  Wide(1, 1, "\xE6\x9C\xAC");
  EXPECT_EQ(Next(), std::string(kOpen) + "\x1b[H\xE6\x9C\xAC" + kClose);
}

TEST_F(RendererUnicode, WhatIsDrawnOverAnOverlayCellShowsInstead) {
  Wide(1, 1, "\xE6\x97\xA5");
  Put(1, 3, 0, "\xC5\x93");
  Next();
  // A box edge over the right half and over the narrow character, written the toolkit's
  // way: the cells change, the overlay entries stay behind.
  video.At(1, 2) = {0xB3, 0x70};
  video.At(1, 3) = {0xC4, 0x70};
  std::string sent = Next();
  EXPECT_EQ(sent.find("\xE6\x97\xA5"), std::string::npos);
  EXPECT_EQ(sent.find("\xC5\x93"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[H \x1b[30;47m\xE2\x94\x82\xE2\x94\x80"), std::string::npos) << sent;
  // The box goes, the cells are what they were: the characters come back.
  video.At(1, 2) = {0, 7};
  video.At(1, 3) = {0, 7};
  sent = Next();
  EXPECT_NE(sent.find("\xE6\x97\xA5\xC5\x93"), std::string::npos) << sent;
  // A shadow changes the colour only: the character stays, in the new colour.
  video.At(1, 3).Attr = 0x08;
  sent = Next();
  EXPECT_NE(sent.find("\x1b[90m\xC5\x93"), std::string::npos) << sent;
}

TEST_F(RendererUnicode, ControlsInTheOverlayNeverReachTheTerminal) {
  Put(1, 1, ' ', "\x1b]0;title\x07");
  Put(1, 2, ' ',
      "\xC2\x9B"
      "31m");                  // C1 CSI
  Put(1, 3, ' ', "\xE2\x82");  // cut short
  EXPECT_EQ(Next(), std::string(kOpen) + "\x1b[H???" + kClose);
}

}  // namespace
}  // namespace pellmar::platform
