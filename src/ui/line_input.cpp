#include "ui/line_input.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

void LineInput(Session& s, int, int, int, int, uint8_t, std::string&, bool, bool, bool, int) {
  s.input.Cancelled = true;
  s.input.LastKey = 27;
}

}  // namespace pellmar::ui
