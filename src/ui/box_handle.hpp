// The save handle of a box: the cells that lay beneath it, row by row. Empty (not Open)
// when no box is open; closing an empty handle does nothing.
#pragma once

#include <vector>

#include "platform/video.hpp"

namespace pellmar::ui {

struct BoxHandle {
  bool Open = false;
  std::vector<platform::Cell> Cells;
};

}  // namespace pellmar::ui
