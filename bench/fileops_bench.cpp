// Times the copy engine and the tree walker against the host's own tools, side by side in
// one run: one 1 GB file through CopyOneFile against cp, a tree of 10,000 small files
// through the structure copy against cp -r, and the wipe of that tree against rm -r.
//
//   fileops_bench [directory]     (default /tmp; a temporary directory is made inside it
//                                  and removed at the end)
//   FILEOPS_BENCH_MB=n            size of the big file in MB (default 1024)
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

#include "session/session.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/tree_walker.hpp"
#include "platform/scripted_console.hpp"

namespace fs = std::filesystem;
using namespace pellmar;

namespace {

double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

void Run(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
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
    bestCp = std::min(bestCp, Seconds([&] { Run("cp " + Quote(dir / "BIG.BIN") + " " + Quote(dir / "cp.bin")); }));
    fs::remove(dir / "cp.bin");
    best = std::min(best, Seconds([&] {
      if (fileops::CopyOneFile(s, dialogs, "C:\\BIG.BIN", "C:\\COPY.BIN", true, true) !=
          fileops::Outcome::Done) {
        std::fprintf(stderr, "copy failed\n");
        std::exit(1);
      }
    }));
    fs::remove(dir / "copy.bin");
    fs::remove(dir / "COPY.BIN");
  }
  fs::remove(dir / "BIG.BIN");
  rows.push_back({"copy one " + std::to_string(megabytes) + " MB file", best, bestCp, 1.5, "cp"});

  // (b) A tree of 10,000 small files: 100 directories of 100 files.
  for (int d = 0; d < 100; ++d) {
    fs::path sub = dir / "tree" / ("d" + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < 100; ++f) {
      std::ofstream(sub / ("f" + std::to_string(f) + ".txt")) << std::string(200 + f * 10, 'a' + d % 26);
    }
  }
  Run("cp -r " + Quote(dir / "tree") + " " + Quote(dir / "warm") + " && rm -r " + Quote(dir / "warm"));
  // Three rounds, the best of each kept: other work on the machine only ever slows a run.
  double cpTree = 1e9, xcopy = 1e9, rmTree = 1e9, wipe = 1e9;
  for (int round = 0; round < 3; ++round) {
    cpTree = std::min(cpTree, Seconds([&] { Run("cp -r " + Quote(dir / "tree") + " " + Quote(dir / "cptree")); }));
    fileops::Outcome copied = fileops::Outcome::Done;
    xcopy = std::min(xcopy, Seconds([&] {
      s.fileops.flags = fileops::FileOpFlags{};
      copied = fileops::WalkTree(s, dialogs, "C:\\TREE", "C:\\XTREE", fileops::WalkMode::CopyTree);
    }));
    if (copied != fileops::Outcome::Done) {
      std::fprintf(stderr, "structure copy failed\n");
      return 1;
    }
    // (c) Wiping that tree.
    rmTree = std::min(rmTree, Seconds([&] { Run("rm -r " + Quote(dir / "cptree")); }));
    wipe = std::min(wipe, Seconds([&] {
      (void)fileops::WalkTree(s, dialogs, "C:\\XTREE", "", fileops::WalkMode::Wipe);  // checked below
    }));
    if (fs::exists(dir / "xtree")) {
      std::fprintf(stderr, "wipe left files behind\n");
      return 1;
    }
  }
  rows.push_back({"Xcopy 10,000 small files", xcopy, cpTree, 2.0, "cp -r"});
  rows.push_back({"wipe 10,000 small files", wipe, rmTree, 2.0, "rm -r"});

  std::error_code ec;
  fs::remove_all(dir, ec);

  std::printf("\n%-28s %10s %10s %8s %8s\n", "operation", "pellmar s", "tool s", "ratio", "target");
  bool allOk = true;
  for (const auto& r : rows) {
    double ratio = r.ours / r.theirs;
    bool ok = ratio <= r.limit;
    allOk = allOk && ok;
    std::printf("%-28s %10.3f %10.3f %8.2f %7.1fx %s (%s)\n", r.what.c_str(), r.ours, r.theirs, ratio,
                r.limit, ok ? "ok" : "SLOW", r.tool.c_str());
  }
  return allOk ? 0 : 2;
}
