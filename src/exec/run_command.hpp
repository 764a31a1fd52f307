// Running DOS commands: the prompt in front of the command line and the run of a
// command line through the command interpreter.
#pragma once

#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::exec {

// Writes the DOS prompt on the cursor's row and leaves the cursor where the command line
// begins; returns the prompt text.
std::string BuildPrompt(Session& s);
// Runs one command line. The command interpreter is not wired up yet: the line is echoed
// on the DOS screen and nothing runs.
void RunCommand(Session& s, std::string_view command, bool releaseTables, bool echo);

}  // namespace pellmar::exec
