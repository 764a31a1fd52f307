// Host facts for launching files and for the names put into commands: whether a file may
// be run as a program (Enter runs it, as it does the executable names of DOS), and the
// shell word for a file's host name without its extension.
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

// True when the DOS path names a regular file (or a link to one) that the user may
// execute.
bool HostExecutable(Dos& dos, std::string_view dosPath);
// The host name of the file a DOS path names, without the part from its last dot (a
// leading dot is kept), quoted for the shell as ShellQuote does. Empty when the path does
// not resolve.
std::string ShellWordWithoutExtension(Dos& dos, std::string_view dosPath);

}  // namespace pellmar::platform
