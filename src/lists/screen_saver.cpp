// The screen saver: a box over the whole screen, black, in which single cells are written
// at random places, nearly always a space that erases, now and then a dot, a bullet, a star
// or a sun in one of the star colours, so that a thin field of stars slowly changes. A key
// or a Shift key ends it; with a password set, the password must be typed first.
//
// The stars are written in rounds between short waits for a key, so the saver costs little
// processor time; the probabilities of the characters and colours are those of the tables.
#include "lists/screen_saver.hpp"

#include <array>
#include <random>

#include "session/session.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::lists {

namespace {

constexpr int CellsPerRound = 100;  // about 2,000 cells a second
constexpr int RoundWaitMs = 50;

// Entries 1 .. 255 (entry 0 unused): eight colours for 1 .. 249, then six bright ones.
std::array<uint8_t, 256> SaverColors() {
  constexpr uint8_t stars[8] = {0x0F, 0x0B, 0x09, 0x07, 0x03, 0x01, 0x08, 0x08};
  constexpr uint8_t extra[6] = {0x0C, 0x0D, 0x0E, 0x04, 0x05, 0x06};
  std::array<uint8_t, 256> table{};
  for (int i = 1; i <= 249; ++i) table[static_cast<size_t>(i)] = stars[std::min((i - 1) / 31, 7)];
  for (int i = 0; i < 6; ++i) table[static_cast<size_t>(250 + i)] = extra[i];
  return table;
}

}  // namespace

uint8_t SaverCharacter(int r) {
  if (r <= 32000) return ' ';
  if (r <= 32500) return 0xFA;
  if (r <= 32760) return 0xF9;
  if (r <= 32765) return 0x07;
  if (r == 32766) return '*';
  return 0x0F;
}

uint8_t SaverColor(int entry) {
  return SaverColors()[static_cast<size_t>(std::clamp(entry, 1, 255))];
}

void RunScreenSaver(Session& s) {
  auto& in = s.input;
  const int rows = s.video.Rows;
  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::HideCursor(s);
  {
    ui::Box box(s, s.screen.SaverBox, {1, 1, 80, rows},
                {.fill = 0, .frame = 0, .framed = false, .shadow = false});
    const std::array<uint8_t, 256> colors = SaverColors();
    std::minstd_rand random(static_cast<unsigned>(s.clock.Steady().time_since_epoch().count()) ^
                            static_cast<unsigned>(ui::TimeOfDayMs(s)));
    auto Random = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    in.LastActivity = 0;
    for (;;) {
      if (s.prog.Ending || s.console.Closed()) break;
      auto Woken = [&] { return ui::KeyPressed(s) || ui::ShiftState(s, ui::ShiftQuery::Shift); };
      if (Woken()) {
        if (!Woken() || s.settings.ScreenSaverPassword.empty()) break;
        ui::FlushKeys(s);
        in.PasswordPromptActive = true;
        in.SaverRequested = false;
        std::string answer;
        ui::PromptResult r = ui::PromptBox(s, "Password", answer,
                                           {.width = 8,
                                            .maxLength = 8,
                                            .secondSlot = true,
                                            .upperCase = true,
                                            .emptyCancels = true});
        in.PasswordPromptActive = false;
        if (!r.cancelled && answer == s.settings.ScreenSaverPassword) break;
        if (s.prog.Ending || s.console.Closed()) break;
        ui::HideCursor(s);
        ui::FillBox(s, 1, 1, 80, rows, 7);
        if (!r.cancelled) ui::ErrorBuzz(s);
        continue;
      }
      in.LastActivity = ui::TimeOfDayMs(s);
      for (int i = 0; i < CellsPerRound; ++i) {
        uint8_t color =
            s.settings.ColorMode == 1 ? 7 : colors[static_cast<size_t>(Random(255) + 1)];
        uint8_t ch = SaverCharacter(Random(32767) + 1);
        ui::PutText(s, std::string(1, static_cast<char>(ch)), Random(rows) + 1, Random(80) + 1,
                    color);
      }
      ui::Present(s);
      // A short wait for a key; a key that comes is kept for the test at the top.
      if (!in.HavePeeked && in.Stuffed.empty() && s.console.ReadKey(in.Peeked, RoundWaitMs))
        in.HavePeeked = true;
    }
    ui::FlushKeys(s);  // the key that woke the saver is not acted on
  }
  ui::RestoreCursor(s, cursor);
  in.SaverRequested = false;
}

}  // namespace pellmar::lists
