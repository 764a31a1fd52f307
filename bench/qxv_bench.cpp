// qxv benchmark: the real viewer in a pseudo-terminal opens a 10 GB sparse file and jumps
// to its end; the time from starting the program to its first screen, and from the End
// key to the screen that shows the file's last line, each the median of several runs.
// The same moves are also timed inside this process, without the program's start and the
// terminal (text mode wrapped, unwrapped and hex).
//
// Usage: qxv_bench [work directory (default /tmp)] [runs (default 7)]
// Exits 1 when opening and jumping to the end take 50 ms or more.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "e2e/pty_runner.hpp"
#include "platform/host_file.hpp"
#include "qxv/pages.hpp"
#include "qxv/viewer.hpp"

namespace fs = std::filesystem;
using namespace pellmar;
using bench::Clock;

using bench::Median;
using bench::Ms;

namespace {}  // namespace

int main(int argc, char** argv) {
  fs::path work = argc > 1 ? argv[1] : "/tmp";
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  fs::path dir = work / ("qxv-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(QXV_BINARY, dir / "qxv");
  const std::string file = (dir / "huge.img").string();
  const off_t size = off_t{10} << 30;
  {
    int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const char tail[] = "\nTHE END\n";
    if (fd < 0 || ftruncate(fd, size) != 0 ||
        pwrite(fd, tail, sizeof tail - 1, size - static_cast<off_t>(sizeof tail - 1)) < 0) {
      std::fprintf(stderr, "qxv_bench: cannot make a sparse file in %s\n", dir.c_str());
      fs::remove_all(dir);
      return 2;
    }
    close(fd);
  }

  std::vector<double> opens, ends, totals;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    e2e::PtyRunner run((dir / "qxv").string(),
                       {.Args = {file}, .Env = {"PELLMAR_DRIVES=C:" + dir.string()}});
    if (!run.WaitFor("F10Quit", 5000)) {
      std::fprintf(stderr, "qxv_bench: qxv did not show the file\n");
      fs::remove_all(dir);
      return 2;
    }
    auto t1 = Clock::now();
    run.Type("<end>");
    if (!run.WaitFor("THE END", 5000)) {
      std::fprintf(stderr, "qxv_bench: qxv did not show the end\n");
      fs::remove_all(dir);
      return 2;
    }
    auto t2 = Clock::now();
    run.Type("<f10>");
    run.WaitExit();
    opens.push_back(Ms(t0, t1));
    ends.push_back(Ms(t1, t2));
    totals.push_back(Ms(t0, t2));
  }

  // The same in this process: open, lay out the first screen, jump to the end.
  struct Mode {
    const char* name;
    bool wrap, hex;
  };
  std::printf("qxv on a 10 GB sparse file (%d runs, medians)\n", runs);
  std::printf("  program start to first screen   %7.2f ms\n", Median(opens));
  std::printf("  End key to the last line shown  %7.2f ms\n", Median(ends));
  std::printf("  both                            %7.2f ms   (limit 50 ms)\n", Median(totals));
  for (Mode m :
       {Mode{"wrapped", true, false}, Mode{"unwrapped", false, false}, Mode{"hex", false, true}}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      auto t0 = Clock::now();
      platform::HostFile host;
      host.Open(file);
      qxv::Pages pages([&host](uint64_t o, void* b, size_t n) { return host.ReadAt(o, b, n); },
                       host.Size());
      qxv::View view(pages, 23);
      view.SetWrap(m.wrap);
      view.SetHex(m.hex);
      view.ScreenEnd();
      view.End();
      view.ScreenEnd();
      view.PageUp();
      times.push_back(Ms(t0, Clock::now()));
    }
    std::printf("  in process, %-9s open, end, page up  %7.3f ms\n", m.name, Median(times));
  }
  fs::remove_all(dir);
  return Median(totals) < 50.0 ? 0 : 1;
}
