// The screen saver. Not built yet: returns at once.
#include "lists/screen_saver.hpp"

namespace pellmar::lists {

void RunScreenSaver(Session& /*s*/) {}

}  // namespace pellmar::lists
