// The services a lower layer needs from a higher one, as functions the program installs
// when it builds a session: the toolkit shows help, starts the screen saver and opens the
// command lists through them without depending on the subsystems that provide them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/screen_state.hpp"

namespace pellmar {

struct Session;

namespace ui {
enum class Help : uint8_t;  // ui/help_topics.hpp
}

struct Hooks {
  // F1: the help topic of the current place.
  std::function<void(Session&, ui::Help topic)> ShowHelp;
  // The screen saver, until a key ends it.
  std::function<void(Session&)> RunScreenSaver;
  // The offer to open the network log that changed since the user last read it.
  std::function<void(Session&)> NetworkLogNotice;
  // The command history and the defined commands as menus: true when an entry was chosen
  // into text.
  std::function<bool(Session&, std::string&text)> HistoryMenu, CommandsMenu;
  // The built-in colour set of the given index.
  std::function<const ui::ColorSet&(int index)> BuiltInColorSet;
};

}  // namespace pellmar
