// Commands run for real under the panels: the real program in a pseudo-terminal, on a
// temporary drive, runs shell commands, full-screen programs, batch files and names with
// odd characters, and the panels come back after each.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

class Commands : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> env = {}, int rows = 25) {
    fs::copy_file(PELLMAR_BINARY, fs::path(prog_.Path) / "pellmar");
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.ShowClock = false;
    st.StatusPanelShown = false;
    std::ofstream(fs::path(prog_.Path) / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);
    PtyRunner::Options options;
    options.Env = {"PELLMAR_DRIVES=C:" + drive_.Path + ";D:" + other_.Path, "SHELL=/bin/sh", "COMSPEC"};
    options.Env.insert(options.Env.end(), env.begin(), env.end());
    options.WorkDir = drive_.Path;
    options.Rows = rows;
    run_ = std::make_unique<PtyRunner>((fs::path(prog_.Path) / "pellmar").string(), options);
    ASSERT_TRUE(run_->Started());
    ASSERT_TRUE(run_->WaitFor("C:\\"));
    run_->WaitIdle();
  }
  // Types a command and Enter; waits until the prompt is back under the panels.
  void Command(const std::string& keys, int timeoutMs = 10000) {
    run_->Type(keys);
    run_->WaitIdle();
    run_->Type("<enter>");
    run_->WaitIdle(300, timeoutMs);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(drive_.Path) / name, std::ios::binary) << text;
  }
  std::string Screen() const { return run_->ScreenText(); }

  TempDir drive_, other_, prog_;
  std::unique_ptr<PtyRunner> run_;
};

TEST_F(Commands, EchoOutputStaysOnTheDosScreenUnderThePanels) {
  Start();
  Command("echo hello-from-the-shell");
  EXPECT_TRUE(run_->ScreenContains("hello-from-the-shell")) << Screen();
  if (getenv("SHOW")) printf("%s\n", Screen().c_str());
  // The panels are back and take keys: F10 asks to quit.
  EXPECT_TRUE(run_->ScreenContains("C:\\")) << Screen();
  run_->Type("<f10>");
  EXPECT_TRUE(run_->WaitFor("Quit Pellmar?"));
}

}  // namespace
}  // namespace pellmar::e2e
