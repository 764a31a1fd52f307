#include "ui/keyboard.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

uint8_t AltLetterCode(char) { return 0; }
char AltCodeChar(uint8_t) { return 0; }
uint8_t GetKey(Session&) { return key::Esc; }
bool ShiftState(Session&, int) { return false; }
void StuffKeys(Session&, std::string_view) {}
void FlushKeys(Session&) {}
int32_t TimeOfDayMs(Session&) { return 0; }
uint8_t WaitKey(Session& s, bool) {
  s.input.Cancelled = true;
  return key::Esc;
}
bool KeyPressed(Session&) { return false; }
void UpdateClock(Session&, bool) {}
uint8_t ReadCommand(Session&, const uint8_t*, uint16_t&) { return 0; }

}  // namespace pellmar::ui
