// Child programs: a command runs in a pseudo-terminal of 80 columns by the DOS screen's
// rows, through a terminal emulator (libvterm) that starts from the video buffer. While
// it runs, what it draws is copied into the video buffer and presented (at most one frame
// every FrameMs), and the user's bytes go to it as the terminal sent them: Ctrl+C and
// Ctrl+Z are the child's. When it ends, the screen it left and its cursor stay in the
// video buffer. This is the only place that forks a child on a terminal.
//
// The interpreter: COMSPEC when set (run with "/C" and the command); else the user's
// SHELL, else /bin/sh, with "-c". A POSIX shell also reports the directory it ended in on
// a descriptor of its own, so that a "cd" in the command carries over.
#pragma once

#include <string>

namespace pellmar::platform {

class Console;
class Dos;
struct VideoBuffer;

struct ChildSpec {
  // The command as host text (see shell_quote.hpp: CommandToHost).
  std::string Command;
  // A DOS batch file to run through the shell as a script instead; Command then holds
  // its arguments (host text).
  std::string BatchFile;
  // The COMSPEC value (a host path, a DOS path with a drive, or a name on PATH); empty
  // for the user's shell.
  std::string Comspec;
  // The program's own DOS directory: first on the child's PATH.
  std::string ProgramDirectory;
  // Most screen rows a resize may give (0: the terminal's height, up to 50).
  int RowLimit = 0;
};

struct ChildResult {
  // 0 when the child ran; 2 the interpreter (or the batch file) was not found, 5 it may
  // not be run, 8 no process or terminal could be had.
  int DosError = 0;
  // No process or terminal could be had (the system is out of them): DosError is 8.
  bool NoProcess = false;
  // The interpreter (or batch file) as it was named, as DOS text for messages.
  std::string Interpreter;
  // Exit status; 128 + n when signal n ended it.
  int ExitStatus = 0;
  // The shell's final directory as a DOS path; empty when it was not reported or no
  // drive holds it.
  std::string FinalDirectory;
  // The shell's final directory when no drive holds it (and it still exists), as DOS text
  // for messages.
  std::string UnmappedDirectory;
  // The screen rows when it ended (a resize while it ran changes them).
  int Rows = 0;
  // Frames presented and bytes the child wrote (for benchmarks).
  long Frames = 0;
  long long OutputBytes = 0;
};

constexpr int FrameMs = 16;
// The exit status with which a shell says that the command was not found.
constexpr int CommandNotFoundStatus = 127;

ChildResult RunChild(Console& console, Dos& dos, VideoBuffer& video, const ChildSpec& spec);

// The batch file's text as a shell script: CR LF becomes LF, a first line "@echo off" is
// dropped, and so is a leading "@" on any line.
std::string BatchToScript(std::string_view text);

}  // namespace pellmar::platform
