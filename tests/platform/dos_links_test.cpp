// Links and special files: a link shows as what it points to and is removed as itself;
// FIFOs, sockets and devices are listed as system files and never opened.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>

#include "platform/dos_fixture.hpp"

using namespace pellmar::platform;
using dostest::FindSet;
using dostest::TempTree;

namespace {

// Fails the test instead of hanging when a call blocks.
struct Watchdog {
  // The handler calls only write and _exit, which are allowed inside a signal handler. A blocked
  // call therefore ends the whole test program with status 3 after ten seconds.
  Watchdog() {
    signal(SIGALRM, [](int) {
      const char msg[] = "a call blocked on a special file\n";
      (void)!write(2, msg, sizeof msg - 1);
      _exit(3);
    });
    alarm(10);
  }
  // Cancels the pending alarm so that it cannot strike a later test.
  ~Watchdog() { alarm(0); }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// search the caller still gets rec, with the failure already recorded.
SearchRec Find(Dos& dos, const std::string& path) {
  SearchRec rec;
  EXPECT_EQ(dos.FindFirst(path, AttrAnyFile, rec), DosOk) << path;
  return rec;
}

}  // namespace

TEST(DosLinks, LinksShowAsTheirTargetsAndGoAsThemselves) {
  TempTree t;
  t.MkDir("real");
  t.Write("real/inside.txt", "keep me");
  t.Write("target.txt", "twelve bytes");
  ASSERT_EQ(symlink("real", t.Path("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("target.txt", t.Path("filelink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", t.Path("dangling").c_str()), 0);
  Dos dos(t.DriveMap());

  SearchRec d = Find(dos, "C:\\DIRLINK");
  EXPECT_EQ(d.Attr, AttrDirectory);
  EXPECT_TRUE(d.IsLink);
  SearchRec f = Find(dos, "C:\\FILELINK");
  // Twelve is the length of the target's content, not of the link text "target.txt", which has ten
  // characters.
  EXPECT_EQ(f.Size, 12);
  EXPECT_EQ(f.Attr, AttrArchive);
  EXPECT_TRUE(f.IsLink);
  SearchRec g = Find(dos, "C:\\DANGLING");
  // A link to nothing is still listed, as an empty entry that is not a directory.
  EXPECT_EQ(g.Size, 0);
  EXPECT_EQ(g.Attr & AttrDirectory, 0);
  EXPECT_TRUE(g.IsLink);
  EXPECT_FALSE(Find(dos, "C:\\TARGET.TXT").IsLink);

  // A directory link can be entered and read through.
  ASSERT_EQ(dos.ChDir("C:\\DIRLINK"), DosOk);
  EXPECT_EQ(FindSet(dos, "*.*", 0x27), (std::set<std::string>{"INSIDE.TXT"}));
  EXPECT_TRUE(dos.SameFile("C:\\DIRLINK\\INSIDE.TXT", "C:\\REAL\\INSIDE.TXT"));
  EXPECT_TRUE(dos.SameFile("C:\\FILELINK", "c:\\target.txt"));
  EXPECT_FALSE(dos.SameFile("C:\\FILELINK", "C:\\REAL\\INSIDE.TXT"));
  // The link has to stop being the current directory before RmDir can remove it below.
  ASSERT_EQ(dos.ChDir("C:\\"), DosOk);

  // Removing links never touches what they point to.
  EXPECT_EQ(dos.SetAttr("C:\\DANGLING", 0), DosOk);
  EXPECT_EQ(dos.Delete("C:\\DANGLING"), DosOk);
  EXPECT_EQ(dos.Delete("C:\\FILELINK"), DosOk);
  // RmDir takes the link although the directory behind it is not empty, since only the link itself
  // goes.
  EXPECT_EQ(dos.RmDir("C:\\DIRLINK"), DosOk);
  EXPECT_FALSE(t.Exists("dangling"));
  EXPECT_FALSE(t.Exists("filelink"));
  EXPECT_FALSE(t.Exists("dirlink"));
  EXPECT_EQ(t.Read("target.txt"), "twelve bytes");
  EXPECT_EQ(t.Read("real/inside.txt"), "keep me");
  // Delete takes a directory link too, and a real directory never.
  ASSERT_EQ(symlink("real", t.Path("again").c_str()), 0);
  EXPECT_EQ(dos.Delete("C:\\AGAIN"), DosOk);
  EXPECT_EQ(dos.Delete("C:\\REAL"), ErrAccessDenied);
  EXPECT_EQ(t.Read("real/inside.txt"), "keep me");
}

TEST(DosLinks, SpecialFilesAreSystemFilesThatNeverOpen) {
  TempTree t;
  ASSERT_EQ(mkfifo(t.Path("fifo").c_str(), 0666), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sockPath = t.Path("sock");
  // sun_path is a fixed array, and strcpy also needs room for the terminator, so the length must
  // be strictly smaller.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(symlink("/dev/zero", t.Path("zero").c_str()), 0);  // a device, through a link
  Dos dos(t.DriveMap());
  // Opening a FIFO with no process at the other end can block forever, so the alarm is set before
  // the first DOS call.
  Watchdog watchdog;

  EXPECT_EQ(FindSet(dos, "C:\\*.*", AttrReadOnly | AttrArchive), std::set<std::string>{});
  EXPECT_EQ(FindSet(dos, "C:\\*.*", AttrSystem), (std::set<std::string>{"FIFO", "SOCK", "ZERO"}));
  for (const char* name : {"C:\\FIFO", "C:\\SOCK", "C:\\ZERO"}) {
    int h = -1;
    EXPECT_EQ(dos.Open(name, OpenRead, h), ErrAccessDenied) << name;
    EXPECT_EQ(dos.Open(name, OpenWrite, h), ErrAccessDenied) << name;
    EXPECT_EQ(dos.Create(name, 0, h), ErrAccessDenied) << name;
    // A refused open or create leaves the caller's handle variable untouched.
    EXPECT_EQ(h, -1);
  }
  // Deleting needs no open, so it works on a FIFO.
  EXPECT_EQ(dos.Delete("C:\\FIFO"), DosOk);
  EXPECT_FALSE(t.Exists("fifo"));
  close(s);
}

TEST(DosLinks, CopyLinkMakesTheSameLinkElsewhere) {
  TempTree t;
  t.MkDir("a");
  t.MkDir("b");
  t.Write("a/target.txt", "t");
  ASSERT_EQ(symlink("target.txt", t.Path("a/Link To Target").c_str()), 0);
  Dos dos(t.DriveMap());
  // This search supplies the long name: without it the copy in B could not be called "Link To
  // Target" from LINKTO~1 alone.
  ASSERT_EQ(dostest::FindAll(dos, "C:\\A\\*.*", 0x27).size(), 2u);
  ASSERT_EQ(dos.CopyLink("C:\\A\\LINKTO~1", "C:\\B\\LINKTO~1"), DosOk);
  char text[64] = {};
  // readlink adds no terminator, so the last byte of the zeroed buffer is kept free for it.
  ASSERT_GT(readlink(t.Path("b/Link To Target").c_str(), text, sizeof text - 1), 0);
  // The link text is copied unchanged. Being relative, it now refers to b/target.txt, which does
  // not exist.
  EXPECT_STREQ(text, "target.txt");
  // An existing target is not replaced, and a source that is an ordinary file is refused as well.
  EXPECT_EQ(dos.CopyLink("C:\\A\\LINKTO~1", "C:\\B\\LINKTO~1"), ErrAccessDenied);
  EXPECT_EQ(dos.CopyLink("C:\\A\\TARGET.TXT", "C:\\B\\X"), ErrAccessDenied);
}
