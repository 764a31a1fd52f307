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
// PanelBottomRow from FullHeightPanels and ManyLines.
int ComputePanelBottomRow(bool fullHeight, bool manyLines);

}  // namespace pellmar::core
