// Moves inside one drive that cross host file systems, and a full disk: the target is
// complete before the source goes, and a failed move leaves the source as it was and
// no partial file behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include "platform/dos_fixture.hpp"

using namespace pellmar::platform;
using dostest::TempTree;

namespace {

bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

bool WriteProc(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// Runs body in a child process with its own mount namespace in which a small file
// system (a 1 MiB tmpfs unless told) is mounted on dir. Returns the child's report:
// "skip: <reason>" or the body's result.
template <class Body>
std::string WithSmallFileSystem(const std::string& dir, Body body, const char* type = "tmpfs",
                                const char* options = "size=1m") {
  int fds[2];
  if (pipe(fds) != 0) return "skip: no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    auto report = [&](const std::string& s) {
      (void)!write(fds[1], s.data(), s.size());
      _exit(0);
    };
    if (unshare(CLONE_NEWNS) != 0) {
      // Not root: a user namespace of our own, in which we keep our ids (unmapped ids
      // would make our own files look foreign).
      uid_t uid = getuid();
      gid_t gid = getgid();
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        report(std::string("skip: cannot make a mount namespace: ") + strerror(errno));
      }
      if (!WriteProc("/proc/self/setgroups", "deny") ||
          !WriteProc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
          !WriteProc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        report(std::string("skip: cannot map our ids in a user namespace: ") + strerror(errno));
      }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report(std::string("skip: cannot make mounts private: ") + strerror(errno));
    }
    if (mount(type, dir.c_str(), type, 0, options) != 0) {
      report(std::string("skip: cannot mount a small ") + type + ": " + strerror(errno));
    }
    report(body());
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out.empty() ? "child died" : out;
}

}  // namespace

TEST(DosMove, AcrossFileSystemsKeepsEverythingAndRemovesTheSource) {
  TempTree c;
  TempTree shm("/dev/shm");
  if (shm.Root().empty() || SameFileSystem(c.Root(), shm.Root())) {
    GTEST_SKIP() << "/dev/shm is not a second host file system here";
  }
  ASSERT_EQ(symlink(shm.Root().c_str(), c.Path("shm").c_str()), 0);
  c.MkDir("tree");
  std::string big(3 << 20, 'q');
  big[12345] = 'Z';
  c.Write("Big File.dat", big);
  chmod(c.Path("Big File.dat").c_str(), 0640);
  const char attr[] = "0x22";
  ASSERT_EQ(setxattr(c.Path("Big File.dat").c_str(), "user.DOSATTRIB", attr, sizeof attr, 0), 0);
  struct timespec when[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, c.Path("Big File.dat").c_str(), when, 0);
  ASSERT_EQ(symlink("elsewhere", c.Path("link").c_str()), 0);

  Dos dos(c.DriveMap());
  ASSERT_EQ(dos.Rename("C:\\BIGFIL~1.DAT", "C:\\SHM\\BIGFIL~1.DAT"), DosOk);
  EXPECT_FALSE(c.Exists("Big File.dat"));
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
  char target[64] = {};
  ASSERT_GT(readlink(shm.Path("link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "elsewhere");
  EXPECT_EQ(dos.Rename("C:\\TREE", "C:\\SHM\\TREE"), ErrNotSameDevice);
  EXPECT_TRUE(c.Exists("tree"));
}

TEST(DosMove, FullDiskGivesError39AndLeavesNothingHalfDone) {
  TempTree c;
  c.MkDir("small");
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
    r += " small=" + std::to_string(std::distance(std::filesystem::directory_iterator(root + "/small"),
                                                  std::filesystem::directory_iterator()));
    int h;
    size_t done = 0;
    if (dos.Create("C:\\SMALL\\FILL.DAT", 0, h) == DosOk) {
      r += " write=" + std::to_string(dos.Write(h, big.data(), big.size(), done));
      dos.Close(h);
    }
    r += done > 0 && done < big.size() ? " partial" : " whole";
    return r;
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "move=39 source=intact small=0 write=39 partial");
}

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
        dos.Close(h);
        const char v[] = "0x22";
        if (setxattr((root + "/ram/f.txt").c_str(), "user.DOSATTRIB", v, sizeof v, 0) == 0) {
          return std::string("skip: this ramfs keeps user attributes");
        }
        uint8_t a = 0;
        std::string r = "hidden=" + std::to_string(dos.SetAttr("C:\\RAM\\F.TXT", AttrHidden));
        dos.GetAttr("C:\\RAM\\F.TXT", a);
        r += " attr=" + std::to_string(a);
        r += " clear=" + std::to_string(dos.SetAttr("C:\\RAM\\F.TXT", 0));
        r += " delete=" + std::to_string(dos.Delete("C:\\RAM\\F.TXT"));
        int h2;
        r += " createHidden=" + std::to_string(dos.Create("C:\\RAM\\G.TXT", AttrHidden, h2));
        r += " left=" + std::to_string(std::distance(std::filesystem::directory_iterator(root + "/ram"),
                                                     std::filesystem::directory_iterator()));
        return r;
      },
      "ramfs", "");
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "hidden=5 attr=32 clear=0 delete=0 createHidden=5 left=0");
}
