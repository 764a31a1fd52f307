// The help topics of the help file (1 to 75): every dialog names the topic that F1 shows
// while it is open. None shows no topic (F1 does nothing of its own there).
#pragma once

#include <cstdint>

namespace pellmar::ui {

enum class Help : uint8_t {
  None = 0,
  Main = 1,  // the two main help pages: F1 on one shows the other
  MainSecond = 2,
  Setup = MainSecond,  // the setup pages' own F1
  Tree = 4,
  MenuSelect = 6,
  MenuEdit = 7,
  Viewer = 9,
  FullEditor = 10,
  SkipIgnored = 5,
  DriveMenu = 14,
  QuickDirectories = 15,
  Print = 18,
  SetupMenu = 21,
  SetupDriveColors = 22,
  SetupColorAssociations = 23,
  SetupProgramAssociations = 24,
  SetupUtilsIntegrated = 25,
  SetupViewers = 26,
  SetupFilterSets = 27,
  SetupHotkeys = 28,
  SetupIgnored = 29,
  SetupNetwork = 30,
  SetupOverall = 31,
  SetupSwapping = 32,
  Attrib = 38,
  WindowEditor = 45,
  Touch = 39,
  CopyTarget = 41,
  DeleteOne = 42,
  DeleteTagged = 43,
  History = 44,
  HideDirectory = 50,
  MkDir = 51,
  NetworkLogUpdate = 52,
  NetworkLog = 53,
  ReadOnly = 56,
  RenameTarget = 57,
  StopProcess = 59,
  FileExists = 61,
  Wipe = 62,
  Xcopy = 63,
  Ymove = 64,
  DefinedCommands = 65,
  DirectoryExists = 66,
  TodoFile = 68,
  SetupQuickDirectories = 69,
};

}  // namespace pellmar::ui
