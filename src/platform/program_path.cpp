// The DOS path of the running program.
#include "platform/program_path.hpp"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.hpp"
#include "platform/host.hpp"

namespace pellmar::platform {

// Both public functions ask the drive map for a DOS path and add a drive when a directory has
// none. ProgramDosPath looks up the executable first, and only on a miss maps its directory and
// looks again. UserFilesDosDirectory finds a per-user directory, creates it through
// MakeDirectories and then maps it.
std::string ProgramDosPath(Dos& dos) {
  std::string host = ExecutableHostPath();
  if (host.empty()) return {};
  std::string path = dos.DosPathOf(host);
  if (!path.empty()) return path;
  size_t slash = host.rfind('/');
  // "/srv/dos/tools/pellmar" gives "/srv/dos/tools"; a slash at index 0 needs "/" because
  // substr(0, 0) would be empty.
  std::string dir = slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
  if (dos.EnsureDriveFor(dir).empty()) return {};
  return dos.DosPathOf(host);
}

namespace {

// mkdir -p with the user's own permissions for the directories it makes.
bool MakeDirectories(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.rfind('/');
  // Parents come first, since mkdir makes one level only; slash > 0 stops the recursion below the
  // root.
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash)))
    return false;
  // EEXIST counts as success because another process may create the directory after the stat.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string HomeDirectory() {
  std::string home = GetEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return {};
}

}  // namespace

std::string UserFilesDosDirectory(Dos& dos, std::string_view programDirectory) {
  std::string program = dos.HostPathOf(programDirectory);
  if (program.empty() || access(program.c_str(), W_OK) == 0) return {};
  std::string base = GetEnv("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    std::string home = HomeDirectory();
    if (home.empty() || home[0] != '/') return {};
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string dir = base + "/pellmar";
  // MakeDirectories also accepts an existing directory, whatever its permissions; creating files
  // there needs both write and search permission.
  if (!MakeDirectories(dir) || access(dir.c_str(), W_OK | X_OK) != 0) return {};
  return dos.EnsureDriveFor(dir);
}

}  // namespace pellmar::platform
