// Random key codes through the whole program on a scripted console: every code of the
// keyboard's range, in random order, on a small tree. The program must come back from
// each run (the script's end ends it) without a crash or a loop that never reads a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>

#include "core/core_fixture.hpp"

namespace pellmar::testing {
namespace {

class RandomKeysTest : public CoreTest {
 protected:
  // Random keys may well print (Shift+F7): the ports go nowhere, never to a real printer.
  RandomKeysTest() {
    for (const char* port : {"PELLMAR_LPT1", "PELLMAR_LPT2", "PELLMAR_LPT3"})
      setenv(port, "/dev/null", 1);
  }
  ~RandomKeysTest() override {
    for (const char* port : {"PELLMAR_LPT1", "PELLMAR_LPT2", "PELLMAR_LPT3"}) unsetenv(port);
  }
};

TEST_F(RandomKeysTest, AnyKeysEndWithTheScript) {
  // Random keys must not become shell commands: the interpreter does nothing here.
  setenv("COMSPEC", "/bin/true", 1);
  const char* seedsEnv = std::getenv("PELLMAR_SOAK_SEEDS");
  unsigned seeds = seedsEnv ? static_cast<unsigned>(std::atoi(seedsEnv)) : 20;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MakeDir("DOCS/OLD");
    MakeFile("DOCS/README.TXT", "read me");
    MakeFile("A long name.document", "long");
    for (int i = 0; i < 8; ++i) MakeFile("FILE" + std::to_string(i) + ".TXT", std::to_string(i));
    std::mt19937 rng(seed);
    std::string log;
    const char* keysEnv = std::getenv("PELLMAR_SOAK_KEYS");
    int keys = keysEnv ? std::atoi(keysEnv) : 300;
    for (int i = 0; i < keys; ++i) {
      uint8_t code = static_cast<uint8_t>(rng() % 256);
      uint8_t shift = rng() % 8 == 0 ? static_cast<uint8_t>(rng() % 16) : 0;
      Key(code, shift);
      log += std::to_string(code) + (shift ? "/" + std::to_string(shift) : "") + " ";
    }
    alarm(std::getenv("PELLMAR_SOAK_NOALARM")
              ? 0
              : 20);  // a loop that never reads a key again ends the test binary here
    int code = Run();
    alarm(0);
    // The script's end ends the program, and so does a random F10 answered with Y.
    EXPECT_EQ(code, 0) << log;
    s.reset();
  }
  unsetenv("COMSPEC");
}

}  // namespace
}  // namespace pellmar::testing
