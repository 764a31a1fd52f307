// Running a program in place of the current process with exactly the arguments given: no
// shell sees them, so a name with blanks, quotes or any other character arrives as one
// argument, unchanged. For the companion tools that hand over to another program.
#pragma once

#include <string>
#include <vector>

namespace pellmar::platform {

// Replaces the process with args[0] (searched on PATH when it holds no "/"), given args.
// Returns only on failure, with the reason in a few words, and sets exitCode to what a
// shell gives then (127 not found, 126 not runnable).
std::string ExecProgram(const std::vector<std::string>& args, int& exitCode);

}  // namespace pellmar::platform
