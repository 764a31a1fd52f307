// The DOS prompt and the command run.
#include "exec/run_command.hpp"

#include "session/session.hpp"
#include "ui/screen.hpp"

namespace pellmar::exec {

std::string BuildPrompt(Session& s) {
  std::string dir;
  (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
  std::string prompt;
  if (s.network.NetworkMode && !s.settings.NetworkUserName.empty())
    prompt = s.settings.NetworkUserName + "\xB3";
  prompt += dir;
  prompt += '\x10';
  if (prompt.size() > 80) prompt.resize(80);
  if (prompt.size() == 59) prompt.insert(prompt.begin(), '\xFF');

  if (s.input.LastKey == 0) s.video.CursorColumn = 1;
  if (!s.input.FullDosScreen && s.video.CursorRow <= s.prog.PanelBottomRow) {
    s.video.CursorRow = s.prog.PanelBottomRow + 1;
    s.video.CursorColumn = 1;
  }
  if (s.video.CursorColumn == 1) {
    std::string line = prompt;
    line.resize(80, ' ');
    ui::PutText(s, line, s.video.CursorRow, 1, s.screen.Video.CurrentAttr);
    s.video.CursorColumn = static_cast<int>(prompt.size()) + 1;
  }
  return prompt;
}

void RunCommand(Session& s, std::string_view, bool, bool) {
  // The command stays on the screen after its prompt; DOS output would follow on the next line.
  ui::WriteConsole(s, "\r\n");
}

}  // namespace pellmar::exec
