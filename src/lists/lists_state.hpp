// State of the command lists: the DOS command history (24 entries that keep their places)
// and the network log's notice.
#pragma once

#include <array>
#include <string>

namespace pellmar::lists {

struct ListsState {
  // Entry 1 (CommandHistory[0]) is the oldest, entry HistoryCount the newest; entries not
  // in use are empty.
  std::array<std::string, 24> CommandHistory;
  int HistoryCount = 0;
  // The history file's line ends as it was read (CR LF), so that it is written back so.
  bool HistoryCrLf = false;
  // The log notice has been offered since the user last read the log.
  bool LogNoticeShown = false;
};

}  // namespace pellmar::lists
