// The start of the real program in a pseudo-terminal for the end-to-end tests.
#include "e2e/program_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.hpp"

namespace pellmar::e2e {

namespace fs = std::filesystem;

// Lays out what the program needs on disk, then builds the runner's options and starts it. The
// directory, the copy and the configuration file must be ready before the runner is made, because
// its constructor forks the child. With a ProgramDir the copy runs; without one, the built binary
// itself.
std::unique_ptr<PtyRunner> StartProgram(const ProgramStart& start) {
  std::string program = PELLMAR_BINARY;
  if (!start.ProgramDir.empty()) {
    const fs::path dir = start.ProgramDir;
    if (!fs::exists(dir / "pellmar")) fs::copy_file(PELLMAR_BINARY, dir / "pellmar");
    program = (dir / "pellmar").string();
    if (start.WriteConfig) {
      config::Settings st;
      config::SetDefaultSettings(st, "PELLMAR", 2);
      st.ShowClock = false;
      st.StatusPanelShown = false;
      if (start.Configure) start.Configure(st);
      std::ofstream(dir / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);
    }
  }
  PtyRunner::Options options;
  if (!start.Drives.empty()) {
    std::string map;
    for (const std::string& drive : start.Drives) map += (map.empty() ? "" : ";") + drive;
    options.Env.push_back("PELLMAR_DRIVES=" + map);
  }
  options.Env.insert(options.Env.end(), start.Env.begin(), start.Env.end());
  options.WorkDir = start.WorkDir;
  options.Rows = start.Rows;
  options.KittyKeyboard = start.KittyKeyboard;
  auto run = std::make_unique<PtyRunner>(program, options);
  // A failing ASSERT returns without a value, so the checks sit in a lambda; it ends early there
  // and the runner still goes back to the caller.
  [&] {
    ASSERT_TRUE(run->Started());
    if (start.FirstScreen.empty()) return;
    ASSERT_TRUE(run->WaitFor(start.FirstScreen)) << run->ScreenText();
    run->WaitIdle();
  }();
  return run;
}

}  // namespace pellmar::e2e
