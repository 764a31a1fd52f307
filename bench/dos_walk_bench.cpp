// Benchmark: the walks of the DOS layer through held directories against `cp -r` and
// `rm -r`.
//
// Makes a tree of N small files (default 10,000, in directories of 100, with long names
// so that every one needs an alias), then copies it with the walk calls (list with
// details, open, create to the side, read and write, time stamp, commit) and wipes the
// copy (list, remove, remove directory), each against the tool on the same tree. The
// medians of several runs are printed with their ratio; the goal is 1.2x at most.
//
// Usage: dos_walk_bench [files] [parent directory] [runs]
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "platform/dos.hpp"

using namespace pellmar::platform;
using bench::Clock;

using bench::Median;
using bench::Ms;

namespace {

bool Copy(Dos& dos, WalkDir& from, WalkDir& to, std::vector<char>& buf) {
  std::vector<WalkEntry> entries;
  if (dos.WalkList(from, true, entries) != DosOk) return false;
  for (const WalkEntry& e : entries) {
    if (e.IsDir()) {
      WalkDir sub, made;
      if (dos.WalkEnter(from, e, sub) != DosOk || dos.WalkMkDir(to, e, made) != DosOk) return false;
      if (!Copy(dos, sub, made, buf)) return false;
      continue;
    }
    int in = -1, out = -1;
    if (dos.WalkOpenFile(from, e, in) != DosOk) return false;
    if (dos.WalkCreateSide(to, e, {}, out) != DosOk) return false;
    // The size is known from the listing: reads stop there, as the copy engine's do.
    for (int64_t left = e.Size; left > 0;) {
      size_t n = 0, done = 0;
      size_t want = size_t(std::min<int64_t>(left, int64_t(buf.size())));
      if (dos.Read(in, buf.data(), want, n) != DosOk) return false;
      if (n == 0) break;
      if (dos.Write(out, buf.data(), n, done) != DosOk) return false;
      left -= int64_t(n);
    }
    (void)dos.SetFileTime(out, e.Time);
    (void)dos.Close(in);
    if (dos.CommitSide(out, e.Attr) != DosOk) return false;
  }
  return true;
}

bool Wipe(Dos& dos, WalkDir& dir) {
  std::vector<WalkEntry> entries;
  if (dos.WalkList(dir, false, entries) != DosOk) return false;
  for (const WalkEntry& e : entries) {
    if (e.IsDir()) {
      WalkDir sub;
      if (dos.WalkEnter(dir, e, sub) != DosOk || !Wipe(dos, sub)) return false;
      if (dos.WalkRmDir(dir, e) != DosOk) return false;
    } else if (dos.WalkRemove(dir, e) != DosOk) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 10000;
  std::string parent = argc > 2 ? argv[2] : "/tmp";
  int runs = argc > 3 ? atoi(argv[3]) : 5;
  std::string tmpl = parent + "/pellmar-walk-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  std::string root = tmpl;
  std::string src = root + "/src";
  for (int i = 0; i < count; ++i) {
    std::string dir = src + "/Directory " + std::to_string(i / 100);
    if (i % 100 == 0) std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Small file number " + std::to_string(i) + ".text")
        << "contents " << i << '\n';
  }
  std::vector<double> cp, walkCopy, rm, walkWipe;
  std::vector<char> buf(1 << 16);
  for (int run = 0; run < runs; ++run) {
    auto a = Clock::now();
    if (system(("cp -r '" + src + "' '" + root + "/bycp'").c_str()) != 0) return 1;
    auto b = Clock::now();
    cp.push_back(Ms(a, b));
    a = Clock::now();
    if (system(("rm -r '" + root + "/bycp'").c_str()) != 0) return 1;
    b = Clock::now();
    rm.push_back(Ms(a, b));

    Dos dos("C:" + root);
    std::filesystem::create_directory(root + "/copy");
    WalkDir from, to;
    a = Clock::now();
    if (dos.WalkOpen("C:\\SRC", from) != DosOk || dos.WalkOpen("C:\\COPY", to) != DosOk ||
        !Copy(dos, from, to, buf)) {
      fprintf(stderr, "walk copy failed\n");
      return 1;
    }
    b = Clock::now();
    walkCopy.push_back(Ms(a, b));
    WalkDir copy;
    a = Clock::now();
    if (dos.WalkOpen("C:\\COPY", copy) != DosOk || !Wipe(dos, copy)) {
      fprintf(stderr, "walk wipe failed\n");
      return 1;
    }
    b = Clock::now();
    walkWipe.push_back(Ms(a, b));
    std::filesystem::remove(root + "/copy");
  }
  // The tools' times include starting a process (a few ms): shown, and taken as they are.
  printf(
      "files %d, median of %d runs: cp -r %.1f ms, walk copy %.1f ms (%.2fx); "
      "rm -r %.1f ms, walk wipe %.1f ms (%.2fx)\n",
      count, runs, Median(cp), Median(walkCopy), Median(walkCopy) / Median(cp), Median(rm),
      Median(walkWipe), Median(walkWipe) / Median(rm));
  std::filesystem::remove_all(root);
  return 0;
}
