// Shared fixture of the screen toolkit tests: a session over a scripted console and a
// temporary directory mapped as drive C:, with a colour set whose slot n holds 0x20 + n
// so that every slot can be told apart on the screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"
#include "ui/color_slots.hpp"

namespace pellmar::testing {

class ScreenTest : public ::testing::Test {
 protected:
  explicit ScreenTest(int rows = 25) : console(rows) {}

  void SetUp() override {
    s = std::make_unique<Session>(console, dir.Map(), clock);
    console.video = &s->video;
    for (int i = 0; i < 21; ++i)
      s->screen.Colors[static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + i);
    s->screen.Video.ScreenRows = s->video.Rows;
    s->settings.ShowClock = false;  // keeps the top row still while a dialog waits
  }

  static uint8_t SlotAttr(ui::Slot slot) {
    return static_cast<uint8_t>(0x20 + static_cast<int>(slot));
  }

  std::string Text(int row, int column, int count) const {
    std::string r;
    for (int i = 0; i < count; ++i) r += static_cast<char>(s->video.At(row, column + i).Ch);
    return r;
  }
  std::string Row(int row) const { return Text(row, 1, s->video.Columns); }
  uint8_t Attr(int row, int column) const { return s->video.At(row, column).Attr; }
  // The 1-based row whose text contains the string, 0 when none does.
  int FindRow(const std::string& text) const {
    for (int r = 1; r <= s->video.Rows; ++r)
      if (Row(r).find(text) != std::string::npos) return r;
    return 0;
  }
  // The same from the screen as it stood when key n (from 0) was taken.
  std::string ShotText(size_t n, int row, int column, int count) const {
    std::string r;
    if (n >= console.shots.size()) return r;
    for (int i = 0; i < count; ++i) r += static_cast<char>(console.shots[n].At(row, column + i).Ch);
    return r;
  }
  std::string ShotRow(size_t n, int row) const { return ShotText(n, row, 1, 80); }
  uint8_t ShotAttr(size_t n, int row, int column) const {
    return n < console.shots.size() ? console.shots[n].At(row, column).Attr : 0;
  }
  int ShotFindRow(size_t n, const std::string& text) const {
    for (int r = 1; r <= s->video.Rows; ++r)
      if (ShotRow(n, r).find(text) != std::string::npos) return r;
    return 0;
  }
  // Fills the screen with a pattern so that restoring can be checked cell by cell.
  void FillPattern() {
    for (auto& c : s->video.Cells) {
      size_t i = static_cast<size_t>(&c - s->video.Cells.data());
      c.Ch = static_cast<uint8_t>('a' + i % 26);
      c.Attr = static_cast<uint8_t>(1 + i % 7);
    }
  }

  TempDrive dir{"ui"};
  platform::ScriptedConsole console;
  platform::ManualClock clock;  // 06-01-24 12:00:00 until a test moves it
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
