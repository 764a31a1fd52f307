// The program's entry: answers --help and --version, says why when there is no terminal,
// and otherwise runs the program on the real console.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/startup.hpp"
#include "platform/start_args.hpp"

namespace {

// Control runs one way: the arguments are scanned first, then the terminal is checked, and only
// then does the program proper start with the same arguments. Help and version therefore still
// work with output sent to a pipe or file.
constexpr const char* kVersion = "Pellmar 4.0";

// Adjacent literals join into one string, and a doubled backslash prints as one, so 'C:\\WORK' is
// shown as 'C:\WORK'.
constexpr const char* kUsage =
    "Usage: pellmar [DIRECTORY [OTHER-DIRECTORY]]\n"
    "       pellmar --help | --version\n"
    "\n"
    "A keyboard-driven two-panel file manager, built as the classic DOS program.\n"
    "The first directory opens in the active panel, the second in the other one.\n"
    "\n"
    "Directories in DOS form (quote the backslashes for the shell):\n"
    "  pellmar 'C:\\WORK'       a full DOS path\n"
    "  pellmar '\\TMP'          a directory of the start drive\n"
    "  pellmar d               a drive letter: that drive's current directory\n"
    "Directories in Linux form (on a mapped drive; names without a DOS form show\n"
    "under their aliases):\n"
    "  pellmar /srv/data ../src\n"
    "\n"
    "Port settings (environment variables):\n"
    "  PELLMAR_DRIVES   the drive map: L:/host/dir[=LABEL] entries separated by ';',\n"
    "                   e.g. 'C:/srv/dos;D:/home/me=HOME' (default: C: is /)\n"
    "  PELLMAR_LPT1..3  printers: '|command' gets the bytes, else a file appended to\n"
    "                   (default: LPT1 is '|lp' when lp exists)\n"
    "  PELLMAR_BELL     0 silences the sounds\n"
    "  COMSPEC          the command interpreter, run with ' /C ' and the command\n"
    "                   (default: $SHELL -c, else /bin/sh -c)\n"
    "  NO_COLOR         set: the black-and-white colour set\n"
    "  TERM             dumb, vt100 or vt220: the monochrome set\n"
    "\n"
    "The settings file PELLMAR.INI lies beside the executable. F1 shows help inside.\n";

}  // namespace

int main(int argc, char** argv) {
  // Starts at 1 to skip the program name. The first match in any position wins: "C:\WORK --version
  // --help" prints the version and opens no directory.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Comparing through string_view tests the characters; comparing the bare char pointers would
    // test addresses.
    if (a == "--help" || a == "-h" || a == "/?") {
      // fputs adds no line end, so the text must keep its own last one.
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("%s\n", kVersion);
      return 0;
    }
  }
  // An empty reason means the terminal will do.
  std::string why = pellmar::platform::NoTerminalReason();
  if (!why.empty()) {
    std::fprintf(stderr, "pellmar: needs a terminal to run on: %s\n", why.c_str());
    return 1;
  }
  // Arguments not matched above arrive here unchanged, and the result becomes the exit status.
  return pellmar::core::Main(argc, argv);
}
