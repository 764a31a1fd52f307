// State of the command lists: the DOS command history and the network log's notice.
#pragma once

#include <string>
#include <vector>

namespace pellmar::lists {

struct ListsState {
  std::vector<std::string> History;  // oldest first, at most 24 lines
  // The log notice has been offered since the user last read the log.
  bool LogNoticeShown = false;
};

}  // namespace pellmar::lists
