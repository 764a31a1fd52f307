#include "fileops/copy_engine.hpp"

#include "core/session.hpp"

namespace pellmar::fileops {

bool AskStopProcess(Session&) { return false; }
bool ConfirmReadOnly(Session&, int, std::string_view, bool) { return false; }
bool PrepareTarget(Session&, std::string_view, bool) { return false; }
bool CopyOneFile(Session&, std::string_view, std::string_view, bool, bool) { return false; }
bool RenameFile(Session&, std::string_view, std::string_view, std::string_view, bool, bool, bool) {
  return false;
}
uint8_t AskOverwrite(Session&) { return 0; }
bool CopyPanelEntry(Session&, int, std::string_view, bool) { return false; }
bool TargetExists(Session&, std::string_view) { return false; }
std::string EntryPath(Session&, int) { return {}; }

}  // namespace pellmar::fileops
