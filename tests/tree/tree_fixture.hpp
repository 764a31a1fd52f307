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
#include "fileops/fileops_fixture.hpp"
#include "platform/cp437.hpp"
#include "platform/host.hpp"
#include "session/session.hpp"

namespace pellmar::tree_test {

namespace fs = std::filesystem;
using fileops_test::ReadHost;
using fileops_test::WriteHost;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    root_ = fileops_test::MakeTempDir(fs::temp_directory_path().string(), "tree");
    std::error_code ec;
    previousDir_ = fs::current_path(ec);
    if (ec) previousDir_ = fs::temp_directory_path();
    fs::current_path(root_);
    WriteConfig([](config::Settings&) {});
  }
  ~ProgramTest() override {
    s.reset();
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink())
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }

  fs::path H(const std::string& rel) const { return root_ / rel; }
  void MakeDir(const std::string& rel) { fs::create_directories(H(rel)); }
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
    s = std::make_unique<Session>(console, "C:" + root_.string());
    console.video = &s->video;
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    return core::StartUp(*s, {});
  }
  // True when a key was taken while the screen showed text (UTF-8).
  bool Asked(const std::string& text) const {
    for (const auto& sc : console.screens)
      if (platform::Cp437ToUtf8(sc).find(text) != std::string::npos) return true;
    return false;
  }
  // The screen as it stood when key number i (from 0) was taken, as UTF-8.
  std::string ScreenAt(size_t i) const { return platform::Cp437ToUtf8(console.screens.at(i)); }
  std::string LastScreen() const {
    return console.screens.empty() ? "" : ScreenAt(console.screens.size() - 1);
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

  fileops_test::RecordingConsole console;
  std::unique_ptr<Session> s;

 private:
  fs::path root_, previousDir_;
};

}  // namespace pellmar::tree_test
