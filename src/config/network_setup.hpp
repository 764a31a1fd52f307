// The network set-up file (base name + ".NET" in the program directory): line 1 names
// this user's own directory, line 2 the directory all users share for the network log.
#pragma once

#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::config {

struct NetworkSetup;

// Fills the network set-up values from the text of the set-up file (before the test
// of the user directory): NetworkUserDirectory upper case without a trailing backslash,
// NetworkSharedDirectory as written. NetworkMode and CurrentLogStamp are left alone.
void ParseNetworkSetupText(std::string_view text, NetworkSetup& net);

// Reads the set-up file into s.network and returns NetworkMode: true when the file
// exists, its first line is not empty and that directory can be entered. The current
// directories are left as they were. CurrentLogStamp is the log file's time stamp.
bool ReadNetworkSetup(Session& s);

// The directory plus base name of every per-user file: the user's directory in network
// mode, else the user's own directory of an installed copy (UserDirectory), else the
// program directory.
std::string FormUserFileStem(const Session& s);

}  // namespace pellmar::config
