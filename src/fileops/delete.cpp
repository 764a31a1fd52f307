#include "fileops/delete.hpp"

#include "core/session.hpp"

namespace pellmar::fileops {

bool DeleteFile(Session&, std::string_view) { return false; }
bool DeleteItem(Session&, std::string_view, bool) { return false; }
void DeleteCommand(Session&) {}
void TotalCommand(Session&) {}

}  // namespace pellmar::fileops
