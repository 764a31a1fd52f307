// Fixture of the editor tests: a session over a scripted console with a temporary
// directory mapped as drive C:, helpers that make real files and read their bytes back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "config/color_sets.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    s = std::make_unique<Session>(console, drive_.Map());
    console.video = &s->video;
    s->screen.Colors = config::BuiltInColorSet(2);
    s->settings.ShowClock = false;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    s->prog.PanelBottomRow = 24;
  }
  ~EditorTest() override { s.reset(); }

  fs::path Host(const std::string& rel) const { return root_ / rel; }
  void MakeFile(const std::string& rel, const std::string& bytes) {
    fs::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Screen row r (1-based) as CP437 bytes.
  std::string Row(int r) const {
    std::string out;
    for (int c = 0; c < 80; ++c) out += static_cast<char>(s->video.At(r, c + 1).Ch);
    return out;
  }

  TempDrive drive_{"editor"};
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
