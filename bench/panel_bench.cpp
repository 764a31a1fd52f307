// Panel benchmark: loading a panel on a directory of many host files against `ls -U` on
// the same directory, and the bytes the renderer sends for what a user waits for on the
// screen: a full redraw of the 80 x 25 screen, and one Down, one PgDn and one Tab
// (switching panels) in full brief panels.
//
// The load and `ls -U` take turns, so that a change in the machine's load falls on
// both; the medians are compared.
//
// Usage: panel_bench [files (default 100000)] [work directory (default /tmp)] [rounds (default 7)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "config/config_file.hpp"
#include "core/startup.hpp"
#include "panels/scan.hpp"
#include "platform/renderer.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace fs = std::filesystem;
using namespace pellmar;

using bench::Median;
using bench::Seconds;

namespace {

// A scripted console that renders every frame it is shown: the first frame is the full
// redraw; every frame after the scripted key counts toward that key.
class RecordingConsole : public platform::ScriptedConsole {
 public:
  void Present(const platform::VideoBuffer& video) override {
    std::string sink;
    size_t n = renderer.Render(video, sink);
    if (first == 0)
      first = n;
    else if (keysRead >= 1)
      afterKeyBytes += n;
  }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    bool got = platform::ScriptedConsole::ReadKey(key, timeoutMs);
    if (got) ++keysRead;
    return got;
  }
  platform::Renderer renderer;
  size_t first = 0, afterKeyBytes = 0;
  int keysRead = 0;
};

void MakeFiles(const fs::path& dir, int n) {
  fs::create_directories(dir);
  for (int i = 0; i < n; ++i) {
    // A mix of valid 8.3 names and long names that need aliases.
    std::string name = i % 2 ? "file" + std::to_string(i) + ".txt"
                             : "A long file name number " + std::to_string(i) + ".text";
    std::ofstream(dir / name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  fs::path work = fs::path(argc > 2 ? argv[2] : "/tmp") / "pellmar-panel-bench";
  int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 7);
  fs::remove_all(work);
  fs::path big = work / "big";
  std::printf("making %d files in %s ...\n", files, big.c_str());
  MakeFiles(big, files);

  std::string ls = "ls -U '" + big.string() + "' > /dev/null";
  int shown = 0;
  std::vector<double> lsTimes, loadTimes;
  for (int round = 0; round < rounds; ++round) {
    lsTimes.push_back(Seconds([&] { (void)std::system(ls.c_str()); }));
    loadTimes.push_back(Seconds([&] {
      platform::ScriptedConsole console;
      Session s(console, "C:" + work.string());
      s.prog.ActivePanel = 1;
      s.prog.OtherPanel = 2;
      s.loop.FirstLoad = false;
      s.loop.StartFirstLoad = false;
      auto& p = s.panel[1];
      p.Path = "C:\\BIG\\";
      p.ScanMask = "C:\\BIG\\*.*";
      s.panels.Reload = true;
      panels::LoadPanel(s, 1);
      shown = p.Count;
    }));
  }
  double lsTime = Median(lsTimes), loadTime = Median(loadTimes);
  std::printf("\n(a) panel load, %d host files (%d shown)\n", files, shown);
  std::printf("    ls -U      %8.3f s   (median of %d)\n", lsTime, rounds);
  std::printf("    Pellmar    %8.3f s   ratio %.2f (limit 1.20)\n", loadTime, loadTime / lsTime);

  // (b) renderer bytes: the program in brief mode on a directory of 100 files, which
  // fills both panels.
  fs::path small = work / "small";
  MakeFiles(small, 100);
  {
    // Both panels list the directory (no status panel), so that Tab switches in place.
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.StatusPanelShown = false;
    st.ShowClock = false;
    std::ofstream(small / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);
  }
  size_t full = 0;
  auto bytesFor = [&](uint8_t key) {
    RecordingConsole console;
    console.Push(key);
    auto s = std::make_unique<Session>(console, "C:" + small.string());
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    fs::current_path(small);
    core::StartUp(*s, {});
    ui::Present(*s);
    full = console.first;
    return console.afterKeyBytes;
  };
  size_t down = bytesFor(ui::key::Down);
  size_t pgdn = bytesFor(ui::key::PgDn);
  size_t tab = bytesFor(ui::key::Tab);
  std::printf("\n(b) renderer bytes\n");
  std::printf("    full redraw 80x25   %6zu bytes (limit 16384)\n", full);
  std::printf("    one Down, brief     %6zu bytes (limit 200)\n", down);
  std::printf("    one PgDn, brief     %6zu bytes (limit 2000)\n", pgdn);
  // Tab repaints both cursor bars, both titles and the prompt's directory.
  std::printf("    one Tab, brief      %6zu bytes (limit 1200)\n", tab);

  fs::current_path("/");
  fs::remove_all(work);
  bool ok = loadTime <= 1.2 * lsTime && full <= 16384 && down <= 200 && pgdn <= 2000 && tab <= 1200;
  std::printf("\n%s\n", ok ? "within limits" : "OVER LIMIT");
  return ok ? 0 : 1;
}
