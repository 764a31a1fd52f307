// qxv run from Pellmar's command line, as F3's default runs it: Pellmar finds it beside
// itself, its UTF-8 text shows as the characters it encodes while it runs, and the DOS
// screen keeps only code page 437 once it has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

TEST(QxvUnderPellmar, ShowsUtf8InsideTheDosScreenAndLeavesCp437Behind) {
  TempDir drive, prog;
  fs::copy_file(PELLMAR_BINARY, fs::path(prog.Path) / "pellmar");
  fs::copy_file(QXV_BINARY, fs::path(prog.Path) / "qxv");
  config::Settings st;
  config::SetDefaultSettings(st, "PELLMAR", 2);
  st.ShowClock = false;
  std::ofstream(fs::path(prog.Path) / "PELLMAR.INI", std::ios::binary)
      << config::FormatConfigText(st, true);
  std::ofstream(fs::path(drive.Path) / "note.txt") << "Gr\xC3\xBC\xC3\x9F"
                                                      "e \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC|\n";
  PtyRunner run((fs::path(prog.Path) / "pellmar").string(),
                {.Env = {"PELLMAR_DRIVES=C:" + drive.Path, "SHELL=/bin/sh", "COMSPEC"},
                 .WorkDir = drive.Path});
  ASSERT_TRUE(run.WaitFor("C:\\"));
  run.WaitIdle();
  run.Type("qxv note.txt<enter>");
  ASSERT_TRUE(run.WaitFor("F10Quit")) << run.ScreenText();
  run.WaitIdle();
  EXPECT_TRUE(
      run.ScreenContains("Gr\xC3\xBC\xC3\x9F"
                         "e \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC|"))
      << run.ScreenText();
  run.Type("<f10>");
  ASSERT_TRUE(run.WaitUntil([&] { return !run.ScreenContains("F10Quit"); }, 10000));
  run.WaitIdle();
  EXPECT_FALSE(run.ScreenContains("\xE6\x97\xA5")) << run.ScreenText();
  run.Type("<f10>y");
  EXPECT_TRUE(run.WaitExit());
}

}  // namespace
}  // namespace pellmar::e2e
