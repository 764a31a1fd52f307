// State of the screen toolkit: the video state, the colour set in force, the marked-text
// attributes, the toolkit's own box handles, and the last menu's results that later
// commands read. One instance lives in the Session.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/box_handle.hpp"
#include "ui/messages.hpp"

namespace pellmar::ui {

using ColorSet = std::array<uint8_t, 21>;

struct VideoState {
  uint8_t VideoMode = 3;
  bool Font8x8 = false;
  int ScreenColumns = 80;
  int ScreenRows = 25;
  uint8_t AdapterKind = 4;  // VGA
  int ColorMode = 2;
  bool LineCursor = true;
  int StartCursorColumn = 1, StartCursorRow = 1;
  platform::CursorShape StartCursorShape = platform::CursorShape::Line;
  uint8_t CurrentAttr = 7;
  // The most rows used: 0 for the terminal's full height (up to 50), 25 for the 25-row
  // layout of the Lines command.
  int RowLimit = 0;
};

struct ScreenState {
  VideoState Video;
  ColorSet Colors{};                   // the global set chosen by ColorMode
  std::array<uint8_t, 4> MarkAttrs{};  // marked-text attributes
  // The toolkit's own box handles.
  BoxHandle MessageBox, PromptBox2, MenuBox, SaverBox;

  // Choice menus.
  std::vector<std::string> MenuLines;  // line i is MenuLines[i - 1]
  int MenuLineCount = 0;
  int ChosenItem = 0;
  int RememberedItem = 0;
  // The setup menu is open (the clock leaves out the network log's mark meanwhile).
  bool SetupMenuMode = false;

  // A message an open editor window keeps back until it closes.
  std::optional<Msg> DeferredMessage;
};

}  // namespace pellmar::ui
