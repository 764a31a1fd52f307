// File names given to a companion tool, as DOS paths.
#include "platform/file_args.hpp"

#include <limits.h>
#include <stdlib.h>

#include "platform/cp437.hpp"
#include "platform/dos.hpp"
#include "platform/names.hpp"

namespace pellmar::platform {

std::string FileArgToDos(const Dos& dos, std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty()) return {};
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return dos.DosPathOf(resolved);
  // A new file: its directory must exist and its name be a short name.
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string cp437;
  if (name.empty() || !Utf8ToCp437(name, cp437)) return {};
  std::string upper = DosUpper(cp437);
  if (!IsValidShortName(upper) || !realpath(dir.c_str(), resolved)) return {};
  std::string dosDir = dos.DosPathOf(resolved);
  if (dosDir.empty()) return {};
  if (dosDir.back() != '\\') dosDir += '\\';
  return dosDir + upper;
}

}  // namespace pellmar::platform
