// Fuzz target for the shell quoting of host names: any bytes (but NUL, which no name can
// hold), quoted for the command line and turned into host text the way a command is, must
// come back exactly from `sh -c "printf %s <word>"`, and nothing else may run.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell_quote.hpp"

using namespace pellmar::platform;

namespace {

// Runs /bin/sh -c script; returns what it wrote on standard output.
std::string Run(const std::string& script) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string got;
  char buf[4096];
  // The fuzzer's own timer signals interrupt the reads; they are not the end of the output.
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0)
      got.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name;
  for (size_t i = 0; i < size && i < 512; ++i)
    if (data[i] != 0) name += static_cast<char>(data[i]);
  std::string word = CommandToHost(ShellQuote(name));
  // Two words in a row: a name can never swallow or end what follows it.
  std::string got = Run("printf %s " + word + " " + word + "; printf '|end'");
  if (got != name + name + "|end") std::abort();
  return 0;
}
