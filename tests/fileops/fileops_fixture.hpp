// Shared fixture of the file operation tests: a session over a scripted console that
// records the screen text at every key it hands out (so that a test can tell which
// question took the key), and a temporary host directory mapped as drive C:.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/operation_ui.hpp"
#include "panels/scan.hpp"
#include "platform/scripted_console.hpp"
#include "scripted_ui.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::fileops_test {

namespace fs = std::filesystem;

using testing::ReadHost;
using testing::TempDrive;
using testing::WriteHost;

// Bytes that differ from block to block, so that a block written twice or out of place
// shows.
inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string out(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 16);
  }
  return out;
}

class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeSession(drive.Map()); }
  void TearDown() override {
    dialogs.reset();
    s.reset();
  }
  void MakeSession(const std::string& driveMap) {
    dialogs.reset();
    s = std::make_unique<Session>(console, driveMap);
    dialogs = std::make_unique<fileops::DialogUi>(*s);
    console.video = &s->video;
    console.typeAhead = false;  // keys pushed with PushTyped were typed ahead
    s->settings.ShowClock = false;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    s->panel[1].Path = "C:\\";
    s->panel[2].Path = "C:\\";
  }

  fs::path H(const std::string& rel) const { return root / rel; }

  // A small disk for the disk-full tests: a tmpfs of 1 MB in a private mount namespace.
  // The test binary runs the tests matching filter again inside `unshare`; there this
  // returns the tmpfs directory. In the parent it runs that child, reports its result
  // (or skips when no tmpfs can be mounted here) and returns an empty path.
  void SmallDiskOrRunChild(const std::string& filter, fs::path& disk) {
    disk.clear();
    if (const char* inside = std::getenv("PELLMAR_TEST_TMPFS")) {
      disk = inside;
      return;
    }
    fs::path mountPoint = ExtraDir("tmpfs");
    fs::path log = root / "child.log";
    // Written once the tmpfs is mounted: without it the set-up failed, whatever the exit
    // code says (no unshare, user namespaces refused, no mount allowed).
    fs::path mounted = root / "child.mounted";
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string cmd =
        "PELLMAR_TEST_TMPFS='" + mountPoint.string() + "' PELLMAR_TEST_MOUNTED='" +
        mounted.string() +
        "' unshare -r -m sh -c 'mount -t tmpfs -o size=1m tmpfs \"$PELLMAR_TEST_TMPFS\" "
        "|| exit 77; : >\"$PELLMAR_TEST_MOUNTED\" || exit 77; exec \"$0\" --gtest_filter=" +
        filter + "' '" + exe + "' >'" + log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (!fs::exists(mounted)) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (unshare -r -m, exit " << code
                   << "): " << ReadHost(log);
    }
    EXPECT_EQ(code, 0) << ReadHost(log);
  }

  // Fills the active panel with entries for the given DOS names (directories end in \).
  void SetPanel(const std::string& dosDir, const std::vector<std::string>& names) {
    auto& p = s->ActiveP();
    p.Path = dosDir;
    p.Entries.clear();
    for (const auto& n : names) {
      panels::FileEntry e;
      bool dir = !n.empty() && n.back() == '\\';
      std::string name = dir ? n.substr(0, n.size() - 1) : n;
      e.Key = panels::MakeKey(std::string(1, dir ? ' ' : panels::FileClass) + name);
      e.Attr = dir ? 0x10 : 0x20;
      p.Entries.push_back(e);
    }
    p.Count = static_cast<int>(p.Entries.size());
    p.Current = 1;
  }

  uint8_t Attr(const std::string& dosPath) {
    uint8_t a = 0xFF;
    EXPECT_EQ(s->dos.GetAttr(dosPath, a), 0) << dosPath;
    return a;
  }
  uint32_t Time(const std::string& dosPath) {
    platform::SearchRec rec;
    EXPECT_EQ(s->dos.FindFirst(dosPath, 0x37, rec), 0) << dosPath;
    return rec.Time;
  }
  bool Sounded(platform::Sound snd) const {
    for (auto x : console.Sounds())
      if (x == snd) return true;
    return false;
  }

  // Every file below dir, relative, with its contents (links listed, not followed).
  static std::vector<std::pair<std::string, std::string>> Listing(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      std::string rel = it->path().lexically_relative(dir).string();
      if (it->is_symlink())
        out.emplace_back(rel, "-> " + fs::read_symlink(it->path()).string());
      else if (it->is_directory())
        out.emplace_back(rel + "/", "");
      else
        out.emplace_back(rel, ReadHost(it->path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDrive drive{"fileops"};
  const fs::path root = drive.Root();
  // Another temporary directory for the test (on another file system with `under`),
  // removed with the test's drive.
  fs::path ExtraDir(std::string_view tag, const fs::path& under = {}) {
    return extras.emplace_back(std::make_unique<TempDrive>(tag, under))->Root();
  }
  std::vector<std::unique_ptr<TempDrive>> extras;
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
  std::unique_ptr<fileops::DialogUi> dialogs;  // the program's own dialogs, on the console
  ScriptedUi script;                           // answers set up by the test
};

}  // namespace pellmar::fileops_test
