// The save handle of a box: the cells that lay beneath it, row by row, and the rectangle
// they came from, so that closing the box needs nothing but the handle. Empty (not Open)
// when no box is open; closing an empty handle does nothing.
#pragma once

#include <vector>

#include "platform/video.hpp"

namespace pellmar::ui {

// A box on the screen: columns X1..X2, rows Y1..Y2, 1-based.
struct Rect {
  int X1 = 1, Y1 = 1, X2 = 1, Y2 = 1;
};

struct BoxHandle {
  bool Open = false;
  Rect Area;            // the box as opened
  bool Shadow = false;  // the saved cells take in the shadow two columns right and one row down
  std::vector<platform::Cell> Cells;
};

}  // namespace pellmar::ui
