// Start arguments and the terminal check before start.
#include "platform/start_args.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.hpp"

namespace pellmar::platform {

namespace {

// Translates a start argument into a DOS path and tells why no terminal can be used. Arguments in
// DOS form are sorted out first, without a look at the file system; the others must resolve to an
// existing directory that Dos can map, and any failure hands back the argument as given.
bool IsDosForm(std::string_view arg) {
  if (arg.size() == 1) return true;  // a drive letter
  if (arg.size() >= 2 && arg[1] == ':') return true;
  return arg.find('\\') != std::string_view::npos;
}

}  // namespace

std::string StartArgToDos(const Dos& dos, std::string_view arg) {
  std::string text(arg);
  if (text.empty() || IsDosForm(text)) return text;
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(text.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
    return text;
  // The lookup gets the path from realpath, absolute and with symbolic links resolved, while the
  // fallback is the text as typed.
  std::string dosPath = dos.DosPathOf(resolved);
  return dosPath.empty() ? text : dosPath;
}

std::string NoTerminalReason() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return {};
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return std::string(
               "standard input and output are not a terminal, and /dev/tty cannot be opened (") +
           std::strerror(errno) + ")";
  }
  bool tty = isatty(fd);
  close(fd);
  return tty ? std::string() : "/dev/tty is not a terminal";
}

}  // namespace pellmar::platform
