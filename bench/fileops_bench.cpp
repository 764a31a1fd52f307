// Times what a user waits for against the host's own tools, side by side in one run: one
// 1 GB file through CopyOneFile against cp; a tree of 10,000 small files through Xcopy
// against cp -r, moved to another drive by Ymove against cp -r and rm -r, and wiped
// once it has been written to disk against rm -r; F5 and F6 of 2,000 tagged files (the
// panel commands themselves) against cp and mv. Each figure is the median of several
// rounds.
//
//   fileops_bench [directory]     (default /tmp; a temporary directory is made inside it
//                                  and removed at the end)
//   FILEOPS_BENCH_MB=n            size of the big file in MB (default 1024)
//   FILEOPS_BENCH_ROUNDS=n        rounds per figure (default 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/file_commands.hpp"
#include "fileops/tree_walker.hpp"
#include "panels/scan.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"

namespace fs = std::filesystem;
using namespace pellmar;

using bench::Median;
using bench::Seconds;

namespace {

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

void Run(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
    std::exit(1);
  }
}

// Loads directory dir into the active panel and tags every file in it.
void TagAll(Session& s, const std::string& dir, const std::string& other) {
  s.loop.FirstLoad = false;
  s.prog.ActivePanel = 1;
  s.prog.OtherPanel = 2;
  s.panel[1].Path = dir;
  s.panel[1].ScanMask = dir + "*.*";
  s.panel[2].Path = other;
  s.panel[2].ScanMask = other + "*.*";
  panels::LoadPanel(s, 2);
  panels::LoadPanel(s, 1);
  int tagged = 0;
  for (auto& e : s.ActiveP().Entries)
    if (!panels::IsDirectory(e)) e.Tagged = true, ++tagged;
  if (tagged == 0) {
    std::fprintf(stderr, "no files in the panel on %s\n", dir.c_str());
    std::exit(1);
  }
}

struct Row {
  std::string what;
  double ours, theirs, limit;
  std::string tool;
};

}  // namespace

int main(int argc, char** argv) {
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp");
  int megabytes = 1024;
  if (const char* mb = std::getenv("FILEOPS_BENCH_MB")) megabytes = std::max(1, std::atoi(mb));
  std::random_device rd;
  fs::path dir = base / ("pellmar-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  std::printf("working in %s\n", dir.c_str());

  platform::ScriptedConsole console;
  Session s(console, "C:" + dir.string());
  s.settings.ExpertMode = true;
  std::vector<Row> rows;

  // (a) One big file.
  {
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (auto& c : block) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    std::ofstream out(dir / "BIG.BIN", std::ios::binary);
    for (int i = 0; i < megabytes; ++i) {
      block[0] = static_cast<char>(i);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  Run("cat " + Quote(dir / "BIG.BIN") + " >/dev/null");
  fileops::DialogUi dialogs(s);
  double best = 1e9, bestCp = 1e9;
  for (int round = 0; round < 3; ++round) {
    bestCp = std::min(bestCp, Seconds([&] {
                        Run("cp " + Quote(dir / "BIG.BIN") + " " + Quote(dir / "cp.bin"));
                      }));
    fs::remove(dir / "cp.bin");
    best = std::min(best, Seconds([&] {
                      if (fileops::CopyOneFile(s, dialogs, "C:\\BIG.BIN", "C:\\COPY.BIN", true,
                                               true) != fileops::Outcome::Done) {
                        std::fprintf(stderr, "copy failed\n");
                        std::exit(1);
                      }
                    }));
    fs::remove(dir / "copy.bin");
    fs::remove(dir / "COPY.BIN");
  }
  fs::remove(dir / "BIG.BIN");
  rows.push_back({"copy one " + std::to_string(megabytes) + " MB file", best, bestCp, 1.5, "cp"});

  int rounds = 5;
  if (const char* r = std::getenv("FILEOPS_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(r));
  auto fail = [](const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
  };

  // (b) A tree of 10,000 small files: 100 directories of 100 files.
  for (int d = 0; d < 100; ++d) {
    fs::path sub = dir / "tree" / ("d" + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < 100; ++f) {
      std::ofstream(sub / ("f" + std::to_string(f) + ".txt"))
          << std::string(200 + f * 10, 'a' + d % 26);
    }
  }
  // (c) 2,000 small files in one directory, for F5 and F6 on tagged files.
  fs::create_directories(dir / "files");
  for (int f = 0; f < 2000; ++f)
    std::ofstream(dir / "files" / ("f" + std::to_string(f) + ".txt"))
        << std::string(100 + f % 500, 'x');
  fs::create_directories(dir / "other");
  Session two(console, "C:" + dir.string() + ";D:" + (dir / "other").string());
  two.settings.ExpertMode = true;
  fileops::DialogUi twoDialogs(two);
  Run("cp -r " + Quote(dir / "tree") + " " + Quote(dir / "warm") + " && rm -r " +
      Quote(dir / "warm"));
  std::vector<double> cpTree, xcopy, rmTree, wipe, cpFiles, f5, mvFiles, f6, cpRm, ymove;
  for (int round = 0; round < rounds; ++round) {
    cpTree.push_back(
        Seconds([&] { Run("cp -r " + Quote(dir / "tree") + " " + Quote(dir / "cptree")); }));
    fileops::Outcome copied = fileops::Outcome::Done;
    xcopy.push_back(Seconds([&] {
      s.fileops.flags = fileops::FileOpFlags{};
      copied = fileops::WalkTree(s, dialogs, "C:\\TREE", "C:\\XTREE", fileops::WalkMode::CopyTree);
    }));
    if (copied != fileops::Outcome::Done) fail("structure copy");
    // The wipe of a tree that is on disk, not only in the page cache.
    if (!std::getenv("FILEOPS_BENCH_NOSYNC")) Run("sync");
    rmTree.push_back(Seconds([&] { Run("rm -r " + Quote(dir / "cptree")); }));
    wipe.push_back(Seconds([&] {
      (void)fileops::WalkTree(s, dialogs, "C:\\XTREE", "",
                              fileops::WalkMode::Wipe);  // checked below
    }));
    if (fs::exists(dir / "xtree")) fail("wipe");

    // F5 on 2,000 tagged files into another directory, the panel command itself.
    fs::create_directories(dir / "cpout");
    cpFiles.push_back(
        Seconds([&] { Run("cp " + Quote(dir / "files") + "/* " + Quote(dir / "cpout")); }));
    fs::create_directories(dir / "out");
    TagAll(s, "C:\\FILES\\", "C:\\OUT\\");
    console.Push(13);  // the offered target: the other panel's directory
    if (std::getenv("FILEOPS_BENCH_MARK")) (void)!write(2, "F5>\n", 4);
    f5.push_back(Seconds([&] { fileops::CopyCommand(s); }));
    if (std::getenv("FILEOPS_BENCH_MARK")) (void)!write(2, "F5<\n", 4);
    if (long n = std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator());
        n != 2000) {
      std::fprintf(stderr, "F5 copied %ld files of 2,000\n", n);
      fail("F5");
    }
    // F6 of those copies into another directory of the same drive.
    fs::create_directories(dir / "mvout");
    mvFiles.push_back(
        Seconds([&] { Run("mv " + Quote(dir / "cpout") + "/* " + Quote(dir / "mvout")); }));
    fs::create_directories(dir / "moved");
    TagAll(s, "C:\\OUT\\", "C:\\MOVED\\");
    console.Push(13);
    f6.push_back(Seconds([&] { fileops::RenMovCommand(s); }));
    if (!fs::is_empty(dir / "out")) fail("F6");
    // The host's working directory follows the panel's: out of what goes now.
    (void)s.dos.ChDir("C:\\");
    for (const char* d : {"cpout", "mvout", "out", "moved"}) fs::remove_all(dir / d);

    // Ymove of the tree to another drive: copied there, then removed here.
    Run("cp -r " + Quote(dir / "tree") + " " + Quote(dir / "ytree") + " && cp -r " +
        Quote(dir / "tree") + " " + Quote(dir / "ctree"));
    cpRm.push_back(Seconds([&] {
      Run("cp -r " + Quote(dir / "ctree") + " " + Quote(dir / "other" / "ctree") + " && rm -r " +
          Quote(dir / "ctree"));
    }));
    ymove.push_back(Seconds([&] {
      two.fileops.flags = fileops::FileOpFlags{};
      copied = fileops::WalkTree(two, twoDialogs, "C:\\YTREE", "D:\\YTREE",
                                 fileops::WalkMode::MoveTreeByCopy);
    }));
    if (copied != fileops::Outcome::Done || fs::exists(dir / "ytree")) fail("structure move");
    fs::remove_all(dir / "other" / "ctree");
    fs::remove_all(dir / "other" / "ytree");
  }
  rows.push_back({"Xcopy 10,000 small files", Median(xcopy), Median(cpTree), 1.2, "cp -r"});
  rows.push_back({"wipe them, on disk", Median(wipe), Median(rmTree), 1.2, "rm -r"});
  rows.push_back({"F5 of 2,000 tagged files", Median(f5), Median(cpFiles), 1.2, "cp"});
  rows.push_back({"F6 of 2,000 tagged files", Median(f6), Median(mvFiles), 1.5, "mv"});
  rows.push_back(
      {"Ymove 10,000 to another drive", Median(ymove), Median(cpRm), 1.5, "cp -r; rm -r"});

  std::error_code ec;
  fs::remove_all(dir, ec);

  std::printf("\nmedians of %d rounds\n%-30s %10s %10s %8s %8s\n", rounds, "operation", "pellmar s",
              "tool s", "ratio", "target");
  bool allOk = true;
  for (const auto& r : rows) {
    double ratio = r.ours / r.theirs;
    bool ok = ratio <= r.limit;
    allOk = allOk && ok;
    std::printf("%-30s %10.3f %10.3f %8.2f %7.1fx %s (%s)\n", r.what.c_str(), r.ours, r.theirs,
                ratio, r.limit, ok ? "ok" : "SLOW", r.tool.c_str());
  }
  return allOk ? 0 : 2;
}
