// Terminal set-up and restore.
#include "platform/terminal_modes.hpp"

namespace pellmar::platform {

TerminalModes::TerminalModes(int fd) : fd_(fd) {}
TerminalModes::~TerminalModes() { Restore(); }
void TerminalModes::PushKitty() {}
void TerminalModes::Restore() {}
int TerminalModes::WakeFd() const { return -1; }
void TerminalModes::DrainWake() const {}
bool TerminalModes::TakeWinch() { return false; }
std::string TerminalModes::SetupBytes() { return {}; }
std::string TerminalModes::RestoreBytes(bool) { return {}; }

}  // namespace pellmar::platform
