// State of the file operations shared between the copy engine, the tree walker and the
// panel file commands.
#pragma once

namespace pellmar::fileops {

struct FileOpsState {
  bool Placeholder = false;
};

}  // namespace pellmar::fileops
