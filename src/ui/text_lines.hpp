// Text files read line by line: lines end in LF or CR LF, each line is kept up to a
// length (the rest of a longer line is skipped), and reading stops after a number of
// lines, so that a file of any size or shape costs no more than what is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

struct TextLines {
  std::vector<std::string> Lines;
  bool Cut = false;  // more lines followed the last one kept
  int Error = 0;     // the DOS error of opening or reading; 0 when the file was read
};

// Reads the file at a DOS path (opened for reading with the read-share mode).
TextLines ReadTextLines(Session& s, std::string_view path, size_t maxLines, size_t maxLength);

// The same rule over text in memory.
TextLines SplitTextLines(std::string_view text, size_t maxLines, size_t maxLength);

}  // namespace pellmar::ui
