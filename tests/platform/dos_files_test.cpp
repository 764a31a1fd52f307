// Files, directories and drives: handles, sharing, the names new host files get,
// renames and moves, current directories and the drive map.
#include <gtest/gtest.h>

#include <climits>

#include "platform/dos_drives.hpp"
#include "platform/dos_fixture.hpp"

using namespace pellmar::platform;
using dostest::FindAll;
using dostest::FindSet;
using dostest::TempTree;
using Names = std::set<std::string>;

// Runs the DOS file layer against real temporary trees and checks both the DOS error code and what
// the host holds afterwards. Apart from the drive map parser, which is called directly, each test
// prepares its host files, builds a Dos from the tree's drive map text, and then works through DOS
// paths only. Host state that Dos depends on, such as the working directory or the printer
// variables, is set before the Dos is built. Steps within a test lean on earlier ones, so ASSERT
// guards those that later lines need.
TEST(DosFiles, HandlesReadWriteSeekAndFail) {
  TempTree t;
  t.MkDir("dir");
  Dos dos(t.DriveMap());
  int h, h2;
  ASSERT_EQ(dos.CreateNew("C:\\NEW.TXT", 0, h), DosOk);
  // Handles 0 to 4 are the standard DOS devices, so the first file cannot be given a number below
  // 5.
  EXPECT_GE(h, 5);
  size_t done;
  ASSERT_EQ(dos.Write(h, "hello world", 11, done), DosOk);
  EXPECT_EQ(done, 11u);
  int64_t pos;
  // Position 5 is where the empty write below cuts the file: 11 bytes become 5, which the seek to
  // the end and the host's own read both confirm.
  ASSERT_EQ(dos.Seek(h, 5, SeekStart, pos), DosOk);
  ASSERT_EQ(dos.Write(h, nullptr, 0, done), DosOk) << "a write of nothing truncates";
  ASSERT_EQ(dos.Seek(h, 0, SeekEnd, pos), DosOk);
  EXPECT_EQ(pos, 5);
  ASSERT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(dos.Close(h), ErrInvalidHandle);
  EXPECT_EQ(t.Read("new.txt"), "hello");

  ASSERT_EQ(dos.Open("c:\\new.txt", OpenRead | ShareDenyWrite, h), DosOk);
  char buf[16] = {};
  ASSERT_EQ(dos.Read(h, buf, sizeof buf, done), DosOk);
  EXPECT_EQ(std::string(buf, done), "hello");
  EXPECT_NE(dos.Write(h, "x", 1, done), DosOk) << "opened for reading";
  // ShareDenyWrite on the first handle does not keep a second reader out.
  ASSERT_EQ(dos.Open("C:\\NEW.TXT", OpenRead, h2), DosOk);
  EXPECT_NE(h, h2);
  EXPECT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(dos.Close(h2), DosOk);
  ASSERT_EQ(dos.Open("C:\\NEW.TXT", OpenRead, h2), DosOk);
  EXPECT_EQ(h2, h) << "handles are reused";
  EXPECT_EQ(dos.Close(h2), DosOk);

  EXPECT_EQ(dos.CreateNew("C:\\NEW.TXT", 0, h), ErrFileExists);
  ASSERT_EQ(dos.Create("C:\\NEW.TXT", 0, h), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(t.Read("new.txt"), "") << "Create truncates";
  EXPECT_EQ(dos.Open("C:\\NONE.TXT", OpenRead, h), ErrFileNotFound);
  // A missing file and a missing directory on the way to it give different codes, so a caller can
  // tell the two apart.
  EXPECT_EQ(dos.Open("C:\\NODIR\\NONE.TXT", OpenRead, h), ErrPathNotFound);
  EXPECT_EQ(dos.Open("C:\\DIR", OpenRead, h), ErrAccessDenied);
  EXPECT_EQ(dos.Read(99, buf, 1, done), ErrInvalidHandle);
  std::vector<int> many;
  int e;
  // Every earlier handle is closed by now, otherwise fewer than 250 opens would succeed. The cap
  // of 1000 ends the loop if no limit is enforced; e is then DosOk and the check below fails.
  while ((e = dos.Open("C:\\NEW.TXT", OpenRead, h)) == DosOk && many.size() < 1000)
    many.push_back(h);
  EXPECT_EQ(e, ErrTooManyOpenFiles);
  EXPECT_EQ(many.size(), 250u);
  for (int x : many) EXPECT_EQ(dos.Close(x), DosOk);

  // The read-only attribute blocks opening for writing, truncating by Create and deleting alike.
  // It has to be cleared before Delete succeeds.
  ASSERT_EQ(dos.SetAttr("C:\\NEW.TXT", AttrReadOnly), DosOk);
  EXPECT_EQ(dos.Open("C:\\NEW.TXT", OpenWrite, h), ErrAccessDenied);
  EXPECT_EQ(dos.Create("C:\\NEW.TXT", 0, h), ErrAccessDenied);
  EXPECT_EQ(dos.Delete("C:\\NEW.TXT"), ErrAccessDenied);
  ASSERT_EQ(dos.SetAttr("C:\\NEW.TXT", 0), DosOk);
  EXPECT_EQ(dos.Delete("C:\\NEW.TXT"), DosOk);
  EXPECT_EQ(dos.Delete("C:\\NEW.TXT"), ErrFileNotFound);

  ASSERT_EQ(dos.Create("C:\\HID.DAT", AttrHidden | AttrReadOnly, h), DosOk);
  ASSERT_EQ(dos.Write(h, "ok", 2, done), DosOk) << "the creating handle may write";
  EXPECT_EQ(dos.Close(h), DosOk);
  uint8_t a;
  ASSERT_EQ(dos.GetAttr("C:\\HID.DAT", a), DosOk);
  // The archive bit is set on the new file although Create was not asked for it.
  EXPECT_EQ(a, AttrHidden | AttrReadOnly | AttrArchive);
}

TEST(DosFiles, ExclusiveShareLocksOutASecondHolder) {
  TempTree t;
  t.Write("log.txt", "log");
  Dos dos(t.DriveMap());
  int a, b, r;
  ASSERT_EQ(dos.Open("C:\\LOG.TXT", OpenReadWrite | ShareDenyAll, a), DosOk);
  // A second holder that also asks for ShareDenyAll is refused until the first one closes. Closing
  // a is what lets the last open succeed.
  EXPECT_EQ(dos.Open("C:\\LOG.TXT", OpenReadWrite | ShareDenyAll, b), ErrAccessDenied);
  ASSERT_EQ(dos.Open("C:\\LOG.TXT", OpenRead | ShareDenyWrite, r), DosOk) << "plain reads go on";
  EXPECT_EQ(dos.Close(r), DosOk);
  EXPECT_EQ(dos.Close(a), DosOk);
  ASSERT_EQ(dos.Open("C:\\LOG.TXT", OpenReadWrite | ShareDenyAll, b), DosOk);
  EXPECT_EQ(dos.Close(b), DosOk);
}

TEST(DosFiles, NewHostNamesTunnelOrAreLowerCase) {
  TempTree t;
  t.MkDir("a");
  t.MkDir("b");
  t.Write("a/LongName0.txt", "0");
  t.Write("a/LongName1.txt", "1");
  t.Write("a/Makefile", "all:");
  t.Write("b/longname1.txt", "keep");  // differs only in case from a name that tunnels
  Dos dos(t.DriveMap());
  // Both long names shorten to LONGNA, so a number tells them apart: LongName0.txt becomes
  // LONGNA~1.TXT and LongName1.txt becomes LONGNA~2.TXT. Makefile fits as it is.
  EXPECT_EQ(FindSet(dos, "C:\\A\\*.*", 0x27), (Names{"LONGNA~1.TXT", "LONGNA~2.TXT", "MAKEFILE"}));
  EXPECT_EQ(FindSet(dos, "C:\\B\\*.*", 0x27), (Names{"LONGNA~1.TXT"}));
  FindSet(dos, "C:\\A\\*.*", 0x27);  // the most recent search gives the names
  int h;
  ASSERT_EQ(dos.Create("C:\\B\\MAKEFILE", 0, h), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  // The search in A ties this name to LongName1.txt, but B already holds longname1.txt, which
  // differs only in case. The new file must not take that name, so it falls back to the lower-case
  // DOS name.
  ASSERT_EQ(dos.Create("C:\\B\\LONGNA~2.TXT", 0, h), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  ASSERT_EQ(dos.Create("C:\\B\\TYPED.TXT", 0, h), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  ASSERT_EQ(dos.MkDir("C:\\B\\NEWDIR"), DosOk);
  EXPECT_EQ(t.List("b"),
            (Names{"Makefile", "longname1.txt", "longna~2.txt", "typed.txt", "newdir"}));
  EXPECT_EQ(t.Read("b/longname1.txt"), "keep");
  // Each new file answers to the DOS name it was made under.
  EXPECT_EQ(dos.HostPathOf("C:\\B\\LONGNA~2.TXT"), t.Path("b/longna~2.txt"));
  EXPECT_EQ(dos.HostPathOf("C:\\B\\LONGNA~1.TXT"), t.Path("b/longname1.txt"));

  // Renames take tunnelled names as well; an existing target is never replaced.
  ASSERT_EQ(dos.Rename("C:\\A\\LONGNA~1.TXT", "C:\\B\\LONGNA~3.TXT"), DosOk);
  // LONGNA~3.TXT was not among the names found in A, so there is no long name to restore and the
  // target is simply put in lower case.
  EXPECT_TRUE(t.Exists("b/longna~3.txt"));
  FindSet(dos, "C:\\A\\*.*", 0x27);
  // LONGNA~2.TXT still means LongName1.txt after LongName0.txt has left the directory, and the
  // root has no clashing name, so the long name is restored there.
  ASSERT_EQ(dos.Rename("C:\\A\\LONGNA~2.TXT", "C:\\LONGNA~2.TXT"), DosOk);
  EXPECT_EQ(t.Read("LongName1.txt"), "1");
  EXPECT_EQ(dos.Rename("C:\\B\\TYPED.TXT", "C:\\B\\MAKEFILE"), ErrAccessDenied);
  EXPECT_EQ(t.Read("b/Makefile"), "");
  EXPECT_EQ(t.Read("a/Makefile"), "all:");
}

TEST(DosFiles, RenameMoveAndDirectories) {
  TempTree t;
  t.MkDir("one/deep");
  t.Write("one/f.txt", "f");
  TempTree other;
  Dos dos(t.DriveMap() + ";D:" + other.Root());
  EXPECT_EQ(dos.Rename("C:\\ONE\\F.TXT", "C:\\ONE\\G.TXT"), DosOk);
  EXPECT_EQ(dos.Rename("C:\\ONE\\G.TXT", "C:\\G.TXT"), DosOk);
  EXPECT_EQ(t.Read("g.txt"), "f");
  // A rename never turns into a copy between drives. G.TXT stays on C:, where later lines use it.
  EXPECT_EQ(dos.Rename("C:\\G.TXT", "D:\\G.TXT"), ErrNotSameDevice);
  EXPECT_EQ(dos.Rename("C:\\NONE.TXT", "C:\\X.TXT"), ErrFileNotFound);
  EXPECT_EQ(dos.Rename("C:\\G.TXT", "C:\\NODIR\\X.TXT"), ErrPathNotFound);
  // A directory cannot be moved into its own subtree.
  EXPECT_EQ(dos.Rename("C:\\ONE", "C:\\ONE\\DEEP\\ONE"), ErrAccessDenied);

  EXPECT_EQ(dos.MkDir("C:\\ONE"), ErrAccessDenied);
  EXPECT_EQ(dos.MkDir("C:\\NODIR\\X"), ErrPathNotFound);
  EXPECT_EQ(dos.RmDir("C:\\ONE"), ErrAccessDenied) << "not empty";
  ASSERT_EQ(dos.ChDir("C:\\ONE\\DEEP"), DosOk);
  EXPECT_EQ(dos.RmDir("C:\\ONE\\DEEP"), ErrCurrentDirectory);
  // The current directory moves with a renamed parent.
  ASSERT_EQ(dos.Rename("C:\\ONE", "C:\\TWO"), DosOk);
  std::string cur;
  EXPECT_EQ(dos.GetCurDir('C', cur), DosOk);
  EXPECT_EQ(cur, "C:\\TWO\\DEEP");
  // Moves from C:\TWO\DEEP up to C:\TWO. DEEP is then no longer the current directory, so it can
  // be removed, and its bare name resolves against C:\TWO.
  ASSERT_EQ(dos.ChDir(".."), DosOk);
  ASSERT_EQ(dos.RmDir("DEEP"), DosOk);
  EXPECT_EQ(t.List("two"), Names{});
  EXPECT_EQ(dos.RmDir("C:\\"), ErrAccessDenied);
  EXPECT_EQ(dos.RmDir("C:\\G.TXT"), ErrPathNotFound);
}

TEST(DosFiles, CurrentDirectoriesFollowOnTheHost) {
  struct KeepCwd {
    // The working directory belongs to the whole process, so it is held open here and restored at
    // the end. Being declared first, keep is destroyed last, and that also happens when an ASSERT
    // leaves the test early.
    int fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ~KeepCwd() {
      // If the old directory cannot be restored, the root is used so that the process does not
      // stay inside a temporary tree.
      if (fchdir(fd) != 0) (void)!chdir("/");
      close(fd);
    }
  } keep;
  TempTree c, d;
  c.MkDir("work/sub");
  d.MkDir("data");
  // The starting drive and directory come from the host's working directory, so this must precede
  // the construction of dos: work/sub under C: becomes C:\WORK\SUB.
  ASSERT_EQ(chdir(c.Path("work/sub").c_str()), 0);
  Dos dos(c.DriveMap() + ";d:" + d.Root() + "=DATA");
  std::string dir;
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  // Drive 0 stands for the current drive.
  EXPECT_EQ(dos.GetCurDir(0, dir), DosOk);
  EXPECT_EQ(dir, "C:\\WORK\\SUB");
  EXPECT_EQ(dos.GetCurDir('D', dir), DosOk);
  EXPECT_EQ(dir, "D:\\");
  EXPECT_EQ(dos.GetCurDir('Q', dir), ErrInvalidDrive);

  ASSERT_EQ(dos.ChDir("D:\\DATA"), DosOk);  // another drive: the current drive stays
  char cwd[PATH_MAX];
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), c.Path("work/sub"));
  ASSERT_EQ(dos.SetCurrentDrive('d'), DosOk);
  // Each drive keeps its own current directory, so switching to D: lands in the DATA directory
  // chosen above while C: was still current.
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), d.Path("data"));
  ASSERT_EQ(dos.ChDir("\\"), DosOk);
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), d.Root());
  EXPECT_EQ(dos.SetCurrentDrive('Q'), ErrInvalidDrive);
  EXPECT_EQ(dos.ChDir("C:\\WORK\\NOPE"), ErrPathNotFound);
  EXPECT_EQ(dos.ChDir("E:\\"), ErrInvalidDrive);

  // Started outside every drive: the root of C:, and the host follows.
  ASSERT_EQ(chdir("/"), 0);
  Dos outside(c.DriveMap());
  EXPECT_EQ(outside.GetCurDir(0, dir), DosOk);
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), c.Root());

  DiskSpace space;
  ASSERT_EQ(dos.DiskFree('C', space), DosOk);
  EXPECT_GT(space.Total, 0);
  EXPECT_LE(space.Free, space.Total);
  EXPECT_EQ(dos.DiskFree('Q', space), ErrInvalidDrive);
}

TEST(DosFiles, DriveMapText) {
  struct Case {
    const char* text;
    std::vector<std::string> drives;  // "L:dir=label"
    bool problems;
  } cases[] = {
      {"", {"C:/="}, false},
      {"C:/srv/dos;D:/home/me=HOME", {"C:/srv/dos=", "D:/home/me=HOME"}, false},
      {" d:/x/../y/ ; c:/ ", {"C:/=", "D:/y="}, false},
      {"E:/a=my disk label", {"E:/a=MY DISK LAB"}, false},
      {"C:/a=b/c", {"C:/a=b/c="}, false},  // not a label: the text after "=" holds a "/"
      {"C:relative;D:/ok", {"D:/ok="}, true},
      {"C:/one;C:/two", {"C:/one="}, true},
      {"garbage", {"C:/="}, true},
      {"1:/x", {"C:/="}, true},
  };
  for (auto& c : cases) {
    std::vector<DriveMapEntry> drives;
    std::string problems;
    // Entries are trimmed, letters raised to upper case, paths normalized and the result sorted by
    // letter, so " d:/x/../y/ ; c:/ " gives C:/ and then D:/y. Labels are cut to 11 characters. A
    // bad entry is reported and skipped, and the first of two entries for one letter wins. When no
    // entry survives, C: is mapped to the host root.
    ParseDriveMap(c.text, drives, problems);
    std::vector<std::string> got;
    for (auto& d : drives) got.push_back(std::string{d.Letter, ':'} + d.HostDir + "=" + d.Label);
    EXPECT_EQ(got, c.drives) << c.text;
    EXPECT_EQ(!problems.empty(), c.problems) << c.text << ": " << problems;
  }
}

TEST(DosFiles, ProgramDirectoryGetsADriveWhenNoneHoldsIt) {
  TempTree c, prog;
  prog.MkDir("bin");
  Dos dos(c.DriveMap() + ";Z:" + c.Root());
  // C: and Z: both map this directory, and C: is the one returned.
  EXPECT_EQ(dos.EnsureDriveFor(c.Path("")), "C:\\");
  EXPECT_EQ(dos.EnsureDriveFor(prog.Path("bin")), "Y:\\");
  EXPECT_TRUE(dos.DriveExists('Y'));
  EXPECT_EQ(dos.EnsureDriveFor(prog.Path("bin")), "Y:\\") << "only once";
  EXPECT_EQ(dos.DosPathOf(prog.Path("bin")), "Y:\\");
}

TEST(DosFiles, PrinterPortsGoToTheirHostTargets) {
  TempTree t;
  std::string file = t.Path("lpt2.out"), piped = t.Path("lpt1.out");
  // A value that starts with "|" is a command that receives the output, a plain value is a file to
  // append to, and an empty one means no printer.
  setenv("PELLMAR_LPT1", ("|cat > '" + piped + "'").c_str(), 1);
  setenv("PELLMAR_LPT2", file.c_str(), 1);
  setenv("PELLMAR_LPT3", "", 1);
  Dos dos(t.DriveMap());
  int h;
  size_t done;
  ASSERT_EQ(dos.Open("LPT2", OpenWrite, h), DosOk);
  ASSERT_EQ(dos.Write(h, "one\r\n", 5, done), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  // Neither the directory, the extension nor the use of Create matters for a device name: ANYDIR
  // does not exist, and the text already printed is kept.
  ASSERT_EQ(dos.Create("C:\\ANYDIR\\..\\LPT2.TXT", 0, h), DosOk) << "device names hold anywhere";
  ASSERT_EQ(dos.Write(h, "two\r\n", 5, done), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(t.Read("lpt2.out"), "one\r\ntwo\r\n") << "appended";
  // PRN is another name for LPT1, so this output passes through the piped command.
  ASSERT_EQ(dos.Open("PRN", OpenWrite, h), DosOk);
  ASSERT_EQ(dos.Write(h, "printed", 7, done), DosOk);
  ASSERT_EQ(dos.Close(h), DosOk) << "waits for the command";
  EXPECT_EQ(t.Read("lpt1.out"), "printed");
  EXPECT_EQ(dos.Open("LPT3", OpenWrite, h), ErrAccessDenied) << "no printer there";
  EXPECT_EQ(dos.Open("LPT1", OpenRead, h), ErrAccessDenied);
  unsetenv("PELLMAR_LPT1");
  unsetenv("PELLMAR_LPT2");
  unsetenv("PELLMAR_LPT3");
}

TEST(DosFiles, RemoveTakesReadOnlyFilesAndLinksButNoDirectory) {
  TempTree t;
  t.Write("ro.txt", "read only");
  t.Write("kept.txt", "target");
  t.MkDir("dir");
  ASSERT_EQ(symlink("kept.txt", t.Path("link").c_str()), 0);
  Dos dos(t.DriveMap());
  ASSERT_EQ(dos.SetAttr("C:\\RO.TXT", AttrReadOnly), DosOk);
  EXPECT_EQ(dos.Delete("C:\\RO.TXT"), ErrAccessDenied);  // an ordinary delete refuses it
  // Remove succeeds on a file that still has its read-only attribute.
  EXPECT_EQ(dos.Remove("C:\\RO.TXT"), DosOk);
  EXPECT_EQ(dos.Remove("C:\\LINK"), DosOk);
  EXPECT_EQ(dos.Remove("C:\\DIR"), ErrAccessDenied);
  EXPECT_EQ(dos.Remove("C:\\NONE.TXT"), ErrFileNotFound);
  EXPECT_FALSE(t.Exists("ro.txt"));
  EXPECT_FALSE(t.Exists("link"));
  EXPECT_TRUE(t.Exists("dir"));
  // Only the link was removed; the file it pointed to keeps its content.
  EXPECT_EQ(t.Read("kept.txt"), "target");
  EXPECT_EQ(FindSet(dos, "C:\\*.*", AttrAnyFile), (Names{"DIR", "KEPT.TXT"}));
}
