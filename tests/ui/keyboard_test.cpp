// Keyboard: stuffed keys, shift states, the key wait and its idle work, command sequences.
#include "ui/keyboard.hpp"

#include "platform/dos.hpp"
#include "screen_fixture.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {
namespace {

using platform::ShiftAlt;
using platform::ShiftCtrl;
using platform::ShiftLeft;
using platform::ShiftRight;

class UiKeyboardTest : public testing::ScreenTest {};

TEST_F(UiKeyboardTest, StuffedKeysAreReadFirstAndCappedAtFifteen) {
  console.Push('z');
  StuffKeys(*s, "abcdefghijklmnopqrst");  // 20 keys: only the first 15 fit
  std::string got;
  for (int i = 0; i < 16; ++i) got += static_cast<char>(GetKey(*s));
  EXPECT_EQ(got, "abcdefghijklmnoz");

  // A queue that already holds keys takes only what still fits.
  StuffKeys(*s, std::string(10, 'x'));
  StuffKeys(*s, "\xC8yyyyyyyy");  // a code of 128 or more arrives as that key code
  std::string rest;
  while (!s->input.Stuffed.empty()) rest += static_cast<char>(GetKey(*s));
  EXPECT_EQ(rest, std::string(10, 'x') + "\xC8yyyy");
}

TEST_F(UiKeyboardTest, ClosedConsoleOrEndingAnswersEscAtOnce) {
  EXPECT_EQ(WaitKey(*s, true), key::Esc);
  EXPECT_TRUE(s->input.Cancelled);
  EXPECT_TRUE(s->input.InputClosed);

  s->input.Cancelled = false;
  console.Push('a');
  s->prog.Ending = true;
  EXPECT_EQ(WaitKey(*s, true), key::Esc);
  EXPECT_TRUE(s->input.Cancelled);
  EXPECT_EQ(console.Pending(), 1u);
  EXPECT_EQ(GetKey(*s), key::Esc);
}

TEST_F(UiKeyboardTest, WaitKeyPresentsAndRemembersTheShiftOfTheKey) {
  console.Push(key::Enter, ShiftLeft);
  console.Push('q');
  EXPECT_EQ(WaitKey(*s, false), key::Enter);
  EXPECT_EQ(s->input.LastShift, ShiftLeft);
  EXPECT_FALSE(s->input.InputClosed);
  EXPECT_GT(console.Presents(), 0);
  EXPECT_EQ(WaitKey(*s, false), 'q');
  EXPECT_EQ(s->input.LastShift, 0);
}

TEST_F(UiKeyboardTest, TheWaitRedrawsTheBarForTheShiftKeysHeld) {
  const int row = s->prog.PanelBottomRow;
  console.HoldShift(ShiftAlt);
  console.Push('a');
  EXPECT_EQ(WaitKey(*s, true), 'a');
  EXPECT_EQ(Text(row, 1, 8), "F1Drive\x1B");
  EXPECT_FALSE(s->input.BarForceRedraw);

  FillPattern();
  std::string before = Row(row);
  console.Push('b');
  WaitKey(*s, false);  // no bar asked for
  s->input.FullDosScreen = true;
  console.Push('c');
  WaitKey(*s, true);  // nor on the DOS screen
  EXPECT_EQ(Row(row), before);
}

TEST_F(UiKeyboardTest, ShiftStateQueries) {
  using Q = ShiftQuery;
  struct Case {
    uint8_t flags;
    std::vector<Q> trueQueries;
  };
  const Case cases[] = {
      {0, {}},
      {ShiftCtrl, {Q::Ctrl}},
      {ShiftAlt, {Q::Alt}},
      {ShiftRight, {Q::Shift, Q::RightShift}},
      {ShiftLeft, {Q::Shift, Q::LeftShift}},
      {ShiftCtrl | ShiftAlt, {Q::Ctrl, Q::Alt, Q::CtrlAlt}},
      {ShiftCtrl | ShiftLeft, {Q::Ctrl, Q::Shift, Q::LeftShift, Q::CtrlShift}},
      {ShiftAlt | ShiftRight, {Q::Alt, Q::Shift, Q::RightShift, Q::AltShift}},
      {platform::ShiftCapsLock | platform::ShiftNumLock | platform::ShiftScrollLock,
       {Q::CapsLock, Q::NumLock, Q::ScrollLock}},
  };
  for (const auto& c : cases) {
    console.HoldShift(c.flags);
    for (int i = 0; i <= static_cast<int>(Q::ScrollLock); ++i) {
      Q q = static_cast<Q>(i);
      bool expected =
          std::find(c.trueQueries.begin(), c.trueQueries.end(), q) != c.trueQueries.end();
      EXPECT_EQ(ShiftState(*s, q), expected) << "flags " << int(c.flags) << " query " << i;
    }
  }
}

TEST_F(UiKeyboardTest, KeyPressedLooksAheadAndFlushDropsOwnKeys) {
  console.Push('a');
  console.Push('b');
  EXPECT_TRUE(KeyPressed(*s));
  StuffKeys(*s, "xy");
  FlushKeys(*s);  // stuffed and looked-ahead keys are gone; the script stands for later typing
  EXPECT_EQ(GetKey(*s), 'b');
  EXPECT_FALSE(KeyPressed(*s));
}

TEST_F(UiKeyboardTest, ResizeIsRecordedAndEndsTheWaitOnlyWhenAsked) {
  console.Push('k');
  console.SetRows(30);
  EXPECT_EQ(WaitKey(*s, false), 'k');
  EXPECT_TRUE(s->input.ResizePending);

  s->input.ResizePending = false;
  console.Push('k');
  console.SetRows(25);
  s->input.EndOnResize = true;
  EXPECT_EQ(WaitKey(*s, false), key::Resized);
  EXPECT_TRUE(s->input.ResizePending);
  EXPECT_EQ(WaitKey(*s, false), 'k');
}

TEST_F(UiKeyboardTest, CtrlAltHeldStartsTheSaverAtOnce) {
  // While a password is asked the saver's start answers Enter instead.
  s->settings.ScreenSaverMinutes = 0;
  s->input.PasswordPromptActive = true;
  console.HoldShift(ShiftCtrl | ShiftAlt);
  console.Push('x');
  EXPECT_EQ(WaitKey(*s, true), key::Enter);

  // Otherwise the saver runs and the key still comes through.
  s->input.PasswordPromptActive = false;
  console.Push('x');
  EXPECT_EQ(WaitKey(*s, true), 'x');
  EXPECT_FALSE(s->input.SaverRequested);

  console.HoldShift(0);
  s->input.PasswordPromptActive = true;
  console.Push('y');
  EXPECT_EQ(WaitKey(*s, true), 'y');  // minutes 0: nothing else starts the saver
}

TEST_F(UiKeyboardTest, ClockTextsAndDrawing) {
  LoadNormalQuartet(*s);
  s->settings.ShowClock = true;
  clock.Advance(std::chrono::minutes(61) + std::chrono::seconds(1));
  UpdateClock(*s, false);
  const auto& time = s->input.TimeText;
  EXPECT_EQ(s->input.DateText, "06-01-24");
  EXPECT_EQ(time, "13:01");
  EXPECT_EQ(Text(1, 1, 5), "13:01");
  EXPECT_EQ(Attr(1, 1), SlotAttr(Slot::MenuItem));
  EXPECT_EQ(Attr(1, 5), SlotAttr(Slot::MenuItem));
  EXPECT_EQ(Attr(1, 3),
            SlotAttr(Slot::MenuItem));  // odd seconds: the separator in the clock's colour
  clock.Advance(std::chrono::seconds(1));
  UpdateClock(*s, false);
  EXPECT_EQ(Attr(1, 3), SlotAttr(Slot::DialogFrame));  // even seconds: in the marked colour
  EXPECT_EQ(TimeOfDayMs(*s), 13 * 3600000 + 60000 + 2000);
  EXPECT_EQ(s->screen.MarkAttrs[0], SlotAttr(Slot::CursorBar));

  // A network log newer than the one last read: a check mark separates hour and minute,
  // except while an editor window is open.
  s->network.NetworkMode = true;
  s->network.CurrentLogStamp = 0x5A210000;
  s->settings.LastLogStamp = 0x5A200000;
  UpdateClock(*s, false);
  EXPECT_EQ(Text(1, 3, 1), "\xFB");
  s->settings.LastLogStamp = s->network.CurrentLogStamp;
  UpdateClock(*s, false);
  EXPECT_EQ(Text(1, 3, 1), ":");
  // A log of 2050 is newer than one of 2040, though its packed stamp has the top bit set.
  s->network.CurrentLogStamp = static_cast<int32_t>(platform::PackTime({2050, 1, 1}));
  s->settings.LastLogStamp = static_cast<int32_t>(platform::PackTime({2040, 1, 1}));
  UpdateClock(*s, false);
  EXPECT_EQ(Text(1, 3, 1), "\xFB");
  s->settings.LastLogStamp = 0;

  s->input.EditorWindow = EditorKind::FullEdit;
  UpdateClock(*s, false);
  EXPECT_EQ(Text(1, 76, 2), time.substr(0, 2));
  EXPECT_EQ(Text(1, 78, 1), ":");
  s->network.NetworkMode = false;

  // Not drawn: clock off, full DOS screen, password prompt, or asked not to.
  s->input.EditorWindow.reset();
  FillPattern();
  std::string before = Row(1);
  s->settings.ShowClock = false;
  UpdateClock(*s, false);
  s->settings.ShowClock = true;
  UpdateClock(*s, true);
  s->input.FullDosScreen = true;
  UpdateClock(*s, false);
  s->input.FullDosScreen = false;
  s->input.PasswordPromptActive = true;
  UpdateClock(*s, false);
  EXPECT_EQ(Row(1), before);
}

const CommandRow Table[] = {{{key::CtrlK, 'B'}, 50}, {{key::F1}, 60}, {{key::Esc}, 70}};

TEST_F(UiKeyboardTest, ReadCommandMatchesSequences) {
  struct Case {
    const char* keys;
    uint8_t command;
    uint16_t keyWord;
  };
  const Case cases[] = {
      {"<c-k>b", 50, 'b'},       {"<c-k>B", 50, 'B'}, {"<c-k><c-b>", 50, 2},
      {"<f1>", 60, 59 << 8},     {"x", 1, 'x'},  // an ordinary character
      {"<a-f2>", 0, 0x69 << 8},                  // codes of 128 and more are extended keys
      {"<c-q>", 0, 17},                          // no command
      {"<c-k>x", 0, 'x'},                        // a first key followed by a key that fits no row
      {"<c-k><f1>", 0, 59 << 8}, {"<esc>", 70, 27},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(console.PushKeys(c.keys));
    console.Push('!');  // keeps the console open
    uint16_t word = 0;
    EXPECT_EQ(ReadCommand(*s, Table, word), c.command) << c.keys;
    EXPECT_EQ(word, c.keyWord) << c.keys;
    EXPECT_EQ(console.Pending(), 1u) << c.keys;
    GetKey(*s);
  }
  // A closed console reads as Esc.
  uint16_t word = 0;
  EXPECT_EQ(ReadCommand(*s, Table, word), 70);
  EXPECT_TRUE(s->input.Cancelled);
}

}  // namespace
}  // namespace pellmar::ui
