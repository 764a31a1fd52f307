// State of the file operations shared between the copy engine, the tree walker and the
// panel file commands. The flags live for one command: the command that uses a flag sets
// or clears it when it starts; nested calls only read and clear them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pellmar::fileops {

// One flag set per copy, move or rename command.
struct FileOpFlags {
  bool keepGoing = true;           // cleared when a copy finds too little memory
  bool overwriteAll = false;       // "All files processed" in the copy overwrite question
  bool overwriteAllMoves = false;  // the same for renames and moves
  bool moveContinue = true;        // cleared by Esc in the rename/move overwrite question
  bool newerOnly = false;          // copy only files newer than an existing target
};

// One mode per whole-structure operation of the tree walker.
enum class WalkMode { Wipe, TotalSize, CopyTree, MoveTreeByRename, MoveTreeByCopy, ScanTree };

struct FileOpsState {
  bool Placeholder = false;
  // Remembered by the panel file commands until the program ends.
  char LastAttribChoice = 'A';
  char LastTouchChoice = 'D';
  std::string LastMkDirName;

  FileOpFlags flags;

  // Delete command: the question was answered "Yes" for the tagged set, and the entry
  // being processed.
  bool DeleteAskedOnce = false;
  int DeleteIndex = 0;
  bool DeleteEntryIsDir = false;

  // The copy buffer (one 64 KB block), allocated at the first copy and kept for the session,
  // so that a structure copy of many small files does not allocate once per file.
  std::unique_ptr<uint8_t[]> CopyBuffer;
  // Worker threads that copy the small files of a structure copy beside its walk (0: the
  // walk copies every file itself).
  unsigned CopyWorkers = 4;
  // How often a long file is polled for Esc between its blocks.
  std::chrono::milliseconds BlockPollInterval{100};
  // When the terminal was last brought up to date during a long operation.
  std::chrono::steady_clock::time_point LastPresent{};
};

}  // namespace pellmar::fileops
