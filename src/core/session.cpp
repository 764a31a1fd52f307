// The session's constructor: the one place that knows every subsystem, so it installs
// the hooks through which the lower layers reach the higher ones.
#include "session/session.hpp"

#include "config/color_sets.hpp"
#include "editor/help_viewer.hpp"
#include "lists/history.hpp"
#include "lists/network_log.hpp"
#include "lists/screen_saver.hpp"

namespace pellmar {

Session::Session(platform::Console& console, std::string_view driveMap, platform::Clock& clock)
    : console(console), clock(clock), dos(driveMap) {
  hooks.ShowHelp = editor::ShowHelp;
  hooks.RunScreenSaver = lists::RunScreenSaver;
  hooks.NetworkLogNotice = lists::NetworkLogNotice;
  hooks.HistoryMenu = lists::HistoryMenu;
  hooks.CommandsMenu = lists::CommandsMenu;
  hooks.BuiltInColorSet = config::BuiltInColorSet;
}

}  // namespace pellmar
