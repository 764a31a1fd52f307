// Fixture of the tree and find tests: the whole program on the recording console (keys
// are typed only when the program waits for one; the screen is kept at every key taken).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/cp437.hpp"
#include "platform/host.hpp"
#include "support/program_fixture.hpp"

namespace pellmar::tree_test {

namespace fs = std::filesystem;
using testing::ReadHost;
using testing::WriteHost;

class ProgramTest : public testing::ScriptedProgramTest {
 protected:
  ProgramTest() : ScriptedProgramTest("tree") {
    console.typeAhead = false;  // a poll during a walk finds no key the script holds
    WriteConfig();
  }

  fs::path H(const std::string& rel) const { return Host(rel); }
  // Runs the program until the keys are used up; returns the exit code.
  int Run() { return RunProgram({}, ""); }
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
};

}  // namespace pellmar::tree_test
