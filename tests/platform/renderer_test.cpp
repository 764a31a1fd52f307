// The renderer: which bytes a change of the video buffer sends to the terminal.
#include "platform/renderer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pellmar::platform {
namespace {

constexpr const char* kOpen = "\x1b[?2026h";
constexpr const char* kClose = "\x1b[?2026l";

std::string Frame(const std::string& body) { return kOpen + body + kClose; }

// A screen with the cursor hidden, drawn once, so that a test sees only its own change.
struct RendererTest : testing::Test {
  VideoBuffer video;
  Renderer renderer;
  std::string out;
  RendererTest() {
    video.Shape = CursorShape::Hidden;
    Next();
  }
  std::string Next() {
    out.clear();
    renderer.Render(video, out);
    return out;
  }
};

TEST_F(RendererTest, StartsWithAClearedScreenAndSendsNothingWhenNothingChanged) {
  Renderer fresh;
  std::string first;
  fresh.Render(video, first);
  EXPECT_EQ(first.rfind(std::string(kOpen) + "\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 8), kClose);
  EXPECT_EQ(fresh.BytesWritten(), first.size());
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(renderer.BytesFor(video), 0u);
}

TEST_F(RendererTest, WritesOnlyTheChangedRunsWithOneMoveEach) {
  video.At(5, 10).Ch = 'a';
  video.At(5, 11).Ch = 'b';
  video.At(5, 20).Ch = 'c';
  video.At(7, 1).Ch = 'd';
  EXPECT_EQ(Next(), Frame("\x1b[5;10Hab\x1b[8Cc\x1b[7Hd"));
  // The last column: the next run moves absolutely, whatever the terminal did at the edge.
  video.At(9, 80).Ch = 'e';
  video.At(10, 1).Ch = 'f';
  EXPECT_EQ(Next(), Frame("\x1b[9;80He\x1b[10Hf"));
}

TEST_F(RendererTest, SgrOnlyWhereTheAttributeChangesAndOnlyTheChangedParts) {
  video.At(3, 1) = {'x', 0x1E};
  video.At(3, 2) = {'y', 0x1E};
  video.At(3, 3) = {'z', 0x4E};  // background only
  video.At(3, 4) = {'w', 0xCE};  // blink only
  video.At(3, 5) = {'v', 0x4F};  // foreground and blink
  EXPECT_EQ(Next(), Frame("\x1b[3H\x1b[93;44mxy\x1b[41mz\x1b[5mw\x1b[97;25mv"));
  video.At(4, 1) = {'u', 0x4F};
  EXPECT_EQ(Next(), Frame("\x1b[4Hu"));
}

TEST(RendererColours, DosColoursMapToAnsi) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int f = 0; f < 16; ++f)
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(Renderer::AttributeSgr(static_cast<uint8_t>(b << 4 | f)),
                "0;" + std::to_string(fg[f]) + ";" + std::to_string(bg[b]));
  EXPECT_EQ(Renderer::AttributeSgr(0x9F), "0;97;44;5");
  EXPECT_EQ(Renderer::AttributeSgr(0x70, true), "0;7");  // reverse video
  EXPECT_EQ(Renderer::AttributeSgr(0x01, true), "0;4");  // underline
  EXPECT_EQ(Renderer::AttributeSgr(0x0F, true), "0;1");  // bright
}

// On a monochrome terminal a cell of the same colour on both sides (the dimmed labels
// of the key bar are grey on grey there) shows nothing, also where concealed text is
// unknown: it goes out as a blank.
TEST_F(RendererTest, MonochromeSameColourCellsAreInvisible) {
  renderer.SetMonochrome(true);
  Next();
  video.At(1, 1) = {'V', 0x77};
  video.At(1, 2) = {'w', 0x00};
  video.At(1, 3) = {'x', 0x70};
  video.At(1, 4) = {'y', 0x7F};  // bright white on grey is readable
  EXPECT_EQ(Next(), Frame("\x1b[H\x1b[0m \x1b[0m \x1b[0;7mx\x1b[0;1my"));
}

// With colour switched off every attribute is shown in greys: no hue reaches the
// terminal, what was readable stays readable, one colour on both sides stays invisible.
TEST(RendererColours, BlackAndWhiteModeShowsOnlyGreys) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  for (const Case& c : {Case{0x07, "0;37;40"}, Case{0x0F, "0;97;40"}, Case{0x70, "0;30;47"},
                        Case{0x03, "0;37;40"}, Case{0x4C, "0;37;100"}, Case{0x1E, "0;97;100"},
                        Case{0x78, "0;90;47"}, Case{0x31, "0;90;47"}, Case{0x32, "0;30;47"},
                        Case{0x14, "0;97;100"}, Case{0x77, "0;37;47"}, Case{0x9F, "0;97;100;5"}}) {
    EXPECT_EQ(Renderer::GreyAttributeSgr(c.attr), c.sgr) << std::hex << int(c.attr);
  }
  for (int a = 0; a < 256; ++a) {
    const std::string sgr = Renderer::GreyAttributeSgr(static_cast<uint8_t>(a));
    for (const char* hue : {";31", ";32", ";33", ";34", ";35", ";36", ";41", ";42", ";43", ";44",
                            ";45", ";46", ";91", ";92", ";93", ";94", ";95", ";96"})
      EXPECT_EQ(sgr.find(hue), std::string::npos) << a;
  }
  VideoBuffer video;
  Renderer greys;
  greys.SetGreys(true);
  video.At(1, 1) = {'x', 0x1B};
  std::string out;
  greys.Render(video, out);
  EXPECT_NE(out.find("\x1b[0;97;100mx"), std::string::npos);
}

TEST_F(RendererTest, CharactersGoOutAsUtf8Glyphs) {
  const uint8_t chars[] = {0xC9, 0xCD, 0x01, 0x00, 0xFF, 0x7F, 0x84, 'A'};
  for (int i = 0; i < 8; ++i) video.At(2, 1 + i).Ch = chars[i];
  EXPECT_EQ(Next(), Frame("\x1b[2H\xe2\x95\x94\xe2\x95\x90\xe2\x98\xba  \xe2\x8c\x82\xc3\xa4"
                          "A"));
}

TEST_F(RendererTest, CursorShapeAndPosition) {
  struct Step {
    CursorShape shape;
    int row, column;
    std::string bytes;
  };
  for (const auto& s :
       {Step{CursorShape::Line, 24, 3, "\x1b[4 q\x1b[24;3H\x1b[?25h"},
        Step{CursorShape::Block, 24, 3, "\x1b[2 q"},
        Step{CursorShape::Half, 24, 3, ""},  // a half cursor is a block too
        Step{CursorShape::Half, 24, 9, "\x1b[6C"}, Step{CursorShape::Hidden, 24, 9, "\x1b[?25l"},
        Step{CursorShape::Line, 24, 9, "\x1b[4 q\x1b[?25h"},
        Step{CursorShape::Hidden, 24, 9, "\x1b[?25l"},
        Step{CursorShape::Line, 24, 9, "\x1b[?25h"}}) {
    video.Shape = s.shape;
    video.CursorRow = s.row;
    video.CursorColumn = s.column;
    EXPECT_EQ(Next(), s.bytes.empty() ? "" : Frame(s.bytes)) << int(s.shape);
  }
}

TEST_F(RendererTest, LinuxConsoleCursorSizes) {
  renderer.SetLinuxCursor(true);
  for (auto [shape, bytes] : {std::pair{CursorShape::Line, "\x1b[?2c"},
                              {CursorShape::Half, "\x1b[?4c"},
                              {CursorShape::Block, "\x1b[?6c"}}) {
    video.Shape = shape;
    EXPECT_NE(Next().find(bytes), std::string::npos) << int(shape);
  }
}

// A panel-like screen: double frames, file names, the cursor bar and the key bar.
void DrawPanels(VideoBuffer& v, int barRow) {
  for (int r = 1; r <= v.Rows; ++r)
    for (int c = 1; c <= 80; ++c) v.At(r, c) = {' ', 0x1B};
  for (int side = 0; side < 2; ++side) {
    int x1 = 1 + side * 40, x2 = x1 + 39;
    for (int c = x1; c <= x2; ++c) v.At(1, c) = v.At(22, c) = {0xCD, 0x1F};
    for (int r = 2; r < 22; ++r) v.At(r, x1) = v.At(r, x2) = {0xBA, 0x1F};
    for (int r = 2; r < 21; ++r) {
      std::string name = "FILE" + std::to_string(r) + ".TXT";
      for (size_t i = 0; i < name.size(); ++i)
        v.At(r, x1 + 2 + static_cast<int>(i)).Ch = static_cast<uint8_t>(name[i]);
    }
  }
  for (int c = 2; c < 14; ++c) v.At(barRow, c).Attr = 0x30;
  std::string info = "FILE" + std::to_string(barRow) + ".TXT      1234  12-24-26  10:00";
  for (size_t i = 0; i < info.size(); ++i)
    v.At(21, 3 + static_cast<int>(i)).Ch = static_cast<uint8_t>(info[i]);
  for (int c = 1; c <= 80; ++c)
    v.At(25, c) = {static_cast<uint8_t>('0' + c % 10), static_cast<uint8_t>(c % 8 ? 0x30 : 0x07)};
}

TEST(RendererBudget, FullRedrawAndOneCursorStepStayLean) {
  VideoBuffer v;
  DrawPanels(v, 5);
  v.CursorRow = 24;
  v.CursorColumn = 3;
  Renderer r;
  std::string sink;
  EXPECT_LE(r.Render(v, sink), 16u * 1024);
  DrawPanels(v, 6);  // Down: the bar moves one line, the information line shows the new name
  EXPECT_LE(r.BytesFor(v), 200u);
  // A resize (or an explicit invalidation) draws everything again from a cleared screen.
  r.Invalidate();
  sink.clear();
  r.Render(v, sink);
  EXPECT_NE(sink.find("\x1b[2J"), std::string::npos);
  v.Resize(30);
  sink.clear();
  r.Render(v, sink);
  EXPECT_NE(sink.find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace pellmar::platform

namespace pellmar::platform {
namespace {

// A text scrolled by one line in a window of whole rows: the terminal scrolls the band and
// only the row scrolled in is written (plus the changed status cells), and the screen the
// terminal then shows is the video buffer.
TEST(RendererScroll, OneLineScrollWritesOneRow) {
  for (int dir : {1, -1}) {
    VideoBuffer v;
    auto fill = [&](int first) {
      for (int r = 2; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) v.At(r, c).Ch = static_cast<uint8_t>('A' + (first + r) % 26);
      v.At(1, 50).Ch = static_cast<uint8_t>('0' + first);  // the status line's row number
    };
    fill(0);
    Renderer rd;
    std::string sink;
    rd.Render(v, sink);
    fill(dir);
    sink.clear();
    size_t n = rd.Render(v, sink);
    EXPECT_LT(n, 80u + 60u) << dir;
    EXPECT_NE(sink.find("\x1b[2;24r"), std::string::npos);
    // Whatever was remembered afterwards is the buffer: nothing more to send.
    sink.clear();
    EXPECT_EQ(rd.Render(v, sink), 0u);
  }
}

}  // namespace
}  // namespace pellmar::platform

#include <vterm.h>

#include <memory>

#include "platform/cp437.hpp"

namespace pellmar::platform {
namespace {

// Moves between runs take the shortest form: steps from where the cursor stands, a cell
// or two back as backspaces, and a short gap of unchanged cells in the current colour
// written through.
TEST(RendererMoves, ShortestMoveBetweenRuns) {
  struct Change {
    int row, column;
    Cell cell;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::string body;
    std::vector<Change> before = {};  // drawn in the frame before
  };
  const std::vector<Case> cases = {
      {"the row below, one cell back",
       {{5, 10, {'a', 7}}, {6, 10, {'b', 7}}},
       "\x1b[5;10Ha\x1b[B\bb"},
      {"the row below, same column", {{5, 10, {'a', 7}}, {6, 11, {'b', 7}}}, "\x1b[5;10Ha\x1b[Bb"},
      {"the row below, four back",
       {{15, 40, {'a', 7}}, {16, 37, {'b', 7}}},
       "\x1b[15;40Ha\x1b[B\x1b[4Db"},
      {"two rows below, far left", {{5, 40, {'a', 7}}, {7, 2, {'b', 7}}}, "\x1b[5;40Ha\x1b[7;2Hb"},
      {"a gap of two written through", {{5, 10, {'a', 7}}, {5, 13, {'b', 7}}}, "\x1b[5;10Ha  b"},
      {"a long gap stepped over", {{5, 10, {'a', 7}}, {5, 30, {'b', 7}}}, "\x1b[5;10Ha\x1b[19Cb"},
      {"a gap in another colour stepped over",
       {{5, 10, {'a', 7}}, {5, 13, {'b', 7}}},
       "\x1b[5;10Ha\x1b[2Cb",
       {{5, 11, {' ', 0x1E}}}},
      {"the last column, then the next row",
       {{9, 80, {'e', 7}}, {10, 79, {'f', 7}}},
       "\x1b[9;80He\x1b[10;79Hf"},
  };
  for (const Case& c : cases) {
    VideoBuffer v;
    v.Shape = CursorShape::Hidden;
    for (const Change& ch : c.before) v.At(ch.row, ch.column) = ch.cell;
    Renderer r;
    std::string sink;
    r.Render(v, sink);
    for (const Change& ch : c.changes) v.At(ch.row, ch.column) = ch.cell;
    sink.clear();
    r.Render(v, sink);
    EXPECT_EQ(sink, Frame(c.body)) << c.what;
  }
}

// What a terminal shows after the renderer's bytes: a narrow window that scrolls by one
// row a step (the tree window), with scattered changes around it, always ends as the
// buffer, the cursor where the buffer has it.
TEST(RendererMoves, TerminalShowsTheBufferAfterNarrowScrolls) {
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(25, 80), vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);
  VideoBuffer v;
  v.Shape = CursorShape::Line;
  auto draw = [&](int top) {
    for (int r = 4; r <= 18; ++r) {
      int line = top + r;
      for (int c = 48; c <= 74; ++c) v.At(r, c) = {' ', 0x70};
      std::string text =
          std::string(line % 7 == 0 ? 1 : 2, '\xb3') + "\xc3LEAF" + std::to_string(line % 10);
      for (size_t k = 0; k < text.size(); ++k)
        v.At(r, 48 + static_cast<int>(k)) = {static_cast<uint8_t>(text[k]), 0x70};
    }
    v.At(11, 48).Attr = 0x20;
    v.At(3, 57 + top % 5).Ch = static_cast<uint8_t>('0' + top % 10);
    v.CursorRow = 11;
    v.CursorColumn = 48;
  };
  Renderer r;
  for (int top = 0; top < 12; ++top) {
    draw(top);
    std::string sink;
    r.Render(v, sink);
    vterm_input_write(vt.get(), sink.data(), sink.size());
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
        char32_t want = Cp437Glyph(v.At(row, col).Ch);
        ASSERT_EQ(char32_t(cell.chars[0] == 0 ? U' ' : cell.chars[0]), want)
            << "step " << top << " at " << row << "," << col;
      }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt.get()), &cursor);
    EXPECT_EQ(cursor.row + 1, 11) << top;
    EXPECT_EQ(cursor.col + 1, 48) << top;
  }
}

}  // namespace
}  // namespace pellmar::platform
