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
#include "support/temp_drive.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class WholeProgramTest : public ::testing::Test {
 protected:
  WholeProgramTest() { fs::current_path(root_); }
  ~WholeProgramTest() override { s.reset(); }

  fs::path Host(const std::string& rel) const { return root_ / rel; }
  void MakeDir(const std::string& rel) { fs::create_directories(Host(rel)); }
  void MakeFile(const std::string& rel, const std::string& bytes = "x") {
    fs::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // PELLMAR.INI from the defaults with the clock off, changed by `change`.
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
  // Settings as the file on disk holds them.
  config::Settings FileSettings() const {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    config::ParseConfigText(Read("PELLMAR.INI"), st, config::LoadStartUp);
    return st;
  }

  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }

  // Runs the program until the keys are used up; the drive map may name more drives.
  int Run(const std::string& moreDrives = "") {
    s = std::make_unique<Session>(console, "C:" + root_.string() + moreDrives);
    console.video = &s->video;
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, {});
  }

  bool Sounded(platform::Sound sound) const {
    for (auto snd : console.Sounds())
      if (snd == sound) return true;
    return false;
  }

  TempDrive drive_{"setup"};
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;

 private:
};

}  // namespace pellmar::testing
