// The copy progress window: title with the file's name and size, the target on the lower
// border and a 50-cell bar, drawn into the video buffer after every block. The terminal
// is brought up to date at most every 30 ms, so that drawing never slows a copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/box_handle.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

struct ProgressWindow {
  ui::BoxHandle Box;
  int X1 = 13, Y1 = 1, X2 = 68, Y2 = 3;
  int64_t Size = 0;
  int Filled = -1;  // blocks drawn so far
};

void OpenProgress(Session& s, ProgressWindow& w, std::string_view source, std::string_view target,
                  int64_t size, bool isCopy);
// Redraws the bar for total bytes copied so far (done draws it full).
void UpdateProgress(Session& s, ProgressWindow& w, int64_t total, bool done);
void CloseProgress(Session& s, ProgressWindow& w);

// Presents the video buffer unless that was done less than 30 ms ago (force: always).
void PresentThrottled(Session& s, bool force = false);

// A path shortened to n characters: its first 3, "..", and its last n - 5.
std::string ShortPath(std::string_view path, size_t n);

}  // namespace pellmar::fileops
