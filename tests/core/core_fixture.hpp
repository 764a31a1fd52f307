// Fixture of the start-up and main-loop tests: the whole program on a scripted console,
// with a temporary directory mapped as drive C: that also holds the program's own files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "platform/cp437.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/program_fixture.hpp"
#include "support/temp_drive.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class CoreTest : public ScriptedProgramTest {
 protected:
  CoreTest() : ScriptedProgramTest("core") {}

  void Key(uint8_t code, uint8_t shift = 0) { console.Push(code, shift); }
  void Text(std::string_view t) { console.PushText(t); }

  // Runs the program until the script is used up (or it quits); returns the exit code.
  int Run(std::vector<std::string> args = {}) { return RunProgram(args, ""); }

  // The text of a screen row (1-based), as UTF-8.
  std::string Row(int row) const {
    std::string bytes;
    for (int c = 1; c <= 80; ++c) bytes += static_cast<char>(s->video.At(row, c).Ch);
    return platform::Cp437ToUtf8(bytes);
  }
  std::string Screen() const {
    std::string all;
    for (int r = 1; r <= s->video.Rows; ++r) all += Row(r) + "\n";
    return all;
  }
  bool Clicked() const { return Sounded(platform::Sound::Click); }
};

}  // namespace pellmar::testing
