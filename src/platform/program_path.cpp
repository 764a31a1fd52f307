// The DOS path of the running program.
#include "platform/program_path.hpp"

#include "platform/dos.hpp"
#include "platform/host.hpp"

namespace pellmar::platform {

std::string ProgramDosPath(Dos& dos) {
  std::string host = ExecutableHostPath();
  if (host.empty()) return {};
  std::string path = dos.DosPathOf(host);
  if (!path.empty()) return path;
  size_t slash = host.rfind('/');
  std::string dir = slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
  if (dos.EnsureDriveFor(dir).empty()) return {};
  return dos.DosPathOf(host);
}

}  // namespace pellmar::platform
