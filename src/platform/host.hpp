// Host facts the program needs in DOS terms: the program's own path, the environment,
// local time, memory figures, threads that take no signal. Implemented in host.cpp.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

struct LocalTime {
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

LocalTime Now();
// Time of day in milliseconds (hours*3600000 + minutes*60000 + seconds*1000 + hundredths*10).
int32_t TimeOfDayMs();

// Environment variable, empty when unset.
std::string GetEnv(std::string_view name);

// The host path of the running executable (from /proc/self/exe).
std::string ExecutableHostPath();

// Memory figures in KB for the status panel.
struct MemoryFigures {
  int64_t PhysicalTotalKb = 0, PhysicalAvailKb = 0, SwapTotalKb = 0, SwapFreeKb = 0;
};
MemoryFigures ReadMemoryFigures();

// Blocks every signal on the calling thread while it lives, so the threads started
// meanwhile take none: the program's handlers keep running on its own thread.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace pellmar::platform
