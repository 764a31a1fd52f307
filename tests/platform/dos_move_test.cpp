// Moves inside one drive that cross host file systems, and a full disk: the target is
// complete before the source goes, and a failed move leaves the source as it was and
// no partial file behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <algorithm>

#include "platform/dos_fixture.hpp"
#include "platform/dos_sandbox.hpp"

using namespace pellmar::platform;
using dostest::TempTree;
using dostest::WithSmallFileSystem;

namespace {

// Compares the device numbers of the two paths. A path that cannot be examined gives false, just
// as a different device does, so callers test for an empty root first.
bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace

// An overwriting move inside one host file system replaces the old file in one step; it
// is refused for what it cannot replace, and the name keeps its DOS name.
TEST(DosMove, OntoAnExistingFileReplacesItInOneStep) {
  TempTree c;
  c.Write("New Report.txt", "new");
  c.Write("Old Report.txt", "old");
  c.Write("x.txt", "x");
  c.MkDir("Folder");
  // x.txt and y.txt become two names of one inode. The rename call of POSIX does nothing for such
  // a pair and still reports success, so the layer has to notice the case itself to refuse it.
  ASSERT_EQ(link(c.Path("x.txt").c_str(), c.Path("y.txt").c_str()), 0);
  Dos dos(c.DriveMap());
  struct Case {
    const char *from, *to;
    DosError want;
  } cases[] = {
      {"C:\\NEWREP~1.TXT", "C:\\MISSING.TXT", ErrFileNotFound},
      {"C:\\NEWREP~1.TXT", "C:\\FOLDER", ErrAccessDenied},
      {"C:\\X.TXT", "C:\\Y.TXT", ErrAccessDenied},  // two names of one file
      {"C:\\NEWREP~1.TXT", "C:\\OLDREP~1.TXT", DosOk},
  };
  // The row that succeeds must stay last: it uses up NEWREP~1.TXT, which the refused rows before
  // it still need as their source. The first row shows that RenameOver wants a target that already
  // exists.
  for (const Case& k : cases) EXPECT_EQ(dos.RenameOver(k.from, k.to), k.want) << k.to;
  EXPECT_EQ(c.Read("Old Report.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(c.Path("New Report.txt")));
  EXPECT_EQ(c.Read("y.txt"), "x");
  std::vector<std::string> names = dostest::FindAll(dos, "C:\\*.TXT");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLDREP~1.TXT", "X.TXT", "Y.TXT"}));
}

// A symlink on drive C leads into /dev/shm, so both paths lie on one DOS drive while the host
// cannot simply rename between them. Contents, permissions, time and attributes all have to be
// carried over to a new file.
TEST(DosMove, AcrossFileSystemsKeepsEverythingAndRemovesTheSource) {
  TempTree c;
  TempTree shm("/dev/shm");
  if (shm.Root().empty() || SameFileSystem(c.Root(), shm.Root())) {
    GTEST_SKIP() << "/dev/shm is not a second host file system here";
  }
  ASSERT_EQ(symlink(shm.Root().c_str(), c.Path("shm").c_str()), 0);
  c.MkDir("tree");
  std::string big(3 << 20, 'q');
  // One byte differs from the filler, so a piece copied to the wrong offset would show; in a
  // uniform file it would compare equal.
  big[12345] = 'Z';
  c.Write("Big File.dat", big);
  chmod(c.Path("Big File.dat").c_str(), 0640);
  // The size passed below includes the closing zero byte. 0x22 is hidden (0x02) plus archive
  // (0x20), the pair GetAttr must report after the move.
  const char attr[] = "0x22";
  ASSERT_EQ(setxattr(c.Path("Big File.dat").c_str(), "user.DOSATTRIB", attr, sizeof attr, 0), 0);
  // Set after the contents, because writing would move the modification time on to now. The value
  // lies far in the past, so a target stamped with the time of the copy would be caught.
  struct timespec when[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, c.Path("Big File.dat").c_str(), when, 0);
  // The link points at nothing, so a move that followed it would find no file to copy.
  ASSERT_EQ(symlink("elsewhere", c.Path("link").c_str()), 0);

  Dos dos(c.DriveMap());
  ASSERT_EQ(dos.Rename("C:\\BIGFIL~1.DAT", "C:\\SHM\\BIGFIL~1.DAT"), DosOk);
  EXPECT_FALSE(c.Exists("Big File.dat"));
  // The list holds host names: the target gets the long name of its source although the path given
  // for it was the alias BIGFIL~1.DAT.
  EXPECT_EQ(shm.List(), (std::set<std::string>{"Big File.dat"})) << "no temporary left";
  EXPECT_EQ(shm.Read("Big File.dat"), big);
  struct stat st;
  ASSERT_EQ(stat(shm.Path("Big File.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  uint8_t a;
  ASSERT_EQ(dos.GetAttr("C:\\SHM\\BIGFIL~1.DAT", a), DosOk);
  EXPECT_EQ(a, AttrHidden | AttrArchive);

  // A link moves as a link; a directory cannot move across.
  ASSERT_EQ(dos.Rename("C:\\LINK", "C:\\SHM\\LINK"), DosOk);
  // readlink adds no closing zero; the cleared buffer and the byte held back supply it.
  char target[64] = {};
  ASSERT_GT(readlink(shm.Path("link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "elsewhere");
  EXPECT_EQ(dos.Rename("C:\\TREE", "C:\\SHM\\TREE"), ErrNotSameDevice);
  EXPECT_TRUE(c.Exists("tree"));
}

// The body runs in a forked child that alone sees the small mount, so its findings come back as
// one string and the parent compares them all at once.
TEST(DosMove, FullDiskGivesError39AndLeavesNothingHalfDone) {
  TempTree c;
  c.MkDir("small");
  // 2 MiB cannot fit on the 1 MiB file system that is mounted by default, so the copy has to fail
  // part of the way.
  std::string big(2 << 20, 'b');
  c.Write("big.dat", big);
  std::string root = c.Root();
  std::string result = WithSmallFileSystem(c.Path("small"), [&] {
    Dos dos("C:" + root);
    std::string r;
    int e = dos.Rename("C:\\BIG.DAT", "C:\\SMALL\\BIG.DAT");
    r += "move=" + std::to_string(e);
    std::ifstream in(root + "/big.dat", std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    r += back == big ? " source=intact" : " source=changed";
    // Counts the host entries directly, so a leftover temporary would be counted as well as a
    // partial target.
    r += " small=" +
         std::to_string(std::distance(std::filesystem::directory_iterator(root + "/small"),
                                      std::filesystem::directory_iterator()));
    int h;
    size_t done = 0;
    // The same shortage met through an open handle. Write returns 39 and still sets done to what
    // was stored, which must lie between 0 and 2 MiB. Some bytes fitting also shows that the
    // failed move gave its space back.
    if (dos.Create("C:\\SMALL\\FILL.DAT", 0, h) == DosOk) {
      r += " write=" + std::to_string(dos.Write(h, big.data(), big.size(), done));
      EXPECT_EQ(dos.Close(h), DosOk);
    }
    r += done > 0 && done < big.size() ? " partial" : " whole";
    return r;
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "move=39 source=intact small=0 write=39 partial");
}

// Runs on a ramfs, where the attribute text normally has no place to be stored. Hidden then has to
// be refused, with 5 for access denied, rather than dropped in silence, while calls that need no
// stored attribute go on working.
TEST(DosMove, WhereAttributesCannotBeStoredHiddenFailsAndDeleteStillWorks) {
  TempTree c;
  c.MkDir("ram");
  std::string root = c.Root();
  std::string result = WithSmallFileSystem(
      c.Path("ram"),
      [&] {
        Dos dos("C:" + root);
        int h;
        if (dos.Create("C:\\RAM\\F.TXT", 0, h) != DosOk) return std::string("create failed");
        EXPECT_EQ(dos.Close(h), DosOk);
        const char v[] = "0x22";
        // Probes the host directly: if this file system does store the attribute, the refusals
        // expected below would not come, so the test is skipped.
        if (setxattr((root + "/ram/f.txt").c_str(), "user.DOSATTRIB", v, sizeof v, 0) == 0) {
          return std::string("skip: this ramfs keeps user attributes");
        }
        uint8_t a = 0;
        std::string r = "hidden=" + std::to_string(dos.SetAttr("C:\\RAM\\F.TXT", AttrHidden));
        EXPECT_EQ(dos.GetAttr("C:\\RAM\\F.TXT", a), DosOk);
        // 32 is the archive bit alone: the refused SetAttr left no trace of hidden.
        r += " attr=" + std::to_string(a);
        r += " clear=" + std::to_string(dos.SetAttr("C:\\RAM\\F.TXT", 0));
        r += " delete=" + std::to_string(dos.Delete("C:\\RAM\\F.TXT"));
        int h2;
        r += " createHidden=" + std::to_string(dos.Create("C:\\RAM\\G.TXT", AttrHidden, h2));
        // 0 means that F.TXT is deleted and that the refused creation of G.TXT took its file away
        // again.
        r += " left=" +
             std::to_string(std::distance(std::filesystem::directory_iterator(root + "/ram"),
                                          std::filesystem::directory_iterator()));
        return r;
      },
      "ramfs", "");
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "hidden=5 attr=32 clear=0 delete=0 createHidden=5 left=0");
}

TEST(DosMove, AcrossFileSystemsReportsProgressAndStopsCleanly) {
  TempTree c;
  TempTree shm("/dev/shm");
  if (shm.Root().empty() || SameFileSystem(c.Root(), shm.Root())) {
    GTEST_SKIP() << "/dev/shm is not a second host file system here";
  }
  ASSERT_EQ(symlink(shm.Root().c_str(), c.Path("shm").c_str()), 0);
  // Large enough that the copy reports several times; the stopping callback below needs at least
  // three calls.
  std::string big(5 << 20, 'm');
  c.Write("big.dat", big);
  Dos dos(c.DriveMap());
  std::vector<int64_t> seen;
  // Goes by the number of calls, not by bytes: the sizes 1 and 2 return true, the third call
  // returns false and asks for the stop.
  auto stopAtTwo = [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, int64_t(big.size()));
    seen.push_back(done);
    return seen.size() < 3;
  };
  EXPECT_EQ(dos.RenameWithProgress("C:\\BIG.DAT", "C:\\SHM\\BIG.DAT", stopAtTwo), ErrStopped);
  // Exactly three: after the callback has said stop it is not called again.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_TRUE(shm.List().empty()) << "nothing of the target is left";
  EXPECT_EQ(c.Read("big.dat"), big);

  seen.clear();
  auto all = [&](int64_t done, int64_t) {
    seen.push_back(done);
    return true;
  };
  // The same move again after the stop, on the same Dos object: the broken attempt must leave
  // nothing that hinders it, and the last report must equal the full size.
  ASSERT_EQ(dos.RenameWithProgress("C:\\BIG.DAT", "C:\\SHM\\BIG.DAT", all), DosOk);
  EXPECT_EQ(seen.back(), int64_t(big.size()));
  EXPECT_EQ(shm.Read("big.dat"), big);
  EXPECT_FALSE(c.Exists("big.dat"));
  // Inside one file system a rename is one step and reports nothing.
  seen.clear();
  c.Write("small.txt", "s");
  ASSERT_EQ(dos.RenameWithProgress("C:\\SMALL.TXT", "C:\\MOVED.TXT", all), DosOk);
  EXPECT_TRUE(seen.empty());
}
