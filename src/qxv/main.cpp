// qxv, Pellmar's companion viewer: "qxv FILE" shows one file of any size on the whole
// terminal, in text or hex mode, in the colours of Pellmar's configuration, and gives the
// terminal back as it found it. FILE is a host path (as Pellmar passes it) or, when no
// such file exists, a DOS path through the drive map.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/startup.hpp"
#include "platform/host.hpp"
#include "platform/host_file.hpp"
#include "platform/start_args.hpp"
#include "platform/terminal_console.hpp"
#include "qxv/viewer.hpp"
#include "session/session.hpp"
#include "ui/editor_kind.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: qxv FILE\n"
    "       qxv --help | --version\n"
    "\n"
    "Pellmar's viewer: shows FILE on the whole terminal, however large it is.\n"
    "Text mode shows UTF-8 as the characters it encodes and other bytes as their\n"
    "code page 437 glyphs; hex mode shows 16 bytes a row.\n"
    "\n"
    "Keys: arrows, PgUp, PgDn, Home, End move; F2 wraps lines or cuts them;\n"
    "F4 switches hex and text; F5 goes to a line, a 0x offset or a percentage;\n"
    "F7 searches (Shift+F7 next, Alt+F7 previous); F1 help; F10 or Esc quits.\n"
    "\n"
    "The colours are those of Pellmar's PELLMAR.INI beside the program.\n";

int Usage(FILE* to, int code) {
  std::fputs(kUsage, to);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pellmar;
  std::string file;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (!optionsDone && (a == "--help" || a == "-h" || a == "/?")) return Usage(stdout, 0);
    if (!optionsDone && a == "--version") {
      std::printf("qxv (Pellmar 4.0)\n");
      return 0;
    }
    if (!optionsDone && a == "--") {
      optionsDone = true;
      continue;
    }
    if (!file.empty()) return Usage(stderr, 2);
    file = a;
  }
  if (file.empty()) return Usage(stderr, 2);

  std::string why = platform::NoTerminalReason();
  if (!why.empty()) {
    std::fprintf(stderr, "qxv: needs a terminal to run on: %s\n", why.c_str());
    return 1;
  }
  const std::string driveMap = platform::GetEnv("PELLMAR_DRIVES");
  platform::HostFile host;
  if (int err = host.Open(file);
      err == platform::ErrFileNotFound || err == platform::ErrPathNotFound) {
    // Not a host file: perhaps a DOS path or name, as typed at Pellmar's prompt
    // (README.TXT for readme.txt, an alias, C:\DOCS\NOTE.TXT).
    platform::Dos dos(driveMap);
    std::string hostPath = dos.HostPathOf(file);
    if (hostPath.empty() || hostPath == file || host.Open(hostPath) != platform::DosOk) {
      host.Open(file);  // the host file's own reason stands
    }
  }
  if (!host.IsOpen()) {
    std::fprintf(stderr, "qxv: %s: %s\n", file.c_str(), host.Why().c_str());
    return 1;
  }

  platform::TerminalConsole console;
  if (!console.Ok()) {
    std::fprintf(stderr, "qxv: cannot take over the terminal\n");
    return 1;
  }
  console.SetExitPrint(false);
  try {
    Session s(console, driveMap);
    core::StartCompanion(s);
    s.input.EditorWindow = ui::EditorKind::View;
    s.prog.PanelBottomRow = std::max(s.screen.Video.ScreenRows / 2 + 3, 8);
    qxv::Pages pages([&host](uint64_t offset, void* buffer,
                             size_t count) { return host.ReadAt(offset, buffer, count); },
                     host.Size());
    qxv::RunViewer(s, pages, file, [&host] { return host.RefreshSize(); });
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
