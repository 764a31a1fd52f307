// Benchmark: reading a directory again after all its long names were renamed, ten times
// in one run.
//
// Makes a directory of N files (default 20,000) with long names, so every one has an
// alias. Each round another program renames every file to a new long name; then the
// DOS layer reads the directory again (a name map load and a panel-sized scan) and the
// time of that read and the resident memory of the process are taken. Aliases are
// stable for the run, so no old alias may be handed out again, yet neither the time
// of a read nor the memory may grow with the rounds. The goal: the last rounds within
// 1.2 times the first (the read time as the median of three rounds), for both.
//
// Usage: dos_rename_bench [count] [parent directory]
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "platform/dos.hpp"

using namespace pellmar::platform;
using bench::Clock;

using bench::Ms;

namespace {

// Resident memory of this process in KiB.
long ResidentKiB() {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  }
  fclose(f);
  return kib;
}

std::string NameOf(int i, int round) {
  char name[64];
  snprintf(name, sizeof name, "Quarterly report %06d rev %02d.text", i, round);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 20000;
  std::string parent = argc > 2 ? argv[2] : "/tmp";
  std::string tmpl = parent + "/pellmar-bench-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  std::string root = tmpl;
  std::string dir = root + "/big";
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    FILE* f = fopen((dir + "/" + NameOf(i, 0)).c_str(), "w");
    if (f) fclose(f);
  }
  Dos dos("C:" + root);
  auto readAgain = [&] {
    uint8_t attr;
    (void)dos.GetAttr("C:\\BIG\\NOSUCH.TXT", attr);
    SearchRec rec;
    int n = 0;
    for (int e = dos.FindFirst("C:\\BIG\\*.*", 0x37, rec); e == DosOk && n < 2175;
         e = dos.FindNext(rec)) {
      ++n;
    }
  };
  readAgain();
  const int rounds = 10;
  std::vector<double> times;
  std::vector<long> memory;
  for (int round = 1; round <= rounds; ++round) {
    for (int i = 0; i < count; ++i) {
      std::rename((dir + "/" + NameOf(i, round - 1)).c_str(),
                  (dir + "/" + NameOf(i, round)).c_str());
    }
    auto a = Clock::now();
    readAgain();
    auto b = Clock::now();
    times.push_back(Ms(a, b));
    // Free heap pages the allocator still holds are given back first, so that the figure
    // is the memory the program keeps, not where the allocator's free lists stand.
    long raw = ResidentKiB();
    malloc_trim(0);
    memory.push_back(ResidentKiB());
    printf(
        "round %2d: read again %.1f ms, resident %ld KiB (%ld before trimming), in use %zu KiB\n",
        round, times.back(), memory.back(), raw, mallinfo2().uordblks / 1024);
  }
  // The machine's load moves single reads: the medians of the first and last three.
  auto median3 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[1];
  };
  double timeRatio = median3({times[rounds - 3], times[rounds - 2], times[rounds - 1]}) /
                     median3({times[0], times[1], times[2]});
  double memoryRatio = double(memory.back()) / double(memory.front());
  printf(
      "files %d, %d rounds of renaming every name: last reads %.2fx the first, resident "
      "memory %.2fx\n",
      count, rounds, timeRatio, memoryRatio);
  std::filesystem::remove_all(root);
  return timeRatio <= 1.2 && memoryRatio <= 1.2 ? 0 : 2;
}
