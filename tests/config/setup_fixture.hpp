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

namespace pellmar::testing {

namespace fs = std::filesystem;

class KeyScreensConsole : public platform::ScriptedConsole {
 public:
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    if (video != nullptr && Pending() > 0) {
      std::string text, attr;
      for (int r = 1; r <= video->Rows; ++r) {
        for (int c = 1; c <= video->Columns; ++c) {
          text += static_cast<char>(video->At(r, c).Ch);
          attr += static_cast<char>(video->At(r, c).Attr);
        }
        text += '\n';
        attr += '\n';
      }
      screens.push_back(text);
      attrs.push_back(attr);
    }
    return ScriptedConsole::ReadKey(key, timeoutMs);
  }
  // True when some key was read while text stood on the screen.
  bool Shown(std::string_view text) const {
    for (const auto& sc : screens)
      if (sc.find(text) != std::string::npos) return true;
    return false;
  }
  // The attribute of a cell (1-based) on screen i.
  uint8_t AttrAt(size_t i, int row, int column) const {
    return static_cast<uint8_t>(attrs.at(i).at(static_cast<size_t>((row - 1) * 81 + column - 1)));
  }
  const platform::VideoBuffer* video = nullptr;
  std::vector<std::string> screens, attrs;  // as each key was read
};

class WholeProgramTest : public ::testing::Test {
 protected:
  WholeProgramTest() {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("pellmar-setup-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    std::error_code ec;
    previousDir_ = fs::current_path(ec);
    if (ec) previousDir_ = fs::temp_directory_path();
    fs::current_path(root_);
  }
  ~WholeProgramTest() override {
    s.reset();
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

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

  KeyScreensConsole console;
  std::unique_ptr<Session> s;

 private:
  fs::path root_, previousDir_;
};

}  // namespace pellmar::testing
