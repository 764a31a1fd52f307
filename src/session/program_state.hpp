// Program identity, data file names, screen geometry and the main loop's flags.
#pragma once

#include <cstdint>
#include <string>

namespace pellmar::core {

struct ProgramState {
  std::string BaseName = "PELLMAR";
  std::string ProgramDirectory;  // empty until start-up derives it (tests may preset it)
  std::string StartDirectory;
  char StartDrive = 'C';
  std::string UserFileStem;
  // The user's own directory when the program directory cannot be written (an installed
  // copy): the configuration and the other per-user files live there. Empty otherwise.
  std::string UserDirectory;
  // Data file names.
  std::string LogFileName, TodoExtension = ".TOD", LockFileName, TreeFileName, CommandBatchFile,
                           CommandBatchPath, TempFileName, DescriptionFileName,
                           AltDescriptionFileName = "DIRINFO";
  std::string PanelArg1, PanelArg2;
  uint8_t ReadShareMode = 0x20;
  uint8_t ShareExclusiveMode = 0x10;
  // Screen geometry.
  bool ManyLines = false;
  int PanelBottomRow = 15;
  int ScreenRowsAtStart = 25;
  int ActivePanel = 2;
  int OtherPanel = 1;
  // Ending: set by Terminate; every wait returns at once and the main loop ends.
  bool Ending = false;
  int ExitCode = 0;
};

struct LoopState {
  uint8_t CommandCode = 0;
  bool Interactive = false;
  bool Redraw = false;
  bool FirstLoad = true;
  bool StartFirstLoad = true;
  bool ReloadActive = false, ReloadOther = false;
  bool DriveChangeRequest = false;
  char RequestedDrive = 'C';
  int PanelToggleRequest = 0;
  bool CommandReady = false;
  bool GeneratedCommand = false;
  bool DeleteBatchAfterRun = false;
  bool TakeDownForCommand = true;
  bool EndRequest = false;
  std::string QuickSearchText;
  std::string CommandLine;
  std::string LastDirectory;  // the directory the main loop last changed to
  bool PanelsUp = false;
};

}  // namespace pellmar::core
