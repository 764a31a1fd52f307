// The session: every piece of state of one run, gathered so that a test can make a
// fresh one. Operations throughout the program take the session as their first argument.
// It sits below every subsystem: it includes only the platform layer, the subsystems'
// state records and the hooks, so that any layer may include it.
#pragma once

#include <array>
#include <string_view>

#include "config/settings.hpp"
#include "editor/editor_state.hpp"
#include "editor/help_state.hpp"
#include "exec/exec_state.hpp"
#include "fileops/fileops_state.hpp"
#include "lists/lists_state.hpp"
#include "panels/panel_state.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/dos.hpp"
#include "platform/video.hpp"
#include "session/hooks.hpp"
#include "session/program_state.hpp"
#include "ui/input_state.hpp"
#include "ui/screen_state.hpp"

namespace pellmar {

struct Session {
  // Defined with the program's top layer, which installs the hooks.
  Session(platform::Console& console, std::string_view driveMap,
          platform::Clock& clock = platform::HostClock());

  platform::Console& console;
  platform::Clock& clock;
  platform::Dos dos;
  platform::VideoBuffer video;
  ui::ScreenState screen;
  ui::InputState input;
  config::Settings settings;
  config::NetworkSetup network;
  config::SetupState setup;
  std::array<panels::PanelState, 3> panel;  // [1] left, [2] right
  panels::PanelShared panels;
  fileops::FileOpsState fileops;
  lists::ListsState lists;
  editor::EditorState editor;
  editor::HelpState help;
  exec::ExecState exec;
  core::ProgramState prog;
  core::LoopState loop;
  Hooks hooks;

  panels::PanelState& ActiveP() { return panel[prog.ActivePanel]; }
  panels::PanelState& OtherP() { return panel[prog.OtherPanel]; }
};

}  // namespace pellmar
