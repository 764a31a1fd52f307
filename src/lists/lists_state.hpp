// State of the command lists: the DOS command history.
#pragma once

#include <string>
#include <vector>

namespace pellmar::lists {

struct ListsState {
  std::vector<std::string> History;  // oldest first, at most 24 lines
};

}  // namespace pellmar::lists
