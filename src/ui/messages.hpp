// Numbered error and note messages: below 10001 "Unable to " + phrase in the error box,
// from 10001 on a note. The few numbers that name something (a program, a search text, a
// free note, an editor window's own text for 0) take it as the detail of the call.
#pragma once

#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

// The message numbers of the whole program, named after their phrases. Detail marks the
// ones whose phrase takes the detail text of the call.
enum class Msg : int {
  EditorDetail = 0,  // in an editor window: the detail text alone
  LocateDrive = 1,
  RunDetail = 2,
  TooManyFiles = 3,
  AttributeItem = 4,
  CopyFile = 5,
  RenameItem = 6,
  MoveItem = 7,
  RemoveItem = 8,
  MakeDirectory = 9,
  CompleteOperation = 10,
  FindDetail = 11,
  SavePanels = 12,
  SaveFile = 13,
  TreeTooLarge = 14,
  TreeNoMemory = 15,
  ChangeFile = 16,
  DirectoryNotInTree = 17,
  FindDirectory = 18,
  NothingTagged = 19,
  NoWriteRights = 20,
  RenameStarAndBackslash = 21,
  FindColonOrBackslash = 22,
  FilterWildcardNotLast = 23,
  NotFullPath = 24,
  MoveSourceStayed = 25,  // a move by copy whose source could not be deleted
  PrintDetail = 26,       // "print" + the detail: what went wrong with the printer
  QuickDirTooLong = 51,
  NoSuchDirectory = 52,
  NoSuchDrive = 53,
  NoQuickDirectories = 54,
  ReadFile = 101,
  FileTooLarge = 102,
  TextFilesOnly = 103,
  ReadHelpFile = 200,
  LogInUse = 300,
  NonExpert = 500,
  OtherPanelState = 501,
  InsufficientMemory = 1000,
  PanelStatesSaved = 10001,  // from here on notes
  NoSwapSpace = 10002,
  Detail = 20000,  // a note of the detail text alone
};

struct MessageOptions {
  std::string_view detail;  // at most 80 characters are shown
};

// The text shown for a message ("Unable to copy file", "Panel states saved").
std::string MessageText(const Session& s, Msg number, std::string_view detail = {});
// Shows the message box in the middle of the screen and waits for one key. Returns false
// when that key was Esc (also recorded as Cancelled).
bool ShowMessage(Session& s, Msg number, const MessageOptions& options = {});

}  // namespace pellmar::ui
