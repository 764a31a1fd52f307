// The DOS path of the running program: the executable's host path translated through the
// drive map; when no mapped drive holds its directory, that directory becomes a drive of
// its own (the highest free letter), so the program's own files are always reachable.
#pragma once

#include <string>

namespace pellmar::platform {

class Dos;

// "C:\TOOLS\PELLMAR" for /srv/dos/tools/pellmar when C: is /srv/dos.
std::string ProgramDosPath(Dos& dos);

}  // namespace pellmar::platform
