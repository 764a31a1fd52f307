// Benchmark of the directory tree and Find files, side by side with the tools a user
// would otherwise reach for, on the same trees in one run:
//   (a) the tree scan of 3,900 directories (and of 3,990, just below the limit) against
//       `find DIR -type d`;
//   (b) Find by name over 100,000 files against `find DIR -name PATTERN`;
//   (c) Find by text over 100 MB in 5,000 files against `grep -rlF TEXT DIR`;
//   (d) the bytes the renderer sends for one cursor step in the tree window.
//
// Usage: tree_bench [work directory (default /tmp)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/startup.hpp"
#include "panels/find_files.hpp"
#include "platform/renderer.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "tree/tree_scan.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace fs = std::filesystem;
using namespace pellmar;

namespace {

double Seconds(const std::function<void()>& f, int runs = 3) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (t < best) best = t;
  }
  return best;
}

double Shell(const std::string& command) {
  return Seconds([&] { (void)std::system(command.c_str()); });
}

std::unique_ptr<Session> MakeSession(platform::Console& console, const fs::path& drive) {
  auto s = std::make_unique<Session>(console, "C:" + drive.string());
  s->prog.BaseName = "PELLMAR";
  s->prog.ActivePanel = 1;
  s->prog.OtherPanel = 2;
  s->prog.PanelBottomRow = 24;
  s->ActiveP().Path = "C:\\";
  return s;
}

// n directories, spread over three levels.
void MakeDirs(const fs::path& root, int n) {
  int made = 0;
  for (int a = 0; made < n; ++a) {
    fs::path top = root / ("dir" + std::to_string(a));
    fs::create_directories(top);
    ++made;
    for (int b = 0; b < 12 && made < n; ++b) {
      fs::path mid = top / ("sub" + std::to_string(b));
      fs::create_directories(mid);
      ++made;
      for (int c = 0; c < 10 && made < n; ++c, ++made)
        fs::create_directories(mid / ("leaf" + std::to_string(c)));
    }
  }
}

bool Within(const char* what, double mine, double theirs, double limit) {
  double ratio = mine / theirs;
  std::printf("    %-28s Pellmar %8.3f s   reference %8.3f s   ratio %.2f (limit %.2f)\n", what,
              mine, theirs, ratio, limit);
  return ratio <= limit;
}

// Renders every frame; counts the bytes sent between reading key number `measured` and
// reading the key after it.
class RecordingConsole : public platform::ScriptedConsole {
 public:
  void Present(const platform::VideoBuffer& video) override {
    std::string sink;
    size_t n = renderer.Render(video, sink);
    if (read == measured) bytes += n;
  }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    if (timeoutMs == 0) return false;  // nothing is typed ahead
    bool got = platform::ScriptedConsole::ReadKey(key, timeoutMs);
    if (got) ++read;
    return got;
  }
  platform::Renderer renderer;
  int read = 0, measured = 0;
  size_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  fs::path work = fs::path(argc > 1 ? argv[1] : "/tmp") / "pellmar-tree-bench";
  fs::remove_all(work);
  bool ok = true;
  platform::ScriptedConsole quiet;

  // (a) The tree scan.
  std::printf("(a) tree scan\n");
  for (int dirs : {3900, 3990}) {
    fs::path drive = work / ("scan" + std::to_string(dirs));
    MakeDirs(drive, dirs);
    double find = Shell("find '" + drive.string() + "' -type d > /dev/null");
    double scan = Seconds([&] {
      auto s = MakeSession(quiet, drive);
      if (!tree::BuildTree(*s, false)) std::printf("    scan failed\n");
    });
    ok = Within((std::to_string(dirs) + " directories").c_str(), scan, find, 1.5) && ok;
  }

  // (b) Find by name over 100,000 files: 1,000 directories of 100 files, one in 100 a .h.
  std::printf("(b) Find by name\n");
  fs::path names = work / "names";
  for (int d = 0; d < 1000; ++d) {
    fs::path dir = names / ("d" + std::to_string(d / 50)) / ("e" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < 100; ++f)
      std::ofstream(dir / ("f" + std::to_string(f) + (f == 7 ? ".h" : ".c")));
  }
  {
    double find = Shell("find '" + names.string() + "' -name '*.h' > /dev/null");
    int count = 0;
    double mine = Seconds([&] {
      auto s = MakeSession(quiet, names);
      ui::AllocMenuLines(*s, 1000);
      count = panels::SearchTree(*s, "C:\\", "*.H", "", false).Count;
      ui::FreeMenuLines(*s);
    });
    std::printf("    found %d\n", count);
    ok = Within("100,000 files, *.H", mine, find, 1.5) && ok;
  }

  // (c) Find by text over 100 MB in 5,000 files of 20 KB; ten of them hold the text.
  std::printf("(c) Find by text\n");
  fs::path texts = work / "texts";
  {
    std::string block(20 * 1024, 'x');
    for (size_t i = 0; i < block.size(); i += 61) block[i] = '\n';
    for (int f = 0; f < 5000; ++f) {
      fs::path dir = texts / ("t" + std::to_string(f / 100));
      fs::create_directories(dir);
      std::string bytes = block;
      if (f % 500 == 3) bytes.replace(10000, 10, "NeedleText");
      std::ofstream(dir / ("f" + std::to_string(f) + ".txt"), std::ios::binary) << bytes;
    }
    double grep = Shell("grep -rlF NeedleText '" + texts.string() + "' > /dev/null");
    int count = 0;
    double mine = Seconds([&] {
      auto s = MakeSession(quiet, texts);
      ui::AllocMenuLines(*s, 1000);
      count = panels::SearchTree(*s, "C:\\", "*.*", "NeedleText", false).Count;
      ui::FreeMenuLines(*s);
    });
    std::printf("    found %d\n", count);
    ok = Within("100 MB in 5,000 files", mine, grep, 1.5) && ok;
  }

  // (d) One cursor step in the tree window, on the tree of (a).
  std::printf("(d) tree window\n");
  {
    fs::path drive = work / "scan3900";
    fs::create_directories(drive);
    RecordingConsole console;
    console.PushKeys("/<down><esc>");
    console.measured = 2;
    auto s = std::make_unique<Session>(console, "C:" + drive.string());
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
    fs::current_path(drive);
    core::StartUp(*s, {});
    std::printf("    one Down in the tree window %6zu bytes (limit 200)\n", console.bytes);
    ok = console.bytes <= 200 && ok;
  }

  fs::current_path("/");
  fs::remove_all(work);
  std::printf("\n%s\n", ok ? "within limits" : "OVER LIMIT");
  return ok ? 0 : 1;
}
