// Host facts in DOS terms (temporary stubs).
#include "platform/host.hpp"

namespace pellmar::platform {

LocalTime Now() { return {}; }
int32_t TimeOfDayMs() { return 0; }
std::string GetEnv(std::string_view) { return {}; }
std::string ExecutableHostPath() { return {}; }
MemoryFigures ReadMemoryFigures() { return {}; }

}  // namespace pellmar::platform
