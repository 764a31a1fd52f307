// State of the file operations shared between the copy engine, the tree walker and the
// panel file commands.
#pragma once

#include <string>

namespace pellmar::fileops {

struct FileOpsState {
  bool Placeholder = false;
  // Remembered by the panel file commands until the program ends.
  char LastAttribChoice = 'A';
  char LastTouchChoice = 'D';
  std::string LastMkDirName;
};

}  // namespace pellmar::fileops
