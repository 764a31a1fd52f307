// Fixture of the panel display tests: a session over a scripted console with a temporary
// directory mapped as drive C:, both panels in their screen places, and helpers that make
// real files, load a panel from them and read the screen back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/color_sets.hpp"
#include "panels/cursor.hpp"
#include "panels/display.hpp"
#include "panels/scan.hpp"
#include "platform/dos.hpp"
#include "platform/key_names.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class PanelsTest : public ::testing::Test {
 protected:
  PanelsTest() { Open(drive_.Map()); }
  // A fresh session over the drive map, set up as every test expects.
  void Open(const std::string& driveMap) {
    s.reset();
    s = std::make_unique<Session>(console, driveMap);
    s->screen.Colors = config::BuiltInColorSet(2);
    s->settings.ShowClock = false;
    s->settings.LowerCaseNames = false;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    s->prog.PanelBottomRow = 24;
    auto& right = s->panel[2];
    right.LeftColumn = 41;
    right.TextColumn = 42;
    right.RightColumn = 80;
    s->loop.FirstLoad = false;
    s->loop.StartFirstLoad = false;
    s->loop.Interactive = true;
  }
  ~PanelsTest() override { s.reset(); }

  fs::path Host(const std::string& rel) const { return rel.empty() ? root_ : root_ / rel; }
  void MakeDir(const std::string& rel) { fs::create_directories(Host(rel)); }
  void MakeFile(const std::string& rel, const std::string& bytes = "") {
    fs::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  // n files NAME0001.TXT ... in the directory rel.
  void MakeFiles(const std::string& rel, int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.TXT", i);
      MakeFile(rel.empty() ? name : rel + "/" + name);
    }
  }

  panels::PanelState& P(int n) { return s->panel[static_cast<size_t>(n)]; }

  // Loads panel n on a DOS directory ("C:\SUB\") and draws it as the panel routine does.
  void Show(int n, const std::string& dosDir) {
    P(n).Path = dosDir;
    panels::LoadPanel(*s, n);
    Place(n);
  }
  void Place(int n) {
    s->loop.Redraw = true;
    panels::PlaceWindow(*s, n, true, true);
    panels::DrawInfoLine(*s, n);
  }

  std::vector<std::string> Names(int n) {
    std::vector<std::string> r;
    for (int i = 1; i <= P(n).Count; ++i) r.push_back(panels::PlainName(panels::EntryAt(P(n), i)));
    return r;
  }
  std::string Text(int row, int column, int count) const {
    std::string r;
    for (int i = 0; i < count; ++i) r += static_cast<char>(s->video.At(row, column + i).Ch);
    return r;
  }
  uint8_t Attr(int row, int column) const { return s->video.At(row, column).Attr; }
  uint8_t Slot(ui::Slot k) const { return config::BuiltInColorSet(2)[static_cast<size_t>(k)]; }
  // The keys stuffed for later, by name.
  std::string StuffedKeys() const {
    std::string codes;
    for (const auto& k : s->input.Stuffed) codes += static_cast<char>(k.Code);
    return platform::KeyNames(codes);
  }
  bool Beeped(platform::Sound what) const {
    for (auto snd : console.Sounds())
      if (snd == what) return true;
    return false;
  }

  TempDrive drive_{"panels"};
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
