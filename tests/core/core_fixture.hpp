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
#include "support/temp_drive.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { fs::current_path(root_); }
  ~CoreTest() override { s.reset(); }

  fs::path Host(const std::string& rel) const { return root_ / rel; }
  void MakeDir(const std::string& rel) { fs::create_directories(Host(rel)); }
  void MakeFile(const std::string& rel, const std::string& bytes = "x") {
    fs::create_directories(Host(rel).parent_path());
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

  void Key(uint8_t code, uint8_t shift = 0) { console.Push(code, shift); }
  void Text(std::string_view t) { console.PushText(t); }
  // Keys by name: Keys("<a-r><a-e>p<backspace>").
  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }

  // Runs the program until the script is used up (or it quits); returns the exit code.
  int Run(std::vector<std::string> args = {}) {
    s = std::make_unique<Session>(console, "C:" + root_.string());
    console.video = &s->video;  // the screens as each key was taken, for console.Asked
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, args);
  }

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
  bool Clicked() const {
    for (auto snd : console.Sounds())
      if (snd == platform::Sound::Click) return true;
    return false;
  }

  TempDrive drive_{"core"};
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
