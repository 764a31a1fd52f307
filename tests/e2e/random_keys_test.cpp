// Random keys: the real program in a pseudo-terminal, on a temporary drive with a small
// tree, gets a few hundred random keys and bytes (fixed seeds, so a failure can be played
// again). It must never crash, never stop answering, and afterwards still quit cleanly
// on Esc, F10 and "y".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kKeys[] = {
    "<up>",      "<down>",    "<left>",  "<right>",  "<home>",   "<end>",   "<pgup>",      "<pgdn>",
    "<ins>",     "<del>",     "<enter>", "<esc>",    "<tab>",    "<s-tab>", "<backspace>", "<f1>",
    "<f2>",      "<f3>",      "<f4>",    "<f5>",     "<f6>",     "<f7>",    "<f8>",        "<f9>",
    "<f10>",     "<f11>",     "<f12>",   "<s-f1>",   "<s-f2>",   "<s-f5>",  "<s-f6>",      "<s-f8>",
    "<s-f9>",    "<c-f1>",    "<c-f2>",  "<c-f3>",   "<c-f6>",   "<c-f7>",  "<c-f8>",      "<c-f9>",
    "<a-f5>",    "<a-f6>",    "<a-f9>",  "<c-pgup>", "<c-pgdn>", "<c-a>",   "<c-b>",       "<c-c>",
    "<c-d>",     "<c-f>",     "<c-g>",   "<c-k>",    "<c-l>",    "<c-p>",   "<c-q>",       "<c-r>",
    "<c-s>",     "<c-u>",     "<c-v>",   "<c-w>",    "<c-\\>",   "<a-a>",   "<a-r>",       "<a-x>",
    "<c-enter>", "<s-enter>", "+",       "-",        "*",        "y",       "n",           "o",
    "s",         "a",         "*.txt",   "x",        "1",        " ",
};

void MakeTree(const fs::path& c) {
  fs::create_directories(c / "DOCS" / "OLD");
  fs::create_directories(c / "SRC");
  for (int i = 0; i < 12; ++i) std::ofstream(c / ("FILE" + std::to_string(i) + ".TXT")) << i;
  std::ofstream(c / "DOCS" / "README.TXT") << "read me\r\n";
  std::ofstream(c / "DOCS" / "OLD" / "A long name.document") << "long";
  std::ofstream(c / "SRC" / "main.c") << "int main() { return 0; }\n";
}

std::string RandomBytes(std::mt19937& rng) {
  std::string bytes;
  int n = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < n; ++i) bytes += static_cast<char>(rng() % 256);
  return bytes;
}

void Soak(unsigned seed, int keys) {
  TempDir drive, prog;
  MakeTree(drive.Path);
  // A program directory of its own: random keys may save settings, which go beside the
  // program, and they must not reach the other tests' starts.
  const std::string program = prog.Path + "/pellmar";
  fs::copy_file(PELLMAR_BINARY, program);
  PtyRunner::Options options;
  // Random bytes must not become shell commands: the interpreter does nothing here.
  options.Env = {"PELLMAR_DRIVES=C:" + drive.Path, "COMSPEC=/bin/true"};
  options.WorkDir = drive.Path;
  std::mt19937 rng(seed);
  std::string log;
  auto run = std::make_unique<PtyRunner>(program, options);
  ASSERT_TRUE(run->Started());
  run->WaitIdle(200);
  for (int i = 0; i < keys; ++i) {
    std::string sent;
    if (rng() % 10 == 0) {
      std::string bytes = RandomBytes(rng);
      run->Send(bytes);
      for (unsigned char b : bytes) sent += "\\x" + std::to_string(b);
    } else {
      sent = kKeys[rng() % std::size(kKeys)];
      run->Type(sent);
    }
    log += sent + " ";
    ASSERT_TRUE(run->WaitIdle(20, 5000)) << "no rest after: " << log;
    if (run->Exited()) {
      // Quitting ("Quit Pellmar?" answered yes) is fine; anything else is a fault.
      ASSERT_EQ(run->ExitCode(), 0) << "seed " << seed << " after: " << log;
      run = std::make_unique<PtyRunner>(program, options);
      ASSERT_TRUE(run->Started());
      run->WaitIdle(200);
    }
  }
  // Still answering: leave whatever dialog is open and quit.
  for (int i = 0; i < 6 && !run->Exited(); ++i) {
    run->Type("<esc>");
    run->WaitIdle(30, 3000);
  }
  for (int i = 0; i < 3 && !run->Exited(); ++i) {
    run->Type("<f10>");
    run->WaitIdle(30, 3000);
    run->Type("y");
    run->WaitIdle(30, 3000);
  }
  ASSERT_TRUE(run->WaitExit(5000))
      << "seed " << seed << " did not quit after: " << log << "\nscreen:\n"
      << run->ScreenText();
  EXPECT_EQ(run->ExitCode(), 0) << "seed " << seed << " after: " << log;
}

// PELLMAR_SOAK_FIRST, PELLMAR_SOAK_SEEDS and PELLMAR_SOAK_KEYS make other or longer runs
// by hand.
TEST(E2eRandomKeys, NeverCrashOrHang) {
  const char* seeds = std::getenv("PELLMAR_SOAK_SEEDS");
  const char* keys = std::getenv("PELLMAR_SOAK_KEYS");
  const char* first = std::getenv("PELLMAR_SOAK_FIRST");
  unsigned from = first ? static_cast<unsigned>(std::atoi(first)) : 1;
  unsigned n = seeds ? static_cast<unsigned>(std::atoi(seeds)) : 3;
  int perSeed = keys ? std::atoi(keys) : 150;
  for (unsigned seed = from; seed < from + n; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Soak(seed, perSeed);
  }
}

}  // namespace
}  // namespace pellmar::e2e
