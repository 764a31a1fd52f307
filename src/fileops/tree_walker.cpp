#include "fileops/tree_walker.hpp"

#include "core/session.hpp"

namespace pellmar::fileops {

bool WalkTree(Session&, std::string_view, std::string_view, WalkMode) { return false; }
bool DirHasEntries(Session&, std::string_view) { return false; }

}  // namespace pellmar::fileops
