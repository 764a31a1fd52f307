// Child benchmark: the real program in a pseudo-terminal against a bare shell and against
// libvterm alone, side by side in one run:
//  - Enter on `true` on the command line until the panels are back and the program waits
//    for the next key, against `sh -c true` started on a bare pseudo-terminal;
//  - `cat` of a 50 MB text file through the DOS screen, against libvterm alone fed the
//    same bytes, with the bytes the program wrote to its terminal meanwhile.
//
// Usage: child_bench [work directory (default /tmp)]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace fs = std::filesystem;
using namespace pellmar;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// `sh -c true` on a pseudo-terminal of its own, waited for.
void BareShellTrue() {
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", "true", static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  close(master);
}

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  fs::path root = work / ("pellmar-child-bench-" + std::to_string(getpid()));
  fs::path drive = root / "c", prog = root / "prog";
  fs::create_directories(drive);
  fs::create_directories(prog);
  fs::copy_file(PELLMAR_BINARY, prog / "pellmar");
  config::Settings st;
  config::SetDefaultSettings(st, "PELLMAR", 2);
  st.ShowClock = false;
  st.StatusPanelShown = false;
  std::ofstream(prog / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);

  e2e::PtyRunner::Options options;
  options.Env = {"PELLMAR_DRIVES=C:" + drive.string(), "SHELL=/bin/sh", "COMSPEC"};
  options.WorkDir = drive.string();
  e2e::PtyRunner run((prog / "pellmar").string(), options);
  if (!run.Started() || !run.WaitFor("C:\\")) {
    std::fprintf(stderr, "pellmar did not start\n");
    return 1;
  }
  run.WaitIdle();

  // The program is ready for the next key when it has drawn the new prompt: the cursor
  // stands after "C:\>" on a row of its own (while a command is typed it stands further
  // right; a child's output never begins a row with the prompt).
  auto ready = [&] {
    return run.CursorColumn() == 5 && run.Row(run.CursorRow()).rfind("C:\\\u25BA", 0) == 0;
  };
  auto cycle = [&](const std::string& command, int timeoutMs) {
    run.Type(command);
    run.WaitIdle(50);
    run.Type("<enter>");
    return run.WaitUntil(ready, timeoutMs);
  };
  for (int i = 0; i < 3; ++i) cycle("true", 5000);  // warm up

  const int runs = 60;
  std::vector<double> pellmarTimes, shellTimes;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    BareShellTrue();
    double sh = Since(t0);
    run.Type("true");
    run.WaitIdle(50);
    t0 = Clock::now();
    run.Type("<enter>");
    run.WaitUntil(ready, 5000);
    double pm = Since(t0);
    pellmarTimes.push_back(pm);
    shellTimes.push_back(sh);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double pm = median(pellmarTimes), sh = median(shellTimes);
  std::printf("Enter on `true` to the panels back: median of %d %.2f ms (best %.2f)\n", runs,
              pm * 1e3, *std::min_element(pellmarTimes.begin(), pellmarTimes.end()) * 1e3);
  std::printf("sh -c true on a bare pseudo-terminal: median of %d %.2f ms (best %.2f)\n", runs,
              sh * 1e3, *std::min_element(shellTimes.begin(), shellTimes.end()) * 1e3);
  std::printf("ratio (medians): %.2f (limit 2)\n", pm / sh);

  // 50 MB of text lines of varying length (made only now: a large process forks slowly,
  // which would flatter the program against the bare shell above).
  const size_t textSize = 50u << 20;
  std::string text;
  text.reserve(textSize + 200);
  for (int i = 0; text.size() < textSize; ++i)
    text += "line " + std::to_string(i) + ": " +
            std::string(static_cast<size_t>(10 + i % 60), static_cast<char>('a' + i % 26)) + "\n";
  std::ofstream(drive / "big.txt", std::ios::binary) << text;

  // libvterm alone, fed the file in the pieces a terminal read gives.
  double vtermBest = 1e9;
  for (int r = 0; r < 3; ++r) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    auto t0 = Clock::now();
    for (size_t at = 0; at < text.size(); at += 65536)
      vterm_input_write(vt, text.data() + at, std::min<size_t>(65536, text.size() - at));
    vterm_screen_flush_damage(screen);
    vtermBest = std::min(vtermBest, Since(t0));
    vterm_free(vt);
  }

  double catBest = 1e9;
  size_t bytesToTerminal = 0, frames = 0;
  for (int r = 0; r < 3; ++r) {
    cycle("clear", 5000);
    size_t outBefore = run.Output().size();
    run.Type("cat big.txt");
    run.WaitIdle(50);
    auto t0 = Clock::now();
    run.Type("<enter>");
    run.WaitUntil(ready, 120000);
    double t = Since(t0);
    if (t < catBest) {
      catBest = t;
      bytesToTerminal = run.Output().size() - outBefore;
      frames = Count(run.Output().substr(outBefore), "\x1b[?2026h");
    }
  }
  double mb = static_cast<double>(text.size()) / (1 << 20);
  std::printf("libvterm alone, 50 MB: %.3f s (%.0f MB/s)\n", vtermBest, mb / vtermBest);
  std::printf("cat of 50 MB through the DOS screen: %.3f s (%.0f MB/s), ratio %.2f (limit 0.5)\n",
              catBest, mb / catBest, vtermBest / catBest);
  std::printf(
      "written to the terminal meanwhile: %zu bytes in %zu frames (at most one per %d ms)\n",
      bytesToTerminal, frames, 16);

  run.Type("<f10>y");
  run.WaitExit(3000);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
