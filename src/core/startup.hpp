// Start-up, program files and shut-down.
#pragma once

#include <string>
#include <vector>

namespace pellmar {
struct Session;
}

namespace pellmar::core {

// The real program: terminal console, drive map from the environment, main loop.
int Main(int argc, char** argv);
// Start-up on a prepared session (tests pass a scripted console); returns when the
// program ends, with the exit code.
int StartUp(Session& s, const std::vector<std::string>& args);
// Start-up of a companion tool (qxv, qxe) on a prepared session: the program's files as
// Pellmar names them (the tool's directory is Pellmar's, the base name Pellmar's own), the
// screen, the network set-up and the configuration file with its colour set; no panels.
void StartCompanion(Session& s);
bool NormalisePanelArg(Session& s, std::string& arg, int n);
void AskNetworkUserName(Session& s);
void QuitProgram(Session& s);

}  // namespace pellmar::core
