// Whether a file may be run as a program on the host.
#include "platform/executable.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos.hpp"

namespace pellmar::platform {

bool HostExecutable(Dos& dos, std::string_view dosPath) {
  std::string host = dos.HostPathOf(dosPath);
  struct stat st {};
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return access(host.c_str(), X_OK) == 0;
}

}  // namespace pellmar::platform
