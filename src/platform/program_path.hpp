// The DOS path of the running program: the executable's host path translated through the
// drive map; when no mapped drive holds its directory, that directory becomes a drive of
// its own (the highest free letter), so the program's own files are always reachable.
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

// "C:\TOOLS\PELLMAR" for /srv/dos/tools/pellmar when C: is /srv/dos.
std::string ProgramDosPath(Dos& dos);

// The directory of the user's own files (configuration, history, defined commands, to-do
// file) when this user cannot write the program directory, as an installed copy is:
// $XDG_CONFIG_HOME/pellmar (an absolute XDG_CONFIG_HOME only), else ~/.config/pellmar,
// made (private to the user) when missing and mapped as a drive of its own when no drive
// holds it. Empty when the program directory can be written, or when no such directory
// can be made (the program directory is used then, and saving fails as it would).
std::string UserFilesDosDirectory(Dos& dos, std::string_view programDirectory);

}  // namespace pellmar::platform
