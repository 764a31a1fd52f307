// Benchmark: reading a large directory through the DOS layer against `ls -U`.
//
// Makes a directory of N files (default 100,000; long names, so every one needs an
// alias), then times `ls -U` on it, a fresh name map load (resolving one name in it),
// a panel-sized scan (FindFirst plus 2,175 FindNext), and reading it again after another
// program added a file. The goal: the name map load
// within twice the time of `ls -U`.
//
// Usage: dos_dirload_bench [count] [parent directory]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_timing.hpp"
#include "platform/dos.hpp"

using namespace pellmar::platform;
using bench::Clock;
using bench::Ms;

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 100000;
  std::string parent = argc > 2 ? argv[2] : "/tmp";
  std::string tmpl = parent + "/pellmar-bench-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  std::string root = tmpl;
  std::string dir = root + "/big";
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    char name[64];
    snprintf(name, sizeof name, "/Report %06d final.text", i);
    int fd = open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
  }
  double ls = 1e9, load = 1e9, scan = 1e9, reread = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto a = Clock::now();
    std::string cmd = "ls -U '" + dir + "' > /dev/null";
    if (system(cmd.c_str()) != 0) return 1;
    auto b = Clock::now();
    ls = std::min(ls, Ms(a, b));

    Dos dos("C:" + root);
    a = Clock::now();
    uint8_t attr;
    (void)dos.GetAttr("C:\\BIG\\NOSUCH.TXT", attr);  // the miss is what is timed
    b = Clock::now();
    load = std::min(load, Ms(a, b));

    a = Clock::now();
    SearchRec rec;
    int n = 0;
    for (int e = dos.FindFirst("C:\\BIG\\*.*", 0x37, rec); e == DosOk && n < 2175;
         e = dos.FindNext(rec)) {
      ++n;
    }
    b = Clock::now();
    scan = std::min(scan, Ms(a, b));

    // Another program adds a file: the next use reads the directory again, keeping the
    // names it handed out.
    std::string extra = dir + "/extra " + std::to_string(round) + ".text";
    int fd = open(extra.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
    a = Clock::now();
    (void)dos.GetAttr("C:\\BIG\\NOSUCH.TXT", attr);  // the miss is what is timed
    b = Clock::now();
    reread = std::min(reread, Ms(a, b));
  }
  // `ls -U` includes starting a process (a few ms): shown, and the ratio taken as is.
  printf(
      "files %d: ls -U %.1f ms, name map load %.1f ms (%.2fx), panel scan %.1f ms, "
      "read again after a change %.1f ms\n",
      count, ls, load, load / ls, scan, reread);
  std::filesystem::remove_all(root);
  return load <= 2 * ls ? 0 : 2;
}
