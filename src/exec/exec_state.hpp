// State of the command runs: the swap state the status panel reports and the flags of
// one run. One instance lives in the Session.
#pragma once

#include <cstdint>
#include <string>

namespace pellmar::exec {

// The last swap kind. Linux keeps the program in memory while a child runs: a run that
// needed no swap records NotNeeded.
enum class SwapKind : int { Unable = -1, NotTried = 0, Ems = 1, Xms = 2, Disk = 3, NotNeeded = 4 };

struct ExecState {
  SwapKind LastSwapKind = SwapKind::NotTried;
  int64_t SwapSize = 0;
  std::string SwapExtension = "SWP";
  // Flags of a run.
  bool RunUnswapped = false;  // RunDirect, and hotkeys without swapping
  bool ClearScreen = true;    // the panels come down for the child
  bool StuffRefresh = false;  // Ctrl+R after the companion tool that ends in Z
  bool RunFailed = false, BadCommand = false;
  // The program's first word for error 2 ("run ...") and 11 ("find ...") of a direct run.
  std::string MessageDetail;
  // The command was typed after the prompt: the run starts with a line end.
  bool BlankLinePending = false;
};

}  // namespace pellmar::exec
