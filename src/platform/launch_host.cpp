// Host facts for launching files.
#include "platform/launch_host.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.hpp"
#include "platform/shell_quote.hpp"

namespace pellmar::platform {

// Both functions resolve a DOS path through Dos::HostPathOf and work on the host path it returns,
// giving false or an empty string when that path is empty.
bool HostExecutable(Dos& dos, std::string_view dosPath) {
  std::string host = dos.HostPathOf(dosPath);
  struct stat st {};
  // Directories often carry execute permission too, so the file type is tested before access.
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return access(host.c_str(), X_OK) == 0;
}

std::string ShellWordWithoutExtension(Dos& dos, std::string_view dosPath) {
  std::string host = dos.HostPathOf(dosPath);
  if (host.empty()) return {};
  size_t slash = host.find_last_of('/');
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // "run.tar.gz" becomes "run.tar", while ".profile" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return ShellQuote(name);
}

}  // namespace pellmar::platform
