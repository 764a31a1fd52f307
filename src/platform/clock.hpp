// The clock seam: the steady clock that times intervals (polls, screen refreshes) and the
// local wall clock (the clock on the screen, the screen saver's idle time, new time
// stamps). The program reads time only through this interface, so that a test can drive
// it by hand.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/host.hpp"

namespace pellmar::platform {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  // Monotonic time, for intervals only.
  virtual TimePoint Steady() = 0;
  // Local date and time of day.
  virtual LocalTime Local() = 0;
  // Time of day in milliseconds (hours*3600000 + ... + hundredths*10).
  int32_t TimeOfDayMs() {
    LocalTime t = Local();
    return t.Hour * 3600000 + t.Minute * 60000 + t.Second * 1000 + t.Hundredths * 10;
  }
};

// The host's clocks.
class SystemClock final : public Clock {
 public:
  TimePoint Steady() override { return std::chrono::steady_clock::now(); }
  LocalTime Local() override { return Now(); }
};

// One SystemClock for every session that is not given another; it holds no state.
inline Clock& HostClock() {
  static SystemClock clock;
  return clock;
}

// A clock that moves only when told to: both clocks advance together; the local time
// wraps at midnight onto the same date (tests do not cross days).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(LocalTime start = {2024, 6, 1, 12, 0, 0, 0}) : local_(start) {}
  TimePoint Steady() override { return steady_; }
  LocalTime Local() override { return local_; }
  void Advance(std::chrono::milliseconds ms) {
    steady_ += ms;
    int64_t day = int64_t(local_.Hour) * 3600000 + local_.Minute * 60000 + local_.Second * 1000 +
                  local_.Hundredths * 10 + ms.count();
    day %= 86400000;
    local_.Hour = int(day / 3600000);
    local_.Minute = int(day / 60000 % 60);
    local_.Second = int(day / 1000 % 60);
    local_.Hundredths = int(day / 10 % 100);
  }
  void Set(LocalTime t) { local_ = t; }

 private:
  TimePoint steady_{};
  LocalTime local_;
};

}  // namespace pellmar::platform
