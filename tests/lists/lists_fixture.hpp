// Fixture of the network log and screen saver tests: the whole program on a console whose
// script holds keys, idle time (the waits advance a manual clock), held shift keys and
// checks run at a point of the script; a temporary directory mapped as drive C: holds the
// program's own files and more drives can be mapped beside it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/key_names.hpp"
#include "session/session.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

// The script: each step is a key, a stretch of idle time, a change of the held shift keys
// or a check. A wait that finds idle time at the front moves the clock on by its timeout.
class TimedConsole : public platform::Console {
 public:
  explicit TimedConsole(platform::ManualClock& clock) : clock_(clock) {}
  void Key(uint8_t code, uint8_t shift = 0) { steps_.push_back({.key = {code, shift}}); }
  void Keys(std::string_view script) {
    auto codes = platform::KeyCodes(script);
    ASSERT_TRUE(codes.has_value()) << script;
    for (char c : *codes) Key(static_cast<uint8_t>(c));
  }
  void Idle(std::chrono::milliseconds ms) { steps_.push_back({.idleMs = ms.count()}); }
  void Hold(uint8_t flags) { steps_.push_back({.hold = flags, .setHold = true}); }
  void Check(std::function<void()> check) { steps_.push_back({.check = std::move(check)}); }

  void Present(const platform::VideoBuffer&) override {}
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    for (;;) {
      if (steps_.empty()) return false;
      Step& st = steps_.front();
      if (st.check) {
        auto check = std::move(st.check);
        steps_.pop_front();
        check();
        continue;
      }
      if (st.setHold) {
        held_ = st.hold;
        steps_.pop_front();
        continue;
      }
      if (st.idleMs > 0) {
        if (timeoutMs <= 0) return false;
        int64_t d = std::min<int64_t>(st.idleMs, timeoutMs);
        clock_.Advance(std::chrono::milliseconds(d));
        st.idleMs -= d;
        if (st.idleMs <= 0) steps_.pop_front();
        return false;
      }
      key = st.key;
      steps_.pop_front();
      clock_.Advance(std::chrono::milliseconds(10));
      return true;
    }
  }
  uint8_t ShiftFlags() override { return held_; }
  int Rows() override { return 25; }
  bool TakeResize() override { return false; }
  bool Closed() override { return steps_.empty(); }
  void Beep(platform::Sound s) override { sounds_.push_back(s); }
  void FlushInput() override {}

  int Count(platform::Sound s) const {
    return static_cast<int>(std::count(sounds_.begin(), sounds_.end(), s));
  }

 private:
  struct Step {
    platform::KeyPress key{};
    int64_t idleMs = 0;
    uint8_t hold = 0;
    bool setHold = false;
    std::function<void()> check;
  };
  platform::ManualClock& clock_;
  std::deque<Step> steps_;
  uint8_t held_ = 0;
  std::vector<platform::Sound> sounds_;
};

class ListsTest : public ::testing::Test {
 protected:
  ListsTest() {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("pellmar-lists-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "c");
    std::error_code ec;
    previousDir_ = fs::current_path(ec);
    if (ec) previousDir_ = fs::temp_directory_path();
    fs::current_path(root_ / "c");
  }
  ~ListsTest() override {
    s.reset();
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    fs::remove_all(root_, ec);
  }

  // Host paths: "c/..." is drive C:, other first components are further drives.
  fs::path Host(const std::string& rel) const { return root_ / rel; }
  void MakeDir(const std::string& rel) { fs::create_directories(Host(rel)); }
  void MakeFile(const std::string& rel, const std::string& bytes) {
    fs::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The configuration file at `rel` from the defaults (clock off, no status panel) as
  // changed by `change`.
  template <typename F>
  void WriteConfig(const std::string& rel, F change) {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.ShowClock = false;
    st.StatusPanelShown = false;
    st.NetworkUserName = "ALICE";
    change(st);
    MakeFile(rel, config::FormatConfigText(st, true));
  }
  config::Settings ReadConfig(const std::string& rel) const {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    config::ParseConfigText(ReadFile(rel), st, config::LoadStartUp);
    return st;
  }

  // Runs the program until the script is used up; more drives as "D:" + host path ";" ...
  int Run(const std::string& moreDrives = "") {
    std::string map = "C:" + Host("c").string();
    if (!moreDrives.empty()) map += ";" + moreDrives;
    s = std::make_unique<Session>(console, map, clock);
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, {});
  }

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
  bool ScreenHas(std::string_view text) const { return Screen().find(text) != std::string::npos; }

  platform::ManualClock clock;
  TimedConsole console{clock};
  std::unique_ptr<Session> s;

 private:
  fs::path root_, previousDir_;
};

}  // namespace pellmar::testing
