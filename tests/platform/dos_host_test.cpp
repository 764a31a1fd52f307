// Host facts: local time, the environment, the executable's path, memory figures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "platform/host.hpp"

using namespace pellmar::platform;

// Compares the host helpers with the C library where it can supply the answer, and otherwise
// checks ranges and relations between values.
TEST(DosHost, LocalTimeAndClock) {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  LocalTime t = Now();
  EXPECT_EQ(t.Year, tm.tm_year + 1900);
  EXPECT_EQ(t.Month, tm.tm_mon + 1);
  EXPECT_GE(t.Hundredths, 0);
  EXPECT_LT(t.Hundredths, 100);
  int32_t ms = TimeOfDayMs();
  EXPECT_GE(ms, 0);
  // A day has 86,400,000 milliseconds, so the clock must stay below that.
  EXPECT_LT(ms, 24 * 3600000);
}

TEST(DosHost, EnvironmentExecutableAndMemory) {
  setenv("PELLMAR_TEST_VALUE", "x y", 1);
  EXPECT_EQ(GetEnv("PELLMAR_TEST_VALUE"), "x y");
  // An unset variable reads as an empty string, not as an error.
  EXPECT_EQ(GetEnv("PELLMAR_SURELY_UNSET_VALUE"), "");
  std::string exe = ExecutableHostPath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], '/');
  EXPECT_NE(exe.find("test"), std::string::npos) << exe;
  MemoryFigures m = ReadMemoryFigures();
  EXPECT_GT(m.PhysicalTotalKb, 0);
  EXPECT_GT(m.PhysicalAvailKb, 0);
  EXPECT_LE(m.PhysicalAvailKb, m.PhysicalTotalKb);
  EXPECT_LE(m.SwapFreeKb, m.SwapTotalKb);
}
