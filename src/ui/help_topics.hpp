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
  Tree = 4,            // the tree window and the editor's tree list
  SkipIgnored = 5,
  MenuSelect = 6,  // the editor kinds: the user menu window
  MenuEdit = 7,    // editing a user menu file
  FindFiles = 8,
  Viewer = 9,       // the internal viewer
  FullEditor = 10,  // the full-screen editor
  SortFiles = 11,
  FilterFiles = 12,
  TagPattern = 13,
  DriveMenu = 14,
  QuickDirectories = 15,
  FoundFiles = 16,
  BatchBuilder = 17,
  Print = 18,
  EditFileName = 19,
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
  Touch = 39,
  CopyTarget = 41,
  DeleteOne = 42,
  DeleteTagged = 43,
  History = 44,
  WindowEditor = 45,  // the editor window: descriptions and other small files
  HideDirectory = 50,
  MkDir = 51,
  NetworkLogUpdate = 52,
  NetworkLog = 53,  // editing the network log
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
