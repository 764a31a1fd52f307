// Choice menus and prompt boxes: every question of the program goes through these. A call
// takes its options and returns what the user did; the session keeps the last dialog's
// results as well (LastKey, Cancelled, ChosenItem, RememberedItem), for the parts that read
// them later.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

enum class MenuStyle : uint8_t {
  Plain,     // every item's first character is its hot letter
  Lettered,  // the items get the hot letters A to P in front
  Drive,     // the first character, counted with the scrolled rows (the drive menu)
};

enum class Placement : uint8_t { Middle, LeftHalf, RightHalf };
// Over the half of the screen where panel 1 (left) or 2 (right) stands.
inline Placement OverPanel(int panel) {
  return panel == 1 ? Placement::LeftHalf : panel == 2 ? Placement::RightHalf : Placement::Middle;
}

// What a menu's key hook wants done with a key the menu does not handle itself.
enum class MenuAction : uint8_t {
  Click,   // the key means nothing here
  Stay,    // handled; the items may have changed and are drawn again
  Choose,  // choose the item under the cursor
  Leave,   // leave without a choice, not cancelled
  Cancel,  // leave cancelled
};

// A key label on the bottom frame: the key in the bar's key colour, the word after it.
// The column counts from the box's left edge, or back from its right edge when negative.
struct MenuLabel {
  std::string key, word;
  int column = 0;
};

struct ChoiceMenuOptions {
  uint8_t startKey = 0;  // the cursor starts on the item with this hot letter
  bool hideBar = false;
  MenuStyle style = MenuStyle::Plain;
  Placement placement = Placement::Middle;
  Help help = Help::None;
  int minWidth = 0;                // the least width of the items' column
  bool startOnRemembered = false;  // the cursor starts on RememberedItem
  bool showCount = false;          // the number of items and the current item's on the top frame
  std::vector<MenuLabel> labels;   // key labels on the bottom frame
  // F2, F3, F4, Alt+F3 and Alt+F4 go to the hook with the item under the cursor; without
  // one they click.
  std::function<MenuAction(uint8_t key, int item)> onKey;
};

struct MenuResult {
  uint8_t key = 0;     // the hot letter of the chosen item (upper case), or the key that ended
  int item = 0;        // the chosen item, 1-based; 0 for none
  uint8_t endKey = 0;  // the key the user pressed last
  bool cancelled = false;
};

void AllocMenuLines(Session& s, int n);
void FreeMenuLines(Session& s);
// Shows the menu lines (filled between AllocMenuLines and FreeMenuLines).
MenuResult ChoiceMenu(Session& s, std::string_view title, const ChoiceMenuOptions& options);

struct AskOptions {
  bool defaultYes = true;  // for AskYesNo
  uint8_t defaultKey = 0;  // for AskChoice: the hot letter the cursor starts on
  bool hideBar = true;     // the function-key bar goes while the question is up
  Placement placement = Placement::Middle;
  Help help = Help::None;
};
// A Yes/No question: true for Yes.
bool AskYesNo(Session& s, std::string_view title, const AskOptions& options = {});
// A question with the given answers: the hot letter of the answer, or 0 when cancelled.
uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  const AskOptions& options = {});

struct PromptOptions {
  int width = 30;
  int maxLength = 0;        // 0: the width
  bool secondSlot = false;  // saves beneath it in the second handle, over an open menu
  bool upperCase = false;
  bool emptyCancels = false;
  bool ctrlEnterAsEnter = false;  // Ctrl+Enter ends as Enter, with its hint on the frame
  bool overwrite = false;         // the field starts in overwrite mode (dates and times)
  // A command is typed: the text is kept for editing and file names can be inserted, as
  // the shell must see them (Ctrl+Enter, Shift+Enter).
  bool commandText = false;
  int startCursor = 1;  // 1-based cursor position at the start
  Placement placement = Placement::Middle;
  Help help = Help::None;
};

struct PromptResult {
  uint8_t endKey = 0;
  bool cancelled = false;
  bool ctrlEnter = false;  // ended with Ctrl+Enter
};

// Edits text in place in a three-row prompt box.
PromptResult PromptBox(Session& s, std::string_view title, std::string& text,
                       const PromptOptions& options = {});

}  // namespace pellmar::ui
