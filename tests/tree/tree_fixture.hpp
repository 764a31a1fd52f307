// Fixture of the tree and find tests: the whole program on a recording console (keys
// are typed when the program waits for one; the screen is kept at every key taken), with
// a temporary directory mapped as drive C: that also holds the program's own files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "platform/cp437.hpp"
#include "platform/host.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::tree_test {

namespace fs = std::filesystem;
using testing::ReadHost;
using testing::WriteHost;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    console.typeAhead = false;  // a poll during a walk finds no key the script holds
    std::error_code ec;
    fs::current_path(drive.Root(), ec);
    WriteConfig([](config::Settings&) {});
  }
  ~ProgramTest() override { s.reset(); }

  fs::path H(const std::string& rel) const { return drive.Host(rel); }
  void MakeDir(const std::string& rel) { drive.MkDir(rel); }
  void MakeFile(const std::string& rel, const std::string& bytes = "x") {
    WriteHost(H(rel), bytes);
  }

  // Writes PELLMAR.INI from the defaults with the clock off, changed by `change`.
  template <typename F>
  void WriteConfig(F change) {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.ShowClock = false;
    change(st);
    WriteHost(H("PELLMAR.INI"), config::FormatConfigText(st, true));
  }

  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }
  // Runs the program until the keys are used up; returns the exit code.
  int Run() {
    s = std::make_unique<Session>(console, drive.Map());
    console.video = &s->video;
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, {});
  }
  // The screen as it stood when key number i (from 0) was taken, as UTF-8.
  std::string ScreenAt(size_t i) const {
    std::string all;
    for (int r = 1; r <= console.shots.at(i).Rows; ++r)
      all += platform::Cp437ToUtf8(console.RowAtKey(i + 1, r)) + "\n";
    return all;
  }
  std::string LastScreen() const {
    return console.shots.empty() ? "" : ScreenAt(console.shots.size() - 1);
  }
  // True when a key was taken while the screen showed text (UTF-8).
  bool Asked(const std::string& text) const {
    for (size_t i = 0; i < console.shots.size(); ++i)
      if (ScreenAt(i).find(text) != std::string::npos) return true;
    return false;
  }
  std::string PanelPath() const { return s->ActiveP().Path; }

  // The header a scan made today writes.
  static std::string Header() {
    platform::LocalTime t = platform::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.Month, t.Day, t.Year % 100);
    return std::string(" Pellmar Directory Tree\r\n   (Made on ") + date +
           ")\r\n\r\n\r\n\r\n\r\n\r\nRoot\r\n";
  }

  testing::TempDrive drive{"tree"};
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::tree_test
