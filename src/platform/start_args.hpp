// The start arguments of the program as the panels take them: DOS directories. A Linux
// path (absolute, or relative to the directory the program was started in) that names an
// existing directory on a mapped drive becomes its DOS path, aliases included; DOS forms
// ("C:\WORK", "\TMP", a drive letter, anything with a backslash or a drive colon) pass
// unchanged, as does a path that no drive holds (the panels then ignore it).
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

std::string StartArgToDos(const Dos& dos, std::string_view arg);

// Empty when there is a terminal to run on (standard input and output, or /dev/tty);
// otherwise why not, in a few words.
std::string NoTerminalReason();

}  // namespace pellmar::platform
