// The start of the real program in a pseudo-terminal, as the end-to-end tests make it: the
// built binary copied into a program directory of its own beside a configuration file, the
// drive map and the environment set, the runner started and the first screen waited for.
// What differs between tests (drives, more environment, rows, the kitty keyboard, the
// settings) is an option.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {

struct ProgramStart {
  // The program's own directory: the built binary is copied there (unless it already lies
  // there from an earlier start) and runs from there. Empty: the built binary runs where it
  // lies and no configuration file is written.
  std::string ProgramDir{};
  // PELLMAR.INI is written in ProgramDir before every start: the defaults with the clock
  // off (screens stay still) and the status panel hidden (both panels list files), then
  // changed by Configure. Off: the directory keeps the file the test made, or none.
  bool WriteConfig = true;
  std::function<void(config::Settings&)> Configure{};
  // The drive map as PELLMAR_DRIVES gets it, one "C:/host/path" entry a drive.
  std::vector<std::string> Drives{};
  std::string WorkDir{};           // empty: the test's own
  std::vector<std::string> Env{};  // more entries, as PtyRunner::Options takes them
  int Rows = 25;
  bool KittyKeyboard = false;
  // The start is done once the screen shows this text and the program is idle. A start
  // that fails or never shows it is a fatal failure (a test that must stop there wraps the
  // call in ASSERT_NO_FATAL_FAILURE). Empty: the runner comes back as soon as it started.
  std::string FirstScreen = "C:\\";
};

// Starts the program as `start` says; the runner is there even when the start failed.
std::unique_ptr<PtyRunner> StartProgram(const ProgramStart& start);

}  // namespace pellmar::e2e
