// Host facts in DOS terms: local time, the environment, the executable's own path and
// the memory figures of the status panel (physical memory and swap from /proc/meminfo).
#include "platform/host.hpp"

#include <pthread.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pellmar::platform {

// Answers questions about the host from the system clock, the environment and /proc, and holds
// signals back for the life of an object. Each query reads its source afresh and keeps nothing
// between calls. A source that cannot be read gives an empty string or a default-constructed
// result, not an error.
LocalTime Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  LocalTime t;
  if (localtime_r(&ts.tv_sec, &tm) == nullptr) return t;
  t.Year = tm.tm_year + 1900;
  t.Month = tm.tm_mon + 1;
  t.Day = tm.tm_mday;
  t.Hour = tm.tm_hour;
  t.Minute = tm.tm_min;
  t.Second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
  t.Hundredths = int(ts.tv_nsec / 10'000'000);
  return t;
}

// Moves in steps of 10 ms, as Now keeps hundredths: 01:02:03.45 gives 3723450.
int32_t TimeOfDayMs() {
  LocalTime t = Now();
  return t.Hour * 3600000 + t.Minute * 60000 + t.Second * 1000 + t.Hundredths * 10;
}

std::string GetEnv(std::string_view name) {
  const char* v = getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string ExecutableHostPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string p(buf, size_t(n));
  // Linux appends this to the link's text once the running file is unlinked, for instance when it
  // is replaced on disk.
  const std::string deleted = " (deleted)";
  if (p.size() > deleted.size() &&
      p.compare(p.size() - deleted.size(), deleted.size(), deleted) == 0) {
    p.resize(p.size() - deleted.size());
  }
  return p;
}

MemoryFigures ReadMemoryFigures() {
  MemoryFigures m;
  FILE* f = fopen("/proc/meminfo", "re");
  if (f == nullptr) return m;
  char line[256];
  while (fgets(line, sizeof line, f) != nullptr) {
    char key[64];
    long long kb;
    if (sscanf(line, "%63[^:]: %lld", key, &kb) != 2 || kb < 0) continue;
    if (strcmp(key, "MemTotal") == 0)
      m.PhysicalTotalKb = kb;
    else if (strcmp(key, "MemAvailable") == 0)
      m.PhysicalAvailKb = kb;
    else if (strcmp(key, "SwapTotal") == 0)
      m.SwapTotalKb = kb;
    else if (strcmp(key, "SwapFree") == 0)
      m.SwapFreeKb = kb;
  }
  fclose(f);
  return m;
}

// Keeps the calling thread's earlier mask for the destructor, so signals already blocked stay
// blocked afterwards; nested objects must end in reverse order, on the same thread.
SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace pellmar::platform
