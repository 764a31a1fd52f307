// The main loop: opens the panels over the DOS screen, runs the active panel's routine and
// acts on the command code it leaves behind.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::core {

// Runs until the program ends (s.prog.Ending).
void MainLoop(Session& s);
void OpenPanel(Session& s, int n);
void ShowPanels(Session& s);
void ReshowPanels(Session& s);
void TakeDownPanels(Session& s);
void SwapPanels(Session& s);
void DosScreen(Session& s);
// PanelBottomRow from FullHeightPanels and ManyLines: 15 or 23 on 25 rows, 30 or
// screenRows - 2 (48 on 50 rows) on 43 rows and more.
int ComputePanelBottomRow(bool fullHeight, bool manyLines, int screenRows);

}  // namespace pellmar::core
