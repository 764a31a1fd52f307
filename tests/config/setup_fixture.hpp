// Fixture of the setup dialog and panel navigation tests: the whole program on a scripted
// console that keeps the screen as it stood when each key was read, over a temporary
// directory mapped as drive C: that also holds the program's own files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/program_fixture.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class WholeProgramTest : public ScriptedProgramTest {
 protected:
  WholeProgramTest() : ScriptedProgramTest("setup") {}

  std::string Read(const std::string& rel) const { return ReadHost(Host(rel)); }
  // Settings as the file on disk holds them.
  config::Settings FileSettings() const {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    config::ParseConfigText(Read("PELLMAR.INI"), st, config::LoadStartUp);
    return st;
  }

  // Runs the program until the keys are used up; the drive map may name more drives.
  int Run(const std::string& moreDrives = "") { return RunProgram({}, moreDrives); }
};

}  // namespace pellmar::testing
