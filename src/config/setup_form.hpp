// The machinery the setup pages share: a page's window, its labels and values, and the
// field inputs (text, digit, letter, Y/N) with their rules. Used by setup_dialog.cpp
// and setup_pages.cpp only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/setup_dialog.hpp"
#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::config {

struct PageLayout {
  const char* entry;  // the menu entry
  int left, top, width, height;
  int fields, tab;
  ui::Help help;
};

// The ten pages, indexed by SetupPageId - 1.
const PageLayout& LayoutOf(SetupPageId page);

// An open page: rows and columns inside it count from its window's top row and left
// column.
struct Page {
  Session& s;
  SetupPageId id;
  PageLayout layout;
  int top = 0;  // the screen row of the window's top edge
  uint8_t labelAttr = 0, valueAttr = 0;
  int previewSet = -1;  // the colour page's preview set; -1 the current set

  int Row(int r) const { return top + r; }
  int Col(int c) const { return layout.left + c; }
  void Label(int r, int c, std::string_view text) const;
  void Value(int r, int c, std::string_view text) const;
  void Text(int r, int c, std::string_view text, uint8_t attr) const;
};

bool IsCancelKey(uint8_t key);  // Esc or F10

struct FieldInput {
  int width = 1;
  int maxLength = 0;  // 0: the width
  bool upperCase = true;
  bool viewEditKeysEnd = false;
  bool masked = false;  // a password: every character shown as "*"
  ui::Help help = ui::Help::None;
};

// Edits a copy of text at (r, c) of the page; the caller's text takes the result only
// when the field was not left with Esc or F10. Returns the key that ended the input.
uint8_t EditText(Page& pg, int r, int c, std::string& text, const FieldInput& in);

// One digit from lo to hi; another answer beeps and asks again, an empty one keeps the
// value. Returns the end key.
uint8_t EditDigit(Page& pg, int r, int c, int& value, int lo, int hi, ui::Help help);

// A Y/N flag at (r, c) of the page.
uint8_t EditFlag(Page& pg, int r, int c, bool& flag, ui::Help help);

std::string YesNo(bool flag);

// The page's own drawing and fields (setup_pages.cpp).
void DrawPage(Page& pg);
// Edits field f (1-based) and returns the key that ended it.
uint8_t EditField(Page& pg, int f);
// Alt+0 .. Alt+7 on the colour page: the samples in another palette.
void PreviewColors(Page& pg, uint8_t key);

}  // namespace pellmar::config
