// qxe, Pellmar's companion editor launcher: "qxe [/n] FILE..." opens the user's own editor
// (VISUAL, else EDITOR) on the files, all of them in one run. /n (which the multi-file
// editor setting passes) says that several files follow; every other argument is a file.
//
// The editor setting may hold arguments of its own ("emacs -nw"). A plain one is split at
// its blanks and run directly; one with quotes or other shell syntax is run by /bin/sh as
// its own script, with the files as the script's arguments ("$@"). Either way the file
// names never become part of a command text: each arrives as exactly one argument. A
// relative name starting with "-" gets "./" in front, so no editor takes it for an option.
//
// With neither variable set, Pellmar's own editor opens each file in turn (the full-screen
// editor, in the colours and with the settings of Pellmar's configuration).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup.hpp"
#include "editor/editor.hpp"
#include "platform/exec_program.hpp"
#include "platform/file_args.hpp"
#include "platform/host.hpp"
#include "platform/start_args.hpp"
#include "platform/terminal_console.hpp"
#include "session/session.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: qxe [/n] FILE...\n"
    "       qxe --help\n"
    "\n"
    "Pellmar's editor launcher: opens the editor named by VISUAL, else EDITOR,\n"
    "on the files. /n: several files follow (they all open in one run).\n"
    "With neither set, Pellmar's own editor opens each file in turn.\n";

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// A setting the shell would read as plain words separated by blanks.
bool PlainWords(std::string_view command) {
  for (char c : command) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ' ' || std::string_view("-_./+:,@%").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> Words(std::string_view command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && command[i] == ' ') ++i;
    size_t j = i;
    while (j < command.size() && command[j] != ' ') ++j;
    if (j > i) words.emplace_back(command.substr(i, j - i));
    i = j;
  }
  return words;
}

// The program the setting names, without its directory.
std::string ProgramName(std::string_view command) {
  std::string first = Words(command).empty() ? std::string() : Words(command)[0];
  size_t slash = first.rfind('/');
  return slash == std::string::npos ? first : first.substr(slash + 1);
}

// Pellmar's own editor on each file in turn; names that no mapped drive holds are told
// once the terminal is given back.
int InternalEditor(const std::vector<std::string>& files) {
  using namespace pellmar;
  std::string why = platform::NoTerminalReason();
  if (!why.empty()) {
    std::fprintf(
        stderr, "qxe: no editor is set (VISUAL or EDITOR), and no terminal for Pellmar's own: %s\n",
        why.c_str());
    return 1;
  }
  std::vector<std::string> refused;
  {
    platform::TerminalConsole console;
    if (!console.Ok()) {
      std::fputs("qxe: cannot take over the terminal\n", stderr);
      return 1;
    }
    console.SetExitPrint(false);
    Session s(console, platform::GetEnv("PELLMAR_DRIVES"));
    core::StartCompanion(s);
    for (const std::string& file : files) {
      std::string dos = platform::FileArgToDos(s.dos, file);
      if (dos.empty() || dos.size() > 80) {
        refused.push_back(file);
        continue;
      }
      editor::EditFullScreen(s, dos, ui::EditorKind::FullEdit);
      if (console.Closed()) break;
    }
  }
  for (const std::string& file : refused)
    std::fprintf(stderr,
                 "qxe: %s: not on a drive of PELLMAR_DRIVES, or no DOS name for a new file\n",
                 file.c_str());
  return refused.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (i == 1 && (a == "--help" || a == "-h" || a == "/?")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i == 1 && (a == "/n" || a == "/N")) continue;
    std::string name(a);
    if (!name.empty() && name[0] == '-') name = "./" + name;
    files.push_back(name);
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string editor = Trim(pellmar::platform::GetEnv("VISUAL"));
  if (editor.empty()) editor = Trim(pellmar::platform::GetEnv("EDITOR"));
  // An editor setting that names qxe itself would call it again for ever.
  if (ProgramName(editor) == "qxe") editor.clear();
  if (editor.empty()) return InternalEditor(files);

  std::vector<std::string> args;
  if (PlainWords(editor)) {
    args = Words(editor);
  } else {
    args = {"/bin/sh", "-c", editor + " \"$@\"", editor};
  }
  args.insert(args.end(), files.begin(), files.end());
  int code = 127;
  std::string why = pellmar::platform::ExecProgram(args, code);
  std::fprintf(stderr, "qxe: cannot run the editor %s: %s\n", editor.c_str(), why.c_str());
  return code;
}
