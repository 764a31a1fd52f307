// Screen primitives on the video buffer.
#include "ui/screen.hpp"

#include "platform/terminal_console.hpp"
#include "screen_fixture.hpp"

namespace pellmar::ui {
namespace {

using platform::CursorShape;
using platform::Sound;

// Draws through the screen functions into the session's video buffer and reads the result back as
// characters and attributes, cell by cell. Positions count from 1, but argument order differs:
// text writes and the fixture's readers take row then column, while boxes, fills, scroll regions
// and GotoXY take column then row. Tests that check restoring lay down a pattern, copy the buffer
// and compare it whole after closing the box. Session settings such as CurrentAttr, LineCursor or
// RowLimit are set before the call that uses them, and the scripted console records the sounds.
class UiScreenTest : public testing::ScreenTest {};

TEST_F(UiScreenTest, TextWritesWrapAndReadBack) {
  PutText(*s, "", 3, 5, 0x1F);
  EXPECT_EQ(Row(3), std::string(80, ' '));
  EXPECT_EQ(GetText(*s, 0, 3, 5), "");

  PutText(*s, "abcd", 3, 79, 0x1F);  // past the right edge onto the next row
  EXPECT_EQ(GetText(*s, 4, 3, 79), "abcd");
  EXPECT_EQ(Text(4, 1, 2), "cd");
  EXPECT_EQ(Attr(4, 2), 0x1F);

  // Recolours the two cells left on row 3, columns 79 and 80; the text stays, and the wrapped part
  // on row 4 keeps 0x1F.
  PaintAttr(*s, 2, 3, 79, 0x4E);
  EXPECT_EQ(Attr(3, 80), 0x4E);
  EXPECT_EQ(Text(3, 79, 2), "ab");
  EXPECT_EQ(Attr(4, 1), 0x1F);

  // The control byte 0x01 is shown as 'A', 0x40 higher, and takes the second attribute so that it
  // stands out from a real letter.
  PutVisibleText(*s, std::string("x\x01y", 3), 5, 1, 0x07, 0x70);
  EXPECT_EQ(Text(5, 1, 3), "xAy");
  EXPECT_EQ(Attr(5, 1), 0x07);
  EXPECT_EQ(Attr(5, 2), 0x70);
  EXPECT_EQ(Attr(5, 3), 0x07);

  FillBox(*s, 10, 8, 12, 7, 0x55);  // Y2 < Y1: nothing
  EXPECT_EQ(Attr(7, 10), 0x07);
  FillBox(*s, 10, 7, 12, 8, 0x55);
  EXPECT_EQ(Attr(8, 12), 0x55);
  EXPECT_EQ(Attr(8, 13), 0x07);
}

// A marker byte opens its attribute, and the same byte closes it while it is the innermost open
// one. In the third case A is 0x11 and B 0x13; the second 3 then closes both switches, leaving C
// in 0x10. In the last case 1 arrives while 2 is innermost, so C shows in 0x11 instead of falling
// back to 0x10.
TEST_F(UiScreenTest, MarkedTextSwitchesFollowTheStackRule) {
  // Entry 0 colours text with no switch open; entries 1 to 3 belong to the marker bytes of the
  // same value.
  const std::array<uint8_t, 4> q{0x10, 0x11, 0x12, 0x13};
  // The literals are split after a marker because a hex escape takes in every hex digit that
  // follows: "\x03F1" would be read as one escape.
  struct Case {
    std::string text;
    std::string shown;
    std::vector<uint8_t> attrs;
  } cases[] = {
      {"\x03"
       "F1\x03\x01Lab",
       "F1Lab",
       {0x13, 0x13, 0x11, 0x11, 0x11}},
      {"\x03"
       "F1\x03\x02\x02Lab",
       "F1Lab",
       {0x13, 0x13, 0x10, 0x10, 0x10}},
      // A closing byte ends its own switch and the one open beneath it.
      {"\x01"
       "A\x03"
       "B\x03"
       "C",
       "ABC",
       {0x11, 0x13, 0x10}},
      {"\x01"
       "A\x02"
       "B\x01"
       "C",
       "ABC",
       {0x11, 0x12, 0x11}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left. The check below reads one cell more than the expected
    // text, so a marker byte that took up a cell would show.
    PutText(*s, std::string(10, ' '), 1, 1, 0x07);
    PutMarkedText(*s, c.text, 1, 1, q);
    EXPECT_EQ(Text(1, 1, static_cast<int>(c.shown.size()) + 1), c.shown + " ") << c.shown;
    for (size_t i = 0; i < c.attrs.size(); ++i)
      EXPECT_EQ(Attr(1, static_cast<int>(i) + 1), c.attrs[i])
          << "case " << c.shown << " cell " << i;
  }
}

TEST_F(UiScreenTest, ShadowedBoxDrawsFrameTitleShadowAndRestores) {
  // The pattern's attributes run from 1 to 7, so an 8 found later can only come from the shadow.
  FillPattern();
  auto before = s->video.Cells;
  BoxHandle h;
  ASSERT_TRUE(OpenBox(*s, h, {10, 5, 30, 9}, {.title = "Test", .fill = 0x1E, .frame = 0x1F}));
  // Single frame one column inside the box; top and left edges in the frame attribute.
  EXPECT_EQ(Attr(5, 10), 0x1E);
  EXPECT_EQ(Text(5, 10, 1), " ");
  EXPECT_EQ(s->video.At(5, 11).Ch, 0xDA);
  EXPECT_EQ(s->video.At(5, 29).Ch, 0xBF);
  EXPECT_EQ(s->video.At(6, 11).Ch, 0xB3);
  EXPECT_EQ(Attr(6, 11), 0x1F);
  EXPECT_EQ(Attr(6, 29), 0x1E);
  EXPECT_EQ(s->video.At(9, 11).Ch, 0xC0);
  // The bottom left corner goes with the left edge and takes 0x1F, while the bottom line and the
  // right edge take the fill attribute.
  EXPECT_EQ(Attr(9, 11), 0x1F);
  EXPECT_EQ(s->video.At(9, 20).Ch, 0xC4);
  EXPECT_EQ(Attr(9, 20), 0x1E);
  EXPECT_EQ(s->video.At(9, 29).Ch, 0xD9);
  EXPECT_EQ(Text(7, 12, 17), std::string(17, ' '));
  // Title centred between the frame columns.
  EXPECT_EQ(Text(5, 17, 6), " Test ");
  // The title and its two spaces fill 6 of the 17 columns between the frame sides, 12 to 28. Half
  // of the remaining 11, rounded down, is 5, so the leading space falls on column 17, in the frame
  // attribute.
  EXPECT_EQ(Attr(5, 17), 0x1F);
  // Shadow: two columns on the right from the second row, one row below from X1+2.
  for (int y = 6; y <= 9; ++y) {
    EXPECT_EQ(Attr(y, 31), 8);
    EXPECT_EQ(Attr(y, 32), 8);
  }
  EXPECT_NE(Attr(5, 31), 8);
  EXPECT_NE(Attr(10, 11), 8);
  EXPECT_EQ(Attr(10, 12), 8);
  EXPECT_EQ(Attr(10, 32), 8);
  EXPECT_NE(Attr(10, 33), 8);
  // Cells are stored row by row from index 0, so row 10, column 20 is 9 * 80 + 19.
  EXPECT_EQ(s->video.At(10, 20).Ch,
            before[static_cast<size_t>(9 * 80 + 19)].Ch);  // shading keeps the character

  CloseBox(*s, h);
  EXPECT_FALSE(h.Open);
  // Compares the whole buffer, so the shaded cells outside the box must be restored as well.
  EXPECT_EQ(s->video.Cells, before);
  CloseBox(*s, h);  // a closed handle does nothing
  EXPECT_EQ(s->video.Cells, before);

  // A scoped box closes itself where its scope ends, over the rectangle it opened.
  {
    Box box(*s, {10, 5, 30, 9}, {.title = "Test", .fill = 0x1E, .frame = 0x1F});
    EXPECT_EQ(s->video.At(5, 11).Ch, 0xDA);
    EXPECT_EQ(box.Area().X2, 30);
  }
  EXPECT_EQ(s->video.Cells, before);
}

TEST_F(UiScreenTest, BoxTitlesAreTrimmedCutAndCentred) {
  BoxHandle h;
  OpenBox(*s, h, {10, 5, 20, 8}, {.title = "  LongTitle ", .fill = 0x1E, .frame = 0x1F});
  EXPECT_EQ(Text(5, 13, 5), " Lon ");  // FX2 - FX1 - 5 = 3 characters
  // " Lon " covers columns 13 to 17 of the inner 12 to 18, leaving one cell of frame line on each
  // side.
  EXPECT_EQ(s->video.At(5, 12).Ch, 0xC4);
  EXPECT_EQ(s->video.At(5, 18).Ch, 0xC4);
  CloseBox(*s, h);

  // A title of spaces trims to nothing and must not leave its padding as a gap in the top line.
  OpenBox(*s, h, {10, 5, 20, 8}, {.title = "   ", .fill = 0x1E, .frame = 0x1F});
  for (int x = 12; x <= 18; ++x) EXPECT_EQ(s->video.At(5, x).Ch, 0xC4) << x;
  CloseBox(*s, h);

  // Without a frame the title stands alone on the top row.
  OpenBox(*s, h, {10, 5, 20, 8},
          {.title = "Ab", .fill = 0x1E, .frame = 0x1F, .framed = false, .shadow = false});
  // Two letters in 11 columns leave 9 spaces; the odd one goes to the right, giving 4 and 5.
  EXPECT_EQ(Text(5, 10, 11), "    Ab     ");
  CloseBox(*s, h);
}

TEST_F(UiScreenTest, DoubleFrameWithoutShadow) {
  BoxHandle h;
  // Without a shadow the frame is double and lies on the box's outermost cells, not one column
  // inside.
  OpenBox(*s, h, {1, 1, 10, 4}, {.fill = 0x30, .frame = 0x3F, .shadow = false});
  EXPECT_EQ(s->video.At(1, 1).Ch, 0xC9);
  EXPECT_EQ(s->video.At(1, 5).Ch, 0xCD);
  EXPECT_EQ(s->video.At(1, 10).Ch, 0xBB);
  EXPECT_EQ(s->video.At(2, 1).Ch, 0xBA);
  // Here the left side has the fill attribute, unlike in the single frame; the bottom left corner
  // still takes the frame attribute.
  EXPECT_EQ(Attr(2, 1), 0x30);
  EXPECT_EQ(s->video.At(4, 1).Ch, 0xC8);
  EXPECT_EQ(Attr(4, 1), 0x3F);
  EXPECT_EQ(s->video.At(4, 10).Ch, 0xBC);
  EXPECT_EQ(Attr(4, 10), 0x30);
  EXPECT_EQ(Attr(2, 11), 7);  // no shadow
  EXPECT_EQ(Attr(5, 3), 7);
}

TEST_F(UiScreenTest, ShadowsAtTheScreenEdges) {
  struct Case {
    int x1, y1, x2, y2;
    bool bottom;    // row Y2+1 shaded
    int rightCols;  // shaded columns right of the box
  } cases[] = {
      {60, 22, 70, 25, false, 2},  // on the last row
      {60, 5, 80, 8, true, 0},     // on the last column
      {60, 5, 79, 8, true, 1},     // one column before it
  };
  for (const Case& c : cases) {
    FillPattern();
    auto before = s->video.Cells;
    BoxHandle h;
    OpenBox(*s, h, {c.x1, c.y1, c.x2, c.y2}, {.title = "T", .fill = 0x1E, .frame = 0x1F});
    if (c.y2 < 25) {
      EXPECT_EQ(Attr(c.y2 + 1, c.x1 + 2), 8);
      // The bottom shadow ends two columns past the box but no further than column 80: X2 of 79
      // and 80 both give 78 + 2.
      EXPECT_EQ(Attr(c.y2 + 1, std::min(c.x2, 78) + 2), 8);
    }
    EXPECT_EQ(c.bottom, c.y2 < 25);
    int shaded = 0;
    // Counts on the second row of the box, where the side shadow starts. With X2 at 80 the loop
    // does not run and the count is 0.
    for (int x = c.x2 + 1; x <= 80; ++x) shaded += Attr(c.y1 + 1, x) == 8;
    EXPECT_EQ(shaded, c.rightCols) << c.x2;
    // Nothing wrapped onto the row below the box's right edge.
    if (c.x2 >= 79) {
      // Column 81 of one row would be column 1 of the next in the buffer, so a shadow drawn too
      // wide would land on this cell.
      EXPECT_EQ(s->video.At(c.y1 + 2, 1), before[static_cast<size_t>((c.y1 + 1) * 80)]);
    }
    CloseBox(*s, h);
    EXPECT_EQ(s->video.Cells, before) << c.x2 << "," << c.y2;
  }
  // Monochrome shades with attribute 7.
  s->screen.Video.ColorMode = 0;
  BoxHandle h;
  OpenBox(*s, h, {10, 5, 20, 8}, {.fill = 0x70, .frame = 0x70});
  // The pattern is still on the screen and holds 1 + 420 % 7 = 1 in this cell, so the 7 comes from
  // the shadow.
  EXPECT_EQ(Attr(6, 21), 7);
}

TEST_F(UiScreenTest, ScrollingRegions) {
  s->screen.Video.CurrentAttr = 0x17;
  for (int r = 1; r <= 5; ++r) PutText(*s, std::string(1, static_cast<char>('0' + r)), r, 1, 7);
  // Rows 1 to 4 move up by one and row 4 is blanked in CurrentAttr; row 5 lies outside the region
  // and keeps its digit.
  ScrollUp(*s, 1, 1, 10, 4, 1);
  EXPECT_EQ(Text(1, 1, 1) + Text(2, 1, 1) + Text(3, 1, 1) + Text(4, 1, 1) + Text(5, 1, 1), "234 5");
  EXPECT_EQ(Attr(4, 1), 0x17);
  // Starting from "234 ", two rows down leaves two blank rows, then 2 and 3; the 4 is pushed out.
  ScrollDown(*s, 1, 1, 10, 4, 2);
  EXPECT_EQ(Text(1, 1, 1) + Text(2, 1, 1) + Text(3, 1, 1) + Text(4, 1, 1), "  23");
  PutText(*s, "xyz", 7, 1, 7);
  ScrollUp(*s, 1, 7, 80, 7, 1);  // one row high: cleared
  EXPECT_EQ(Text(7, 1, 3), "   ");
  EXPECT_EQ(Attr(7, 2), 0x17);
}

TEST_F(UiScreenTest, ConsoleOutputScrollsAtTheLastRow) {
  s->screen.Video.CurrentAttr = 0x07;
  PutText(*s, "top", 1, 1, 7);
  GotoXY(*s, 1, 24);
  // The second line break comes on row 25 and scrolls once, which puts "one" on row 23. The tab
  // moves from column 4 to column 9, and the backspace lets Y replace X there.
  WriteConsole(*s, "one\r\ntwo\tX\bY\r\nthree");
  EXPECT_EQ(Text(1, 1, 3), "   ");  // scrolled away
  EXPECT_EQ(Text(23, 1, 3), "one");
  EXPECT_EQ(Text(24, 1, 9), "two     Y");
  EXPECT_EQ(Text(25, 1, 5), "three");
  EXPECT_EQ(s->video.CursorRow, 25);
  EXPECT_EQ(s->video.CursorColumn, 6);
  WriteConsole(*s, "\x07");
  EXPECT_EQ(console.Sounds(), std::vector<Sound>{Sound::Click});
  GotoXY(*s, 79, 25);
  WriteConsole(*s, "ab");  // the last cell moves the cursor on, scrolling
  EXPECT_EQ(Text(24, 79, 2), "ab");
  EXPECT_EQ(s->video.CursorRow, 25);
  EXPECT_EQ(s->video.CursorColumn, 1);
}

TEST_F(UiScreenTest, CursorShapesSaveRestoreAndTerminate) {
  s->screen.Video.LineCursor = true;
  FieldCursor(*s);
  EXPECT_EQ(s->video.Shape, CursorShape::Line);
  s->screen.Video.LineCursor = false;
  FieldCursor(*s);
  EXPECT_EQ(s->video.Shape, CursorShape::Block);
  GotoXY(*s, 12, 7);
  // The saved state holds both shape and position, so hiding and moving the cursor afterwards are
  // both undone.
  SavedCursor c = SaveCursor(*s);
  HideCursor(*s);
  GotoXY(*s, 1, 1);
  RestoreCursor(*s, c);
  EXPECT_EQ(s->video.Shape, CursorShape::Block);
  EXPECT_EQ(s->video.CursorColumn, 12);
  EXPECT_EQ(s->video.CursorRow, 7);

  s->screen.Video.StartCursorShape = CursorShape::Half;
  Chime(*s);
  ErrorBuzz(*s);
  // Terminate records the exit code and returns to its caller; it puts back the start shape but
  // does not move the cursor.
  Terminate(*s, 255);
  EXPECT_TRUE(s->prog.Ending);
  EXPECT_EQ(s->prog.ExitCode, 255);
  EXPECT_EQ(s->video.Shape, CursorShape::Half);
  EXPECT_EQ(s->video.CursorColumn, 12);  // the cursor stays where it is
  EXPECT_EQ(console.Sounds(), (std::vector<Sound>{Sound::Chime, Sound::ErrorBuzz}));
}

TEST_F(UiScreenTest, StartVideoModeFollowsTheTerminal) {
  using platform::ColorSupportOf;
  EXPECT_EQ(StartVideoMode(ColorSupportOf("xterm-256color", false)), 3);
  EXPECT_EQ(StartVideoMode(ColorSupportOf("xterm", true)), 2);
  EXPECT_EQ(StartVideoMode(ColorSupportOf("vt100", false)), 7);
  EXPECT_EQ(StartVideoMode(ColorSupportOf("vt220", true)), 7);
  EXPECT_EQ(StartVideoMode(ColorSupportOf("dumb", false)), 7);
  console.SetColors(platform::ColorSupport::Monochrome);
  // InitScreen takes the video mode from the console's colour support, so that has to be set
  // first.
  InitScreen(*s);
  EXPECT_EQ(s->screen.Video.VideoMode, 7);
}

TEST(UiScreenVideo, RowsComeFromTheConsole) {
  platform::ScriptedConsole console(50);
  Session s(console, "");
  // Written before InitScreen to show that setting up the screen keeps the existing contents.
  PutText(s, "kept", 1, 1, 7);
  InitScreen(s);
  EXPECT_EQ(s.screen.Video.ScreenRows, 50);
  EXPECT_TRUE(s.screen.Video.Font8x8);
  EXPECT_EQ(s.video.Rows, 50);
  EXPECT_EQ(GetText(s, 4, 1, 1), "kept");
  EXPECT_TRUE(s.screen.Video.LineCursor);
  EXPECT_EQ(s.screen.MarkAttrs[1], s.screen.Colors[7]);

  s.screen.Video.RowLimit = 25;  // the 25-row layout
  DetectVideo(s);
  EXPECT_EQ(s.screen.Video.ScreenRows, 25);
  EXPECT_FALSE(s.screen.Video.Font8x8);
  EXPECT_EQ(s.video.Rows, 25);

  // A limit of 0 means none, so the console's own row count decides again, held to 50 at most.
  s.screen.Video.RowLimit = 0;
  console.SetRows(80);  // more than the text modes offer
  DetectVideo(s);
  EXPECT_EQ(s.screen.Video.ScreenRows, 50);
  console.SetRows(0);  // unknown
  DetectVideo(s);
  EXPECT_EQ(s.screen.Video.ScreenRows, 25);
}

}  // namespace
}  // namespace pellmar::ui
