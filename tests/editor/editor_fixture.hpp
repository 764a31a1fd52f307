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
#include "session/session.hpp"
#include "platform/scripted_console.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

// A scripted console that keeps the screen as it was shown when each key was read, so a
// test can look at a window that the next key closes.
class EditorScreenConsole : public platform::ScriptedConsole {
 public:
  void Present(const platform::VideoBuffer& video) override {
    platform::ScriptedConsole::Present(video);
    last_ = video;
  }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    bool got = platform::ScriptedConsole::ReadKey(key, timeoutMs);
    if (got) {
      shots.push_back(last_);
      auto hook = atKey.find(shots.size());
      if (hook != atKey.end()) hook->second();
    }
    return got;
  }
  // Work done as key n (1-based) is read: a file changing under the editor.
  std::map<size_t, std::function<void()>> atKey;
  // Row r of the screen as it was when key n (1-based) was read.
  std::string RowAtKey(size_t n, int r) const {
    std::string out;
    if (n < 1 || n > shots.size()) return out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(shots[n - 1].At(r, c).Ch);
    return out;
  }
  uint8_t AttrAtKey(size_t n, int r, int c) const {
    return n >= 1 && n <= shots.size() ? shots[n - 1].At(r, c).Attr : 0;
  }
  std::vector<platform::VideoBuffer> shots;

 private:
  platform::VideoBuffer last_;
};

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    std::error_code ec;
    cwd_ = fs::current_path(ec);
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("pellmar-editor-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    s = std::make_unique<Session>(console, "C:" + root_.string());
    s->screen.Colors = config::BuiltInColorSet(2);
    s->settings.ShowClock = false;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    s->prog.PanelBottomRow = 24;
  }
  ~EditorTest() override {
    s.reset();
    std::error_code ec;
    fs::current_path(cwd_.empty() ? fs::temp_directory_path() : cwd_, ec);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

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

  EditorScreenConsole console;
  std::unique_ptr<Session> s;
  fs::path root_, cwd_;
};

}  // namespace pellmar::testing
