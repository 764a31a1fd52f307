// Start-up, program files and shut-down.
#include "core/startup.hpp"

namespace pellmar::core {

int Main(int, char**) { return 0; }
void QuitProgram(Session&) {}

}  // namespace pellmar::core
