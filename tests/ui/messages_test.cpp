// Numbered error and note messages.
#include "ui/messages.hpp"

#include "screen_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::ui {
namespace {

using platform::Sound;

class UiMessagesTest : public testing::ScreenTest {};

TEST_F(UiMessagesTest, TextsOfTheNumbers) {
  s->prog.ProgramDirectory = "C:\\PM\\";
  // The last two table entries cast numbers to Msg to check that they give the same internal error
  // text as EditorDetail does here with no detail.
  struct Case {
    Msg number;
    std::string detail, want;
  } cases[] = {
      {Msg::CopyFile, "", "Unable to copy file"},
      {Msg::RunDetail, "TOOL.EXE", "Unable to run TOOL.EXE"},
      {Msg::FindDetail, "\"abc\"", "Unable to find \"abc\""},
      {Msg::FindColonOrBackslash, "", "Unable to find; cannot use  ':' or '\\'"},
      {Msg::NoQuickDirectories, "",
       "Unable to do; use Setup (\x18"
       "F10) to create your Quick Directories list"},
      {Msg::ReadHelpFile, "", "Unable to read help file C:\\PM\\PELLMAR.HLP"},
      {Msg::InsufficientMemory, "", "Unable to continue; insufficient memory"},
      {Msg::PanelStatesSaved, "", "Panel states saved"},
      {Msg::NoSwapSpace, "", "Not enough space available to swap Pellmar"},
      {Msg::Detail, "No FOO.* found", "No FOO.* found"},
      {Msg::EditorDetail, "", "Unable to continue; internal error"},
      {static_cast<Msg>(777), "", "Unable to continue; internal error"},
      {static_cast<Msg>(12345), "", "Unable to continue; internal error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageText(*s, c.number, c.detail), c.want) << static_cast<int>(c.number);
  }
  // The lead "Unable to run " and 100 letters make 114 characters, and the result is cut to 80.
  EXPECT_EQ(MessageText(*s, Msg::RunDetail, std::string(100, 'n')).size(), 80u);
  // With a full edit window set, EditorDetail gives the caller's detail as it stands, with no
  // "Unable to" before it.
  s->input.EditorWindow = EditorKind::FullEdit;
  EXPECT_EQ(MessageText(*s, Msg::EditorDetail, "Line too long"), "Line too long");
}

TEST_F(UiMessagesTest, ErrorBoxInTheMiddleWithBuzz) {
  FillPattern();
  auto before = s->video.Cells;
  // Set beforehand so that the last check can tell that showing a message clears the deferred one.
  s->screen.DeferredMessage = Msg::CopyFile;
  console.Push('x');
  ShowMessage(*s, Msg::CopyFile);

  ASSERT_EQ(console.shots.size(), 1u);
  const std::string text = "Unable to copy file";  // 19 characters
  // Works out to x1 = 30 - 2 = 28 and y1 = 12 - 1 = 11: the text fills columns 31 to 49 of row 12,
  // and the frame corners stand at column 29 of row 11 and column 51 of row 13.
  const int x1 = (80 - 19) / 2 - 2, y1 = 25 / 2 - 1;
  EXPECT_EQ(ShotText(0, y1 + 1, x1 + 3, 19), text);
  EXPECT_EQ(ShotAttr(0, y1 + 1, x1 + 3), SlotAttr(Slot::ErrorFrame));
  EXPECT_EQ(ShotAttr(0, y1 + 1, x1 + 2), SlotAttr(Slot::ErrorFill));
  EXPECT_NE(ShotText(0, y1, x1, 25).find(" Error "), std::string::npos);
  EXPECT_EQ(ShotAttr(0, y1, x1 + 1), SlotAttr(Slot::ErrorFrame));
  EXPECT_EQ(console.shots[0].At(y1, x1 + 1).Ch, 0xDA);
  EXPECT_EQ(console.shots[0].At(y1 + 2, x1 + 19 + 4).Ch, 0xD9);
  EXPECT_EQ(console.shots[0].Shape, platform::CursorShape::Hidden);

  EXPECT_EQ(console.Sounds(), std::vector<Sound>{Sound::ErrorBuzz});
  // The whole screen is compared, with no row left out as in the menu tests.
  EXPECT_EQ(s->video.Cells, before);
  EXPECT_EQ(s->video.Shape, platform::CursorShape::Line);
  // A key other than Esc closes the box without marking it cancelled.
  EXPECT_FALSE(s->input.Cancelled);
  EXPECT_FALSE(s->screen.DeferredMessage);
}

TEST_F(UiMessagesTest, NoteBoxWithClickClosedWithEsc) {
  console.Push(key::Esc);
  EXPECT_FALSE(ShowMessage(*s, Msg::Detail, {.detail = "No FOO.* found"}));
  ASSERT_EQ(console.shots.size(), 1u);
  int row = ShotFindRow(0, "No FOO.* found");
  ASSERT_GT(row, 0);
  EXPECT_NE(ShotRow(0, row - 1).find(" Note "), std::string::npos);
  // find counts from 0 and screen columns from 1, hence the added 1; col - 1 is then the blank
  // between frame and text.
  int col = static_cast<int>(ShotRow(0, row).find("No FOO")) + 1;
  EXPECT_EQ(ShotAttr(0, row, col), SlotAttr(Slot::DialogFrame));
  EXPECT_EQ(ShotAttr(0, row, col - 1), SlotAttr(Slot::DialogFill));
  EXPECT_EQ(console.Sounds(), std::vector<Sound>{Sound::Click});
  EXPECT_TRUE(s->input.Cancelled);  // closed with Esc
}

TEST_F(UiMessagesTest, TypedAheadKeyDoesNotCloseTheBox) {
  // This Enter waits in the stuffed keys, apart from the console's own queue. Had it closed the
  // box, Cancelled would stay false.
  StuffKeys(*s, "\r");
  console.Push(key::Esc);
  ShowMessage(*s, Msg::PanelStatesSaved);
  EXPECT_TRUE(s->input.Stuffed.empty());
  EXPECT_TRUE(s->input.Cancelled);  // the Esc closed it, not the Enter typed before
}

TEST_F(UiMessagesTest, EmptyEditorMessageShowsNothing) {
  s->input.EditorWindow = EditorKind::FullEdit;
  console.Push('x');
  ShowMessage(*s, Msg::EditorDetail);
  EXPECT_TRUE(console.Sounds().empty());
  // The key is still waiting, so the call returned without reading one.
  EXPECT_EQ(console.Pending(), 1u);
}

TEST_F(UiMessagesTest, LongDetailStaysOnTheScreen) {
  console.Push('x');
  EXPECT_TRUE(ShowMessage(*s, Msg::RunDetail, {.detail = std::string(90, 'd')}));
  ASSERT_EQ(console.shots.size(), 1u);
  int row = ShotFindRow(0, "Unable to run ddd");
  ASSERT_GT(row, 0);
  std::string line = ShotRow(0, row);
  size_t start = line.find("Unable");
  // The frame stands two columns left of the text, so an offset of 2, which is column 3, puts it
  // in column 1 at the least.
  EXPECT_GE(start, 2u);  // the frame stays on the screen, left of the text
  EXPECT_NE(line.find("d.."), std::string::npos);
}

}  // namespace
}  // namespace pellmar::ui
