// The tree walker on real trees: structure copies and moves, links that are never walked
// through, directories that vanish during a walk, paths too long to hold, and a disk
// that fills during a structure move.
#include "fileops/tree_walker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fileops/copy_engine.hpp"
#include "fileops_fixture.hpp"
#include "platform/dos.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::fileops_test {
namespace {

using namespace pellmar::fileops;
namespace key = ui::key;
using platform::Sound;

class TreeWalkerTest : public FileOpsTest {
 protected:
  // src/ with files on three levels, an empty directory and a read-only file.
  void MakeTree(const std::string& top = "src") {
    WriteHost(H(top + "/A.TXT"), Pattern(1000, 1));
    WriteHost(H(top + "/B.TXT"), Pattern(70000, 2));
    WriteHost(H(top + "/SUB/C.TXT"), Pattern(10, 3));
    WriteHost(H(top + "/SUB/DEEP/D.TXT"), Pattern(0, 4));
    fs::create_directories(H(top + "/EMPTY"));
    WriteHost(H(top + "/SUB/RO.TXT"), "read only");
    std::string dos = "C:\\" + ui::UpperText(top);
    ASSERT_EQ(s->dos.SetAttr(dos + "\\SUB\\RO.TXT", 0x21), 0);
    ASSERT_EQ(s->dos.SetPathTime(dos + "\\B.TXT", Stamp), 0);
  }
  void StartWalk() {
    s->fileops.flags = FileOpFlags{};
    script = {};
  }
  Outcome Walk(std::string_view from, std::string_view to, WalkMode mode, WalkOptions o = {}) {
    return WalkTree(*s, script, from, to, mode, o);
  }
  const uint32_t Stamp = platform::PackTime({2001, 2, 3, 4, 5, 6});
};

// Hands every directory a walk finds to a function; false from it ends the walk.
struct DirVisitor : WalkVisitor {
  std::function<bool(std::string_view, std::string_view)> step;
  explicit DirVisitor(std::function<bool(std::string_view, std::string_view)> f)
      : step(std::move(f)) {}
  bool Directory(std::string_view parent, std::string_view name) override {
    return step(parent, name);
  }
};

struct SizeSum : WalkVisitor {
  int64_t total = 0;
  bool File(std::string_view, std::string_view, uint8_t, int64_t size) override {
    total += size;
    return true;
  }
};

TEST_F(TreeWalkerTest, XcopyCopiesTheWholeStructure) {
  MakeTree();
  auto before = Listing(H("src"));
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Done);
  EXPECT_EQ(Listing(H("dst")), before);
  EXPECT_EQ(Listing(H("src")), before);
  EXPECT_EQ(Time("C:\\DST\\B.TXT"), Stamp);
  EXPECT_EQ(Attr("C:\\DST\\SUB\\RO.TXT"), 0x21);

  // Again over the existing copy: read-only targets are replaced silently in expert mode
  // and refused (error 500, the walk goes on) otherwise.
  fs::permissions(H("src/SUB/RO.TXT"), fs::perms::owner_write, fs::perm_options::add);
  WriteHost(H("src/SUB/RO.TXT"), "");
  fs::permissions(H("src/SUB/RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
  s->settings.ExpertMode = true;
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Done);
  EXPECT_TRUE(script.asked.empty()) << "structure copies never ask";
  EXPECT_EQ(ReadHost(H("dst/SUB/RO.TXT")), "");
}

TEST_F(TreeWalkerTest, YmoveReplacesExistingTargetsAndRemovesSources) {
  for (bool keepDirs : {false, true}) {
    SCOPED_TRACE(keepDirs ? "keep directories" : "remove directories");
    fs::remove_all(H("src"));
    fs::remove_all(H("dst"));
    MakeTree();
    auto before = Listing(H("src"));
    WriteHost(H("dst/A.TXT"), "old");
    WriteHost(H("dst/SUB/C.TXT"), "old");
    s->settings.ExpertMode = true;
    StartWalk();
    ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::MoveTreeByRename, {.removeDirs = !keepDirs}),
              Outcome::Done);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(Listing(H("dst")), before);
    EXPECT_EQ(Time("C:\\DST\\B.TXT"), Stamp);
    EXPECT_EQ(Attr("C:\\DST\\SUB\\RO.TXT"), 0x21);
    if (keepDirs) {
      std::vector<std::pair<std::string, std::string>> dirsOnly = {
          {"EMPTY/", ""}, {"SUB/", ""}, {"SUB/DEEP/", ""}};
      EXPECT_EQ(Listing(H("src")), dirsOnly);
    } else {
      EXPECT_FALSE(fs::exists(H("src")));
    }
  }
}

// Small files are copied by worker threads beside the walk; the result must be the one
// the walk gets copying every file itself: the same host names, bytes, DOS names,
// attributes and stamps, old targets replaced, aliases handed out in the same order.
TEST_F(TreeWalkerTest, XcopyComesOutTheSameWithOrWithoutWorkers) {
  auto dosView = [&](auto& self, const std::string& dir, std::vector<std::string>& out) -> void {
    platform::SearchRec rec;
    std::vector<std::string> dirs;
    for (int e = s->dos.FindFirst(dir + "\\*.*", 0x37, rec); e == 0; e = s->dos.FindNext(rec)) {
      if (rec.Name == "." || rec.Name == "..") continue;
      // A directory made by the copy has the time it was made.
      bool made = (rec.Attr & 0x10) != 0;
      out.push_back(dir + "\\" + rec.Name + " " + std::to_string(rec.Attr) + " " +
                    (made ? "" : std::to_string(rec.Time)) + " " + std::to_string(rec.Size));
      if (rec.Attr & 0x10) dirs.push_back(dir + "\\" + rec.Name);
    }
    for (const auto& d : dirs) self(self, d, out);
  };
  std::vector<std::string> hostSeen;
  std::vector<std::string> dosSeen;
  // One source for both rounds, so both copy the same time stamps.
  for (int d = 0; d < 3; ++d)
    for (int f = 0; f < 30; ++f)
      WriteHost(H("src/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt"),
                Pattern(size_t(f * 70), unsigned(d * 100 + f)));
  for (int n = 1; n <= 12; ++n)
    WriteHost(H("src/Long Name Number " + std::to_string(n) + ".txt"), Pattern(size_t(n), 7));
  WriteHost(H("src/abc.txt"), "lower");
  WriteHost(H("src/ABC.TXT"), "upper");
  WriteHost(H("src/.profile"), "dot");
  WriteHost(H("src/RO.TXT"), "read only");
  WriteHost(H("src/HS.TXT"), "hidden system");
  WriteHost(H("src/EXACT.BIN"), Pattern(65536, 8));
  WriteHost(H("src/BIG.BIN"), Pattern(70000, 9));
  ASSERT_EQ(s->dos.SetAttr("C:\\SRC\\RO.TXT", 0x21), 0);
  ASSERT_EQ(s->dos.SetAttr("C:\\SRC\\HS.TXT", 0x26), 0);
  for (unsigned workers : {0u, 4u}) {
    SCOPED_TRACE(workers);
    fs::remove_all(H("dst"));
    MakeSession(drive.Map());  // no names remembered from the other round
    WriteHost(H("dst/Long Name Number 3.txt"), "old 3");
    WriteHost(H("dst/Long Name Zeta.txt"), "holds an alias");
    WriteHost(H("dst/RO.TXT"), "old read only");
    for (const char* old : {"C:\\DST\\LONGNA~1.TXT", "C:\\DST\\LONGNA~2.TXT"})
      ASSERT_EQ(s->dos.SetPathTime(old, Stamp), 0);  // the same stamp in both rounds
    ASSERT_EQ(s->dos.SetAttr("C:\\DST\\RO.TXT", 0x21), 0);
    s->settings.ExpertMode = true;
    s->fileops.CopyWorkers = workers;
    StartWalk();
    ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Done);
    // Every file under its own host name; the second of two names that differ only in
    // case takes a name of its own.
    auto copied = Listing(H("dst"));
    for (const auto& file : Listing(H("src"))) {
      auto same = [&](const auto& c) {
        return file.first == "abc.txt" ? c.second == file.second : c == file;
      };
      EXPECT_NE(std::find_if(copied.begin(), copied.end(), same), copied.end()) << file.first;
    }
    std::vector<std::string> host, view;
    for (const auto& [name, content] : copied)
      host.push_back(name + " " + std::to_string(std::hash<std::string>()(content)));
    dosView(dosView, "C:\\DST", view);
    if (workers == 0) {
      hostSeen = host;
      dosSeen = view;
    } else {
      EXPECT_EQ(host, hostSeen);
      EXPECT_EQ(view, dosSeen);
    }
  }
}

// A file that cannot leave its directory keeps the target it was to replace whole: the
// old file is replaced in one step, never deleted first.
TEST_F(TreeWalkerTest, YmoveThatCannotMoveAFileKeepsTheOldTarget) {
  WriteHost(H("src/A.TXT"), "new");
  WriteHost(H("dst/A.TXT"), "old");
  const std::string dir = H("src").string();
  bool locked = geteuid() == 0 ? std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0
                               : chmod(dir.c_str(), 0555) == 0;
  if (!locked) GTEST_SKIP() << "cannot make a directory whose files cannot be moved";
  s->settings.ExpertMode = true;
  StartWalk();
  Outcome o = Walk("C:\\SRC", "C:\\DST", WalkMode::MoveTreeByRename);
  if (geteuid() == 0) (void)std::system(("chattr -i '" + dir + "'").c_str());
  chmod(dir.c_str(), 0755);
  EXPECT_NE(o, Outcome::Done);
  EXPECT_EQ(ReadHost(H("src/A.TXT")), "new");
  EXPECT_EQ(ReadHost(H("dst/A.TXT")), "old");
}

// Moving files out of a directory must not shift the short names of those that remain.
TEST_F(TreeWalkerTest, YmoveOfAliasedNamesMovesEachFileOnce) {
  std::vector<std::string> names = {"LongName1.txt", "LongName2.txt", "LongName3.txt",
                                    "Another long name.doc"};
  for (size_t i = 0; i < names.size(); ++i) WriteHost(H("src/" + names[i]), names[i]);
  for (WalkMode mode : {WalkMode::MoveTreeByRename, WalkMode::MoveTreeByCopy}) {
    StartWalk();
    ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", mode), Outcome::Done);
    EXPECT_FALSE(fs::exists(H("src")));
    std::vector<std::pair<std::string, std::string>> want;
    for (const auto& n : names) want.emplace_back(n, n);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Listing(H("dst")), want);
    fs::rename(H("dst"), H("src"));
  }
}

TEST_F(TreeWalkerTest, LinksAreNeverWalkedThrough) {
  fs::path outside = ExtraDir("outside");
  WriteHost(outside / "KEEP.TXT", Pattern(500));
  WriteHost(H("src/F.TXT"), "f");
  fs::create_directory_symlink(outside, H("src/LINKDIR"));
  fs::create_symlink(outside / "KEEP.TXT", H("src/LINKF.TXT"));
  auto outsideBefore = Listing(outside);

  // Total: the directory link adds nothing.
  SizeSum sum;
  ASSERT_EQ(Walk("C:\\SRC", {}, WalkMode::TotalSize, {.visitor = &sum}), Outcome::Done);
  EXPECT_EQ(sum.total, 1 + 500);

  // Xcopy recreates both links as links, and never copies what they point to.
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Done);
  EXPECT_EQ(Listing(H("dst")), Listing(H("src")));
  // Again over the copy: the links there are replaced.
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Done);
  EXPECT_EQ(Listing(H("dst")), Listing(H("src")));
  EXPECT_EQ(Listing(outside), outsideBefore);

  // The tree scan does not list the link's directories.
  std::vector<std::string> seen;
  DirVisitor scan([&](std::string_view parent, std::string_view name) {
    seen.push_back(std::string(parent) + std::string(name));
    return true;
  });
  fs::create_directories(outside / "INNER");
  EXPECT_EQ(Walk("C:\\SRC", {}, WalkMode::ScanTree, {.visitor = &scan}), Outcome::Done);
  EXPECT_TRUE(seen.empty());

  // A wipe removes the links themselves; what they point to stays.
  fs::remove(outside / "INNER");
  StartWalk();
  ASSERT_EQ(Walk("C:\\DST", {}, WalkMode::Wipe), Outcome::Done);
  EXPECT_FALSE(fs::exists(fs::symlink_status(H("dst"))));
  EXPECT_EQ(Listing(outside), outsideBefore);

  // Ymove inside the drive moves the links themselves.
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\MOVED", WalkMode::MoveTreeByRename), Outcome::Done);
  EXPECT_TRUE(fs::is_symlink(H("moved/LINKDIR")));
  EXPECT_TRUE(fs::is_symlink(H("moved/LINKF.TXT")));
  EXPECT_FALSE(fs::exists(H("src")));
  EXPECT_EQ(Listing(outside), outsideBefore);
  fs::rename(H("moved"), H("src"));

  // Walking a link itself: a wipe removes just the link, a total counts nothing.
  SizeSum none;
  EXPECT_EQ(Walk("C:\\SRC\\LINKDIR", {}, WalkMode::TotalSize, {.visitor = &none}),
            Outcome::Skipped);
  EXPECT_EQ(none.total, 0);
  s->settings.ExpertMode = true;
  ASSERT_EQ(Walk("C:\\SRC\\LINKDIR", {}, WalkMode::Wipe, {.askWipe = true}), Outcome::Done);
  EXPECT_TRUE(script.asked.empty()) << "no wipe question for a link";
  EXPECT_FALSE(fs::exists(fs::symlink_status(H("src/LINKDIR"))));
  EXPECT_EQ(Listing(outside), outsideBefore);
}

// Another program swaps a directory of the tree for a link to a directory outside it
// while the walk runs: just before the walk enters it, and after the walk has entered
// it (the directory itself moved away and the link put in its place). No walk may read,
// write or remove anything outside its tree.
TEST_F(TreeWalkerTest, DirectorySwappedForALinkDuringTheWalkLeadsNowhere) {
  fs::path outside = ExtraDir("outside");
  for (int i = 0; i < 5; ++i)
    WriteHost(outside / ("O" + std::to_string(i) + ".TXT"), Pattern(100, i));
  WriteHost(outside / "DEEP/O.TXT", "deep outside");
  const auto outsideBefore = Listing(outside);
  auto makeTree = [&] {
    fs::remove_all(H("src"));
    fs::remove_all(H("dst"));
    fs::remove_all(H("away"));
    WriteHost(H("src/A.TXT"), "a");
    WriteHost(H("src/SUB/S.TXT"), "s");
    WriteHost(H("src/SUB/IN/I.TXT"), "i");
  };
  // Swaps src/SUB when the walk reaches it (before: at the visit before it is entered;
  // inside: once the walk is inside it, at its subdirectory).
  auto swapAt = [&](std::string_view when) {
    return [this, &outside, when](std::string_view, std::string_view name) {
      if ((when == "before" && name == "SUB") || (when == "inside" && name == "IN")) {
        fs::rename(H("src/SUB"), H("away"));
        fs::create_directory_symlink(outside, H("src/SUB"));
      }
      return true;
    };
  };
  s->settings.ExpertMode = true;
  for (std::string when : {"before", "inside"}) {
    for (WalkMode mode : {WalkMode::Wipe, WalkMode::CopyTree, WalkMode::MoveTreeByRename,
                          WalkMode::MoveTreeByCopy, WalkMode::TotalSize, WalkMode::ScanTree}) {
      SCOPED_TRACE(when + " mode " + std::to_string(static_cast<int>(mode)));
      makeTree();
      StartWalk();
      std::vector<std::string> files;
      struct Swapper : DirVisitor {
        using DirVisitor::DirVisitor;
        std::vector<std::string>* files = nullptr;
        bool File(std::string_view dir, std::string_view name, uint8_t, int64_t) override {
          files->push_back(std::string(dir) + std::string(name));
          return true;
        }
      } visitor(swapAt(when));
      visitor.files = &files;
      bool copies = mode == WalkMode::CopyTree || mode == WalkMode::MoveTreeByRename ||
                    mode == WalkMode::MoveTreeByCopy;
      Outcome o = Walk("C:\\SRC", copies ? "C:\\DST" : "", mode, {.visitor = &visitor});
      EXPECT_EQ(Listing(outside), outsideBefore);
      for (const auto& f : files) EXPECT_EQ(f.find("C:\\SRC\\SUB\\O"), std::string::npos) << f;
      if (copies && fs::exists(H("dst/SUB"))) {
        for (const auto& [path, content] : Listing(H("dst/SUB")))
          EXPECT_EQ(path.find("O"), std::string::npos) << "copied from outside: " << path;
      }
      // The tree scan passes over a directory it cannot enter, as it does an unreadable one.
      if (when == "before" && mode == WalkMode::ScanTree) EXPECT_EQ(o, Outcome::Done);
      if (when == "before" && mode != WalkMode::ScanTree) {
        EXPECT_EQ(o, Outcome::Failed) << "a directory that is no longer the one listed";
        EXPECT_EQ(Listing(H("away")), (std::vector<std::pair<std::string, std::string>>{
                                          {"IN/", ""}, {"IN/I.TXT", "i"}, {"S.TXT", "s"}}));
      }
      EXPECT_TRUE(fs::is_symlink(H("src/SUB"))) << "the link itself is left alone";
    }
  }
}

TEST_F(TreeWalkerTest, DirectoryRemovedDuringTheWalkIsSkipped) {
  for (const char* d : {"src/A1/X", "src/A2/X", "src/A3/X"}) fs::create_directories(H(d));
  WriteHost(H("src/A2/F.TXT"), "f");
  // When the walk meets the first directory, its siblings go away.
  std::vector<std::string> seen;
  DirVisitor scan([&](std::string_view parent, std::string_view name) {
    seen.push_back(std::string(parent) + std::string(name));
    if (seen.size() == 1) {
      for (const char* d : {"src/A1", "src/A2", "src/A3"})
        if (ui::UpperText(fs::path(d).filename().string()) != name) fs::remove_all(H(d));
    }
    return true;
  });
  ASSERT_EQ(Walk("C:\\SRC", {}, WalkMode::ScanTree, {.visitor = &scan}), Outcome::Done);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1], seen[0] + "\\X") << "the surviving directory is walked";
}

TEST_F(TreeWalkerTest, ScanTreeSkipsIgnoredDirectoriesAndStops) {
  fs::create_directories(H("WIN/SYS/DEEP"));
  fs::create_directories(H("DOS/UTIL"));
  s->settings.IgnoredDirectories[3] = "\\WIN\\SYS";
  std::vector<std::string> seen;
  DirVisitor scan([&](std::string_view parent, std::string_view name) {
    seen.push_back(std::string(parent) + std::string(name));
    return true;
  });
  ASSERT_EQ(Walk("C:\\", {}, WalkMode::ScanTree, {.skipIgnored = true, .visitor = &scan}),
            Outcome::Done);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"C:\\DOS", "C:\\DOS\\UTIL", "C:\\WIN", "C:\\WIN\\SYS"}));

  // A step that ends the scan stops the walk at once.
  seen.clear();
  DirVisitor once([&](std::string_view, std::string_view name) {
    seen.push_back(std::string(name));
    return false;
  });
  EXPECT_EQ(Walk("C:\\", {}, WalkMode::ScanTree, {.visitor = &once}), Outcome::Stopped);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TreeWalkerTest, PathsLongerThan80CharactersStopTheWalk) {
  // Ten levels of eight-letter names: C:\SRC\ + 10 * 9 characters passes 80.
  std::string rel = "src";
  for (int i = 0; i < 10; ++i) {
    rel += "/level" + std::to_string(10 + i);
    WriteHost(H(rel + "/F.TXT"), "at level " + std::to_string(i));
  }
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Failed);
  EXPECT_EQ(ReadHost(H("dst/level10/F.TXT")), "at level 0");
  // Nothing was cut to a shorter name: every copied file sits at its own level.
  for (const auto& [path, content] : Listing(H("dst"))) {
    if (content.empty()) continue;
    int depth = static_cast<int>(std::count(path.begin(), path.end(), '/'));
    EXPECT_EQ(content, "at level " + std::to_string(depth - 1)) << path;
  }
  // A total cannot count what lies too deep: it reports the walk as failed.
  StartWalk();
  SizeSum sum;
  EXPECT_EQ(Walk("C:\\SRC", {}, WalkMode::TotalSize, {.visitor = &sum}), Outcome::Failed);
  // A wipe removes what it can reach and reports the rest.
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", {}, WalkMode::Wipe), Outcome::Failed);
  EXPECT_FALSE(fs::exists(H("src/F.TXT")));
  EXPECT_FALSE(fs::exists(H("src/level10/F.TXT")));
}

TEST_F(TreeWalkerTest, FailureStopsTheStructureCopy) {
  WriteHost(H("src/A.TXT"), "a");
  ASSERT_EQ(mkfifo(H("src/PIPE").c_str(), 0600), 0);
  WriteHost(H("src/Z/Z.TXT"), "z");
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::MoveTreeByCopy), Outcome::Failed);
  EXPECT_TRUE(fs::exists(H("src/PIPE")));
  // Whatever was moved is whole in the target; nothing is lost.
  for (const char* f : {"A.TXT", "Z/Z.TXT"}) {
    bool there = fs::exists(H(std::string("dst/") + f)),
         here = fs::exists(H(std::string("src/") + f));
    EXPECT_NE(there, here) << f;
  }
  EXPECT_FALSE(fs::exists(H("dst/PIPE")));
}

TEST_F(TreeWalkerTest, StopBetweenFiles) {
  for (int i = 0; i < 5; ++i) WriteHost(H("src/F" + std::to_string(i) + ".TXT"), "x");
  StartWalk();
  script.stopAfterPolls = 0;
  ASSERT_EQ(Walk("C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Stopped);
  EXPECT_TRUE(fs::is_empty(H("dst")));
  EXPECT_EQ(Listing(H("src")).size(), 5u);
  // The program's own question, asked after Esc.
  console.PushTyped(key::Esc);
  console.Push('Y');
  ASSERT_EQ(WalkTree(*s, *dialogs, "C:\\SRC", "C:\\DST", WalkMode::CopyTree), Outcome::Stopped);
  EXPECT_TRUE(console.Asked("Stop process?"));
  EXPECT_TRUE(fs::is_empty(H("dst")));
}

using TreeWalkerDiskFull = TreeWalkerTest;

TEST_F(TreeWalkerDiskFull, StructureMoveAcrossDrivesKeepsWhatDidNotFit) {
  fs::path disk;
  SmallDiskOrRunChild("TreeWalkerDiskFull.StructureMoveAcrossDrivesKeepsWhatDidNotFit", disk);
  if (disk.empty()) return;
  MakeSession("C:" + root.string() + ";D:" + disk.string());
  std::vector<std::string> data;
  for (int i = 0; i < 4; ++i) {
    data.push_back(Pattern(400 << 10, static_cast<unsigned>(i)));
    WriteHost(H("src/F" + std::to_string(i) + ".BIN"), data.back());
  }
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "D:\\DST", WalkMode::MoveTreeByCopy), Outcome::Failed);
  int moved = 0;
  for (int i = 0; i < 4; ++i) {
    std::string n = "F" + std::to_string(i) + ".BIN";
    fs::path here = H("src/" + n);
    fs::path there = disk / "dst" / n;
    if (!fs::exists(there)) there = disk / "dst" / ui::LowerText(n);
    SCOPED_TRACE(n);
    if (fs::exists(here)) {
      EXPECT_EQ(ReadHost(here), data[static_cast<size_t>(i)]);
      EXPECT_FALSE(fs::exists(there)) << "no partial target";
    } else {
      ++moved;
      EXPECT_EQ(ReadHost(there), data[static_cast<size_t>(i)]);
    }
  }
  EXPECT_EQ(moved, 2);
  EXPECT_TRUE(fs::is_directory(H("src")));
}

// A disk that fills while small files are copied beside the walk: the copy stops and
// reports it, and every file that reached the target is whole; no temporary is left.
TEST_F(TreeWalkerDiskFull, XcopyOfSmallFilesKeepsOnlyWholeCopies) {
  fs::path disk;
  SmallDiskOrRunChild("TreeWalkerDiskFull.XcopyOfSmallFilesKeepsOnlyWholeCopies", disk);
  if (disk.empty()) return;
  MakeSession("C:" + root.string() + ";D:" + disk.string());
  std::map<std::string, std::string> data;
  for (int i = 0; i < 300; ++i) {
    std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".bin";
    data[name] = Pattern(6000, unsigned(i));
    WriteHost(H("src/" + name), data[name]);
  }
  StartWalk();
  ASSERT_EQ(Walk("C:\\SRC", "D:\\DST", WalkMode::CopyTree), Outcome::Failed);
  int whole = 0;
  for (const auto& [name, content] : Listing(disk / "dst")) {
    if (name.back() == '/') continue;
    ASSERT_TRUE(data.count(name)) << "not a copy: " << name;
    EXPECT_EQ(content, data[name]) << name;
    ++whole;
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, 300);
  EXPECT_EQ(Listing(H("src")).size(), 303u) << "the source is untouched";
}

}  // namespace
}  // namespace pellmar::fileops_test
