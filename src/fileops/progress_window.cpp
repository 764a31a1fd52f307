#include "fileops/progress_window.hpp"

#include "core/session.hpp"

namespace pellmar::fileops {

void OpenProgress(Session&, ProgressWindow&, std::string_view, std::string_view, int64_t, bool) {}
void UpdateProgress(Session&, ProgressWindow&, int64_t, bool) {}
void CloseProgress(Session&, ProgressWindow&) {}
void PresentThrottled(Session&, bool) {}
std::string ShortPath(std::string_view path, size_t) { return std::string(path); }

}  // namespace pellmar::fileops
