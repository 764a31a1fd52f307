// The command line. Under the panels it updates the function-key bar while it waits; on
// the full DOS screen (FullDosScreen) there is no bar.
#include "core/command_line.hpp"

#include <algorithm>

#include "core/startup.hpp"
#include "session/session.hpp"
#include "ui/line_input.hpp"

namespace pellmar::core {

namespace {

constexpr int MaxCommandLine = 127;

}  // namespace

CommandLineKey ReadCommandLine(Session& s, bool quickSearch) {
  int column = s.video.CursorColumn;
  // The cursor may stand one column behind the field.
  int width = std::max(80 - column, 1);
  ui::LineInputResult r = ui::LineInput(s, s.video.CursorRow, column, s.loop.CommandLine,
                                        {.mode = ui::FieldMode::CommandLine,
                                         .width = width,
                                         .maxLength = MaxCommandLine,
                                         .attr = s.screen.Video.CurrentAttr,
                                         .updateBar = !s.input.FullDosScreen,
                                         .quickSearch = quickSearch,
                                         .help = ui::Help::Main});
  if (r.quit) QuitProgram(s);
  return {.key = r.endKey, .cancelled = r.cancelled, .altKey = r.altKey};
}

}  // namespace pellmar::core
