// Whether a file may be run as a program on the host: Enter on it runs it, as it does
// on the executable names of DOS.
#pragma once

#include <string_view>

namespace pellmar::platform {

class Dos;

// True when the DOS path names a regular file (or a link to one) that the user may
// execute.
bool HostExecutable(Dos& dos, std::string_view dosPath);

}  // namespace pellmar::platform
