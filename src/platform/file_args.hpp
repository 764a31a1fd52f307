// File names given to a companion tool on its command line, as DOS paths: a host path
// (absolute, or relative to the working directory) of a file on a mapped drive becomes the
// file's DOS path through the drive map, aliases included; a file that does not exist yet
// gets its directory's DOS path and its own name, when that is a valid short name.
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

// Empty when the file's directory is on no drive, or a new file's name is no DOS name.
std::string FileArgToDos(const Dos& dos, std::string_view hostPath);

}  // namespace pellmar::platform
