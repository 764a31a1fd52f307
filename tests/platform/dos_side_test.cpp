// Writing to the side: a file written as a whole lives under a temporary name until it
// is complete, the old file stays whole whatever happens before the commit, temporaries
// never show in a search, and the exit paths remove them.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>

#include "platform/dos_fixture.hpp"
#include "platform/dos_sandbox.hpp"
#include "platform/side_file.hpp"
#include "platform/terminal_modes.hpp"

using namespace pellmar::platform;
using dostest::TempTree;

namespace {

// Looks at the entry itself and does not follow a link. A missing path gives 0, which no expected
// mode in these tests equals.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts in the host listing, since a search through the DOS layer hides these names. An empty rel
// means the root of the tree.
int Temporaries(const TempTree& t, const std::string& rel = "") {
  int n = 0;
  for (const auto& name : t.List(rel)) n += IsSideName(name);
  return n;
}

// Hands back just the error and drops the count of bytes stored; a full disk still shows, as error
// 39.
DosError WriteText(Dos& dos, int h, const std::string& text) {
  size_t done = 0;
  return DosError(dos.Write(h, text.data(), text.size(), done));
}

}  // namespace

// Follows one new file through create, write, time stamp and commit. Until the commit neither the
// host nor a DOS search may show the name, and the time set through the handle has to survive it.
TEST(DosSide, ANewFileAppearsOnlyAtCommitAndTemporariesNeverShow) {
  TempTree c;
  Dos dos(c.DriveMap());
  int h = -1;
  ASSERT_EQ(dos.CreateSide("C:\\NEW.TXT", {}, h), DosOk);
  ASSERT_EQ(WriteText(dos, h, "hello"), DosOk);
  EXPECT_FALSE(c.Exists("new.txt"));
  EXPECT_LE(c.List().size(), 1u) << "unnamed, or one temporary";
  EXPECT_TRUE(dostest::FindAll(dos, "C:\\*.*").empty()) << "a temporary is no user file";
  ASSERT_EQ(dos.SetFileTime(h, PackTime({2001, 2, 3, 4, 5, 6})), DosOk);
  ASSERT_EQ(dos.CommitSide(h, AttrArchive), DosOk);
  EXPECT_EQ(c.List(), (std::set<std::string>{"new.txt"}));
  EXPECT_EQ(c.Read("new.txt"), "hello");
  // The mask can be read only by setting another, so it is swapped for 0 and put back at once.
  // With a mask of 022 the new file must have mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(c.Path("new.txt")), 0666u & ~mask);
  EXPECT_EQ(dostest::FindAll(dos, "C:\\*.*"), (std::vector<std::string>{"NEW.TXT"}));
  SearchRec rec;
  ASSERT_EQ(dos.FindFirst("C:\\NEW.TXT", AttrAnyFile, rec), DosOk);
  EXPECT_EQ(UnpackTime(rec.Time).Year, 2001);
  EXPECT_EQ(dos.CommitSide(h, AttrArchive), ErrInvalidHandle) << "the handle is gone";

  // Without Replace an existing name is refused, at the start or when it appeared since.
  EXPECT_EQ(dos.CreateSide("C:\\NEW.TXT", {}, h), ErrFileExists);
  // The name is free at the start and taken before the commit, so the commit has to look again;
  // trusting the first check would overwrite the other program's file.
  ASSERT_EQ(dos.CreateSide("C:\\LATE.TXT", {}, h), DosOk);
  c.Write("late.txt", "theirs");
  EXPECT_EQ(dos.CommitSide(h, AttrArchive), ErrFileExists);
  EXPECT_EQ(c.Read("late.txt"), "theirs");
  EXPECT_EQ(Temporaries(c), 0);
}

// Ends a replacement in each of three ways. Closing without a commit counts as giving up, so a
// caller that stops early cannot damage the old file.
TEST(DosSide, ReplacingKeepsTheOldFileUntilCommitAndThenItsPermissions) {
  TempTree c;
  c.Write("Data.txt", "old contents");
  chmod(c.Path("Data.txt").c_str(), 0640);
  Dos dos(c.DriveMap());
  struct Case {
    const char* what;
    void (*finish)(Dos&, int);
    std::string expect;
  };
  // The commit row comes last because it changes the contents that the two rows before it expect
  // to find.
  const Case cases[] = {
      {"abandon", [](Dos& d, int h) { EXPECT_EQ(d.AbandonSide(h), DosOk); }, "old contents"},
      {"close", [](Dos& d, int h) { EXPECT_EQ(d.Close(h), DosOk); }, "old contents"},
      {"commit", [](Dos& d, int h) { EXPECT_EQ(d.CommitSide(h, AttrArchive), DosOk); }, "new"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int h = -1;
    ASSERT_EQ(dos.CreateSide("C:\\DATA.TXT", {.Replace = true, .Sync = true}, h), DosOk);
    ASSERT_EQ(WriteText(dos, h, "new"), DosOk);
    EXPECT_EQ(c.Read("Data.txt"), "old contents");
    // The loop may find nothing if the temporary has no name. Where there is one it must be 0600,
    // although the file to be replaced is 0640.
    for (const auto& name : c.List()) {
      if (IsSideName(name)) EXPECT_EQ(ModeOf(c.Path(name)), 0600u) << "private while incomplete";
    }
    k.finish(dos, h);
    EXPECT_EQ(c.Read("Data.txt"), k.expect);
    EXPECT_EQ(c.List(), (std::set<std::string>{"Data.txt"})) << "the host name is kept";
    EXPECT_EQ(ModeOf(c.Path("Data.txt")), 0640u);
  }
  // Attributes at commit: hidden and read-only, on top of the old permissions.
  int h = -1;
  // No bytes are written this time, as the attributes alone matter. Read-only takes the write bits
  // out of the kept permissions: 0640 becomes 0440.
  ASSERT_EQ(dos.CreateSide("C:\\DATA.TXT", {.Replace = true}, h), DosOk);
  ASSERT_EQ(dos.CommitSide(h, AttrReadOnly | AttrHidden | AttrArchive), DosOk);
  EXPECT_EQ(ModeOf(c.Path("Data.txt")), 0440u);
  uint8_t a = 0;
  ASSERT_EQ(dos.GetAttr("C:\\DATA.TXT", a), DosOk);
  EXPECT_EQ(a, AttrReadOnly | AttrHidden | AttrArchive);
  // A read-only file is not replaced (the callers ask first and clear the bit).
  EXPECT_EQ(dos.CreateSide("C:\\DATA.TXT", {.Replace = true}, h), ErrAccessDenied);
}

// Replacing the entry itself would turn the link into a plain file and leave the real one with its
// old contents. The new data therefore has to land in real/conf.ini.
TEST(DosSide, ALinkedTargetIsWrittenWhereItPointsAndTheLinkStays) {
  TempTree c;
  c.MkDir("real");
  c.Write("real/conf.ini", "old");
  ASSERT_EQ(symlink("real/conf.ini", c.Path("conf.ini").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", c.Path("dangle.ini").c_str()), 0);
  Dos dos(c.DriveMap());
  int h = -1;
  ASSERT_EQ(dos.CreateSide("C:\\CONF.INI", {.Replace = true}, h), DosOk);
  ASSERT_EQ(WriteText(dos, h, "new"), DosOk);
  ASSERT_EQ(dos.CommitSide(h, AttrArchive), DosOk);
  struct stat st;
  ASSERT_EQ(lstat(c.Path("conf.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(c.Read("real/conf.ini"), "new");
  // A link to nothing is refused, and its missing target is not created.
  EXPECT_EQ(dos.CreateSide("C:\\DANGLE.INI", {.Replace = true}, h), ErrAccessDenied);
  EXPECT_FALSE(c.Exists("nowhere"));
}

// The 400 KiB file leaves less than 1 MiB free, so 2 MiB of new data cannot fit. The old file must
// not have been cut short to make room.
TEST(DosSide, OverwritingOnAFullDiskLeavesTheOldFileWhole) {
  TempTree c;
  c.MkDir("small");
  std::string root = c.Root();
  std::string result = dostest::WithSmallFileSystem(c.Path("small"), [&] {
    std::string old(400 << 10, 'o');
    // The unnamed stream is destroyed at the end of this statement, so the file is complete on
    // disk before the DOS layer looks at it.
    std::ofstream(root + "/small/keep.dat", std::ios::binary) << old;
    Dos dos("C:" + root);
    int h = -1;
    std::string r =
        "create=" + std::to_string(dos.CreateSide("C:\\SMALL\\KEEP.DAT", {.Replace = true}, h));
    std::string big(2 << 20, 'n');
    r += " write=" + std::to_string(WriteText(dos, h, big));
    // A failed write leaves the handle open; the caller still has to abandon it, which then
    // succeeds and removes the temporary.
    r += " abandon=" + std::to_string(dos.AbandonSide(h));
    std::ifstream in(root + "/small/keep.dat", std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    r += back == old ? " old=intact" : " old=changed";
    r += " files=" +
         std::to_string(std::distance(std::filesystem::directory_iterator(root + "/small"),
                                      std::filesystem::directory_iterator()));
    return r;
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "create=0 write=39 abandon=0 old=intact files=1");
}

TEST(DosSide, StaleTemporariesAreHiddenAndGoWithTheirDirectory) {
  TempTree c;
  c.MkDir("left");
  // A temporary of a process that is gone, as a crash leaves it.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  // Collecting the child frees its process number. Until then it would still count as an existing
  // process, and the name built from it might not look stale.
  waitpid(dead, nullptr, 0);
  std::string stale = ".pellmar-" + std::to_string(dead) + "-1a2b.tmp";
  c.Write("left/" + stale, "half");
  // Shares the beginning of a temporary's name but not its form, so it has to be listed under an
  // alias like any other file.
  c.Write("left/.pellmar-notes.txt", "a user's own file");
  Dos dos(c.DriveMap());
  EXPECT_EQ(dostest::FindAll(dos, "C:\\LEFT\\*.*", AttrAnyFile),
            (std::vector<std::string>{".", "..", "PELLMA~1.TXT"}));
  c.Write("left/.pellmar-notes.txt", "");
  std::filesystem::remove(c.Path("left/.pellmar-notes.txt"));
  EXPECT_EQ(dos.RmDir("C:\\LEFT"), DosOk) << "only a stale temporary kept it";

  // A live temporary (ours, being written) keeps its directory.
  c.MkDir("busy");
  c.Write("busy/f.txt", "old");
  int h = -1;
  ASSERT_EQ(dos.CreateSide("C:\\BUSY\\F.TXT", {.Replace = true}, h), DosOk);
  // With the visible file gone, the unfinished temporary is what still keeps the directory from
  // being removed.
  ASSERT_EQ(dos.Delete("C:\\BUSY\\F.TXT"), DosOk);
  EXPECT_EQ(dos.RmDir("C:\\BUSY"), ErrAccessDenied);
  EXPECT_EQ(Temporaries(c, "busy"), 1);
  EXPECT_EQ(dos.AbandonSide(h), DosOk);
  EXPECT_EQ(dos.RmDir("C:\\BUSY"), DosOk);
}

// The child dies by the signal without running destructors, so the removal has to happen in the
// signal path. Each round starts from the same tree, which also shows that the round before left
// it unchanged.
TEST(DosSide, ATerminatingSignalRemovesTemporariesAndKeepsTheOldFile) {
  TempTree c;
  c.Write("keep.txt", "old");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    pid_t pid = fork();
    if (pid == 0) {
      // The terminal is taken over as the program does, so its signal handlers are in.
      int master, slave;
      // A pseudo-terminal of its own lets the test run without a real one. The exit codes 2 to 5
      // tell which step went wrong; 5 means that the signal did not end the process.
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(2);
      TerminalModes modes(slave);
      Dos dos(c.DriveMap());
      int h = -1;
      if (dos.CreateSide("C:\\KEEP.TXT", {.Replace = true}, h) != DosOk) _exit(3);
      if (WriteText(dos, h, "half of the new") != DosOk) _exit(4);
      kill(getpid(), sig);
      _exit(5);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must end by the signal itself, not by an exit after the clean-up, so that its
    // parent sees the true cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(c.List(), (std::set<std::string>{"keep.txt"}));
    EXPECT_EQ(c.Read("keep.txt"), "old");
  }
}

// A fork copies the parent's memory, including what it remembers of its unfinished files. A
// clean-up in the child must tell that they are not its own, or the parent's commit would have
// nothing left to put in place.
TEST(DosSide, AForkedChildLeavesItsParentsTemporariesAlone) {
  TempTree c;
  c.Write("keep.txt", "old");
  Dos dos(c.DriveMap());
  int h = -1;
  ASSERT_EQ(dos.CreateSide("C:\\KEEP.TXT", {.Replace = true}, h), DosOk);
  pid_t pid = fork();
  if (pid == 0) {
    RemoveTemporaries();  // what a child's exit or signal path would run
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(Temporaries(c), 1);
  ASSERT_EQ(WriteText(dos, h, "new"), DosOk);
  EXPECT_EQ(dos.CommitSide(h, AttrArchive), DosOk);
  EXPECT_EQ(c.Read("keep.txt"), "new");
}

// Root passes over permission bits, so this has to run with ordinary rights: a user attribute
// cannot be written to one's own file while it has no write permission.
TEST(DosSide, ReadOnlyAndHiddenWorkForAnOrdinaryUser) {
  std::string result = dostest::AsOrdinaryUser([] {
    // The tree is made inside the child, after the change of user, so that its files belong to the
    // user who changes them.
    TempTree c;
    if (c.Root().empty()) return std::string("skip: no temporary directory");
    c.Write("ro.txt", "x");
    chmod(c.Path("ro.txt").c_str(), 0444);
    const char probe[] = "0x20";
    c.Write("probe", "");
    if (setxattr(c.Path("probe").c_str(), "user.DOSATTRIB", probe, sizeof probe, 0) != 0) {
      return std::string("skip: no user attributes on /tmp");
    }
    Dos dos(c.DriveMap());
    uint8_t a = 0;
    // The file is already 0444, so storing hidden needs write permission for a moment. Attribute 3
    // is read-only (1) plus hidden (2), and mode 0 shows that the write bits are off again
    // afterwards.
    std::string r = "set=" + std::to_string(dos.SetAttr("C:\\RO.TXT", AttrReadOnly | AttrHidden));
    (void)dos.GetAttr("C:\\RO.TXT", a);  // the result line shows what came of it
    r += " attr=" + std::to_string(a);
    r += " mode=" + std::to_string(ModeOf(c.Path("ro.txt")) & 0222);
    int h = -1;
    // Create adds the archive bit by itself: 1 + 2 are asked for and 35 comes back, that is 1 + 2
    // + 32.
    r += " create=" + std::to_string(dos.Create("C:\\NEW.TXT", AttrReadOnly | AttrHidden, h));
    if (h >= 0) (void)dos.Close(h);       // the result line shows what came of it
    (void)dos.GetAttr("C:\\NEW.TXT", a);  // the result line shows what came of it
    r += " attr=" + std::to_string(a);
    r += " side=" + std::to_string(dos.CreateSide("C:\\SIDE.TXT", {}, h));
    // The commit is given archive outright: read-only 1, system 4 and archive 32 make the 37
    // expected below.
    r += " commit=" + std::to_string(dos.CommitSide(h, AttrReadOnly | AttrSystem | AttrArchive));
    (void)dos.GetAttr("C:\\SIDE.TXT", a);  // the result line shows what came of it
    r += " attr=" + std::to_string(a);
    return r;
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "set=0 attr=3 mode=0 create=0 attr=35 side=0 commit=0 attr=37");
}
