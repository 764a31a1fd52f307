// Base of the fixtures that run the whole program on a scripted console: a temporary
// directory mapped as drive C: that also holds the program's own files (and is the working
// directory), its configuration file, keys by name, a run of the start-up and main loop, and
// the sounds the console made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::testing {

class ScriptedProgramTest : public ::testing::Test {
 protected:
  // tag names the temporary directory.
  explicit ScriptedProgramTest(std::string_view tag) : drive_(tag) {
    std::filesystem::current_path(root_);
  }
  ~ScriptedProgramTest() override { s.reset(); }

  std::filesystem::path Host(const std::string& rel) const { return root_ / rel; }
  void MakeDir(const std::string& rel) { std::filesystem::create_directories(Host(rel)); }
  void MakeFile(const std::string& rel, const std::string& bytes = "x") {
    std::filesystem::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  // Writes PELLMAR.INI from settings that start at the defaults with the clock off (so
  // that screens compare stably) and are then changed by `change`.
  template <typename F>
  void WriteConfig(F change) {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.ShowClock = false;
    change(st);
    std::ofstream(Host("PELLMAR.INI"), std::ios::binary) << config::FormatConfigText(st, true);
  }
  void WriteConfig() {
    WriteConfig([](config::Settings&) {});
  }

  // Keys by name: Keys("<a-r><a-e>p<backspace>").
  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }

  // Runs the program on drive C: (and the further drives of moreDrives, ";D:..." entries
  // of the drive map) with the command line's arguments until the script is used up or the
  // program quits; returns the exit code.
  int RunProgram(const std::vector<std::string>& args, const std::string& moreDrives) {
    s = std::make_unique<Session>(console, "C:" + root_.string() + moreDrives);
    console.video = &s->video;  // the screens as each key was taken, for console.Asked
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, args);
  }

  bool Sounded(platform::Sound sound) const {
    for (auto snd : console.Sounds())
      if (snd == sound) return true;
    return false;
  }

  TempDrive drive_;
  const std::filesystem::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
