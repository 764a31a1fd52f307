// The real console on the terminal.
#include "platform/terminal_console.hpp"

namespace pellmar::platform {

TerminalConsole::TerminalConsole() {}
TerminalConsole::~TerminalConsole() = default;
void TerminalConsole::Present(const VideoBuffer&) {}
bool TerminalConsole::ReadKey(KeyPress&, int) { return false; }
uint8_t TerminalConsole::ShiftFlags() { return 0; }
int TerminalConsole::Rows() { return 25; }
bool TerminalConsole::TakeResize() { return false; }
void TerminalConsole::Beep(Sound sound) { sounds_.push_back(sound); }

}  // namespace pellmar::platform
