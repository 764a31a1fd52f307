// The panel file commands.
#include "fileops/file_commands.hpp"

#include "core/session.hpp"

namespace pellmar::fileops {

void CopyCommand(Session&) {}
void RenMovCommand(Session&) {}
void MkDirCommand(Session&) {}
void StructureCommand(Session&, StructureKind) {}
void AttribCommand(Session&) {}
void TouchCommand(Session&) {}
void XcopyCommand(Session& s) { StructureCommand(s, StructureKind::Xcopy); }
void YmoveCommand(Session& s) { StructureCommand(s, StructureKind::YmoveSameDrive); }
bool Actionable(Session&) { return false; }
std::string DefaultTarget(Session&) { return {}; }
std::string StarRename(const std::string&, const std::string&, const std::string&) { return {}; }

}  // namespace pellmar::fileops
