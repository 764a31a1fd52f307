// The real program killed in the middle of copying a 1 GB file (F5), with SIGTERM, SIGHUP
// and SIGKILL at a random moment: the target's name holds the old file whole or the new
// one whole, never a part, and the source is untouched. What SIGKILL cannot clean up is
// only ever a hidden temporary.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "e2e/program_start.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

constexpr size_t Block = 1 << 20;
constexpr size_t Blocks = 1024;  // 1 GB

// Block i of the big file: bytes that differ from block to block.
void FillBlock(size_t i, std::string& out) {
  out.resize(Block);
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 7;
  for (size_t k = 0; k < Block; k += 4) {
    x = x * 1103515245u + 12345u;
    std::memcpy(&out[k], &x, 4);
  }
}

void WriteBig(const fs::path& p) {
  std::ofstream out(p, std::ios::binary);
  std::string b;
  for (size_t i = 0; i < Blocks; ++i) {
    FillBlock(i, b);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
}

// True when the file holds exactly the big file's bytes.
bool IsBig(const fs::path& p) {
  std::error_code ec;
  if (fs::file_size(p, ec) != Block * Blocks) return false;
  std::ifstream in(p, std::ios::binary);
  std::string want, got(Block, '\0');
  for (size_t i = 0; i < Blocks; ++i) {
    FillBlock(i, want);
    if (!in.read(got.data(), static_cast<std::streamsize>(Block)) || got != want) return false;
  }
  return true;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsTemporary(const std::string& name) {
  return name.rfind(".pellmar-", 0) == 0 && name.size() > 13 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

TEST(E2eInterruptedCopy, ASignalInTheMiddleOfALargeCopyNeverLeavesAPartialFile) {
  TempDir drive, prog;  // the program runs from a directory of its own, with its defaults
  const fs::path src = fs::path(drive.Path) / "src", dst = fs::path(drive.Path) / "dst";
  fs::create_directories(src);
  WriteBig(src / "BIG.BIN");
  const std::string old(400 << 10, 'o');
  std::mt19937 random(std::random_device{}());
  for (int signal : {SIGTERM, SIGHUP, SIGKILL}) {
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (overwrite ? ", over an old file" : ", new"));
      fs::remove_all(dst);
      fs::create_directories(dst);
      std::ofstream(dst / "OTHER.TXT") << "other";
      if (overwrite) std::ofstream(dst / "BIG.BIN", std::ios::binary) << old;
      std::unique_ptr<PtyRunner> started;
      ASSERT_NO_FATAL_FAILURE(started = StartProgram({.ProgramDir = prog.Path,
                                                      .WriteConfig = false,
                                                      .Drives = {drive.Map('C')},
                                                      .WorkDir = src.string(),
                                                      .Env = {"HOME=" + drive.Path},
                                                      .FirstScreen = "F10Quit"}));
      PtyRunner& run = *started;
      run.Type("<home><down><f5>");
      ASSERT_TRUE(run.WaitFor("to where")) << run.ScreenText();
      run.Type("C:\\DST<enter>");
      if (overwrite) {
        ASSERT_TRUE(run.WaitFor("File exists!")) << run.ScreenText();
        run.Type("o");
      }
      // The copy of 1 GB takes a few tenths of a second here: the signal comes inside it.
      ASSERT_TRUE(run.WaitFor("Copying BIG.BIN")) << run.ScreenText();
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 200)(random)));
      run.Signal(signal);
      ASSERT_TRUE(run.WaitExit(20000));

      EXPECT_TRUE(IsBig(src / "BIG.BIN")) << "the source is untouched";
      EXPECT_EQ(ReadAll(dst / "OTHER.TXT"), "other");
      bool there = false;
      for (const auto& e : fs::directory_iterator(dst)) {
        std::string name = e.path().filename().string();
        if (name == "OTHER.TXT") continue;
        if (name == "BIG.BIN" || name == "big.bin") {
          there = true;
          // The old file whole, or the whole copy: never a part.
          bool whole = (overwrite && ReadAll(e.path()) == old) || IsBig(e.path());
          EXPECT_TRUE(whole) << name << " holds " << fs::file_size(e.path()) << " bytes";
          continue;
        }
        // Only SIGKILL leaves something to clean: a hidden temporary, never shown.
        EXPECT_TRUE(signal == SIGKILL && IsTemporary(name)) << name;
      }
      if (overwrite)
        EXPECT_TRUE(there) << "the old file is never removed before the new one is whole";
    }
  }
}

}  // namespace
}  // namespace pellmar::e2e
