// The batch and list file builder (Ctrl+F5): one line per tagged file of the active panel,
// a text before, the name in one of three forms and a text after. Under its default name
// ("~" + base name + ".BAT") the file is a temporary batch file that the main loop runs
// at once and deletes afterwards; under any other name it is only written.
#pragma once

#include <string>
#include <vector>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// The lines the builder writes for the tagged entries of the active panel (the first
// "@echo off" of a batch file included). Names are the files' host names quoted for the
// shell: "N" the name without its extension, "F" the name, "P" the whole host path, each
// padded to its column and never cut.
std::vector<std::string> BatchLines(Session& s, const std::string& fileName);

// The command.
void BuildBatchList(Session& s);

}  // namespace pellmar::panels
