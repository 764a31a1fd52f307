// Running a program in place of the current process.
#include "platform/exec_program.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellmar::platform {

// Passes the caller's own strings to execvp through a null-ended pointer array; control reaches
// the lines after that call only when it failed.
std::string ExecProgram(const std::vector<std::string>& args, int& exitCode) {
  exitCode = 127;
  if (args.empty() || args[0].empty()) return "no program named";
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  int err = errno;
  // A file found without execute permission gives EACCES, hence 126.
  exitCode = err == ENOENT ? 127 : 126;
  return std::strerror(err);
}

}  // namespace pellmar::platform
