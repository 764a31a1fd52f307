// Walks through held directories: entries in DOS terms with the names the panels show,
// entering that refuses a directory swapped for a link, and removing, making and copying
// relative to the held directory, so no walk can be led outside its tree.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/dos_fixture.hpp"
#include "platform/dos_sandbox.hpp"

using namespace pellmar::platform;
using dostest::TempTree;

namespace {

// The wipe as a walk does it: files and links removed, directories emptied and removed.
DosError Wipe(Dos& dos, WalkDir& dir, int& removed) {
  // The list is filled completely before anything is removed, so the loop never iterates over a
  // directory that is changing under it. Passing false skips the details; telling directories from
  // links is all the wipe needs.
  std::vector<WalkEntry> entries;
  DosError e = dos.WalkList(dir, false, entries);
  if (e != DosOk) return e;
  for (const WalkEntry& entry : entries) {
    if (entry.IsDir()) {
      WalkDir sub;
      // ErrAccessDenied is the answer when the entry no longer is the directory that was listed,
      // so that one error falls through to the removal below. Any other failure ends the wipe with
      // the entries not yet reached still in place.
      if (DosError d = dos.WalkEnter(dir, entry, sub); d == DosOk) {
        // The recursion shares one counter, and an error below passes straight up through all
        // levels.
        if (DosError w = Wipe(dos, sub, removed); w != DosOk) return w;
      } else if (d != ErrAccessDenied) {
        return d;
      }
      // Entered or not (swapped for a link meanwhile), it goes as what it now is.
      if (DosError r = dos.WalkRmDir(dir, entry); r != DosOk) return r;
    } else {
      if (DosError r = dos.WalkRemove(dir, entry); r != DosOk) return r;
    }
    // Counts files, links and directories alike, once each after removal succeeded. The directory
    // passed in is neither removed nor counted; that is left to the caller.
    ++removed;
  }
  return DosOk;
}

// The comparison is exact, so callers pass the upper-case DOS name. The result points into v, so
// refilling that vector with another WalkList leaves older pointers dangling. A missing name gives
// null.
const WalkEntry* Named(const std::vector<WalkEntry>& v, const std::string& name) {
  auto it = std::find_if(v.begin(), v.end(), [&](const WalkEntry& e) { return e.Name == name; });
  return it == v.end() ? nullptr : &*it;
}

// What this process's kernel answers to getxattrat and to linkat from a descriptor
// (AT_EMPTY_PATH), as an older kernel does: ENOSYS and ENOENT. Empty when set, else why not.
std::string RefuseNewerCalls() {
#if defined(__x86_64__)
  constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return "no filter for this architecture";
#endif
#if defined(__x86_64__) || defined(__aarch64__)
  // Spelled as a number, so the build does not depend on kernel headers that already define this
  // call.
  constexpr uint32_t kGetXattrAt = 464;
  // Jump operands count the instructions to skip, so adding or removing a line means recounting
  // them. Calls from another architecture are allowed at once, as their numbers mean something
  // else. For getxattrat the first compare falls into the ENOSYS return; any other call skips it.
  // A call that is not linkat then jumps 3, over the flag load, the flag test and the ENOENT
  // return, to the final allow. The flags are the fifth argument of linkat, hence args[4]; linkat
  // without AT_EMPTY_PATH still goes through.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kGetXattrAt, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  // The length is in instructions, not bytes. The kernel copies the program while installing it,
  // so the local array may go out of scope afterwards.
  sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // The order matters: without privileges, a process may install a filter only after giving up the
  // chance to gain new ones. Neither step can be undone, which is why the test hands this function
  // to InChild and does not call it in its own process.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) {
    return std::string("no seccomp filter: ") + strerror(errno);
  }
  return {};
#endif
}

}  // namespace

// Listings read attributes relative to the held directory and unnamed copies are linked
// from their descriptor where the kernel can; an older kernel gets the same results
// through paths.
TEST(DosWalk, AttributesAndCopiesComeOutTheSameOnOlderKernels) {
  TempTree c;
  c.MkDir("top");
  c.Write("top/Hidden file.txt", "h");
  c.Write("top/plain.txt", "p");
  ASSERT_EQ(symlink("Hidden file.txt", c.Path("top/hlink").c_str()), 0);
  c.MkDir("out");
  // Runs once here and once under the filter, so it reports through a string instead of
  // assertions: the two results can then be compared whole. Each early return names the step that
  // failed, and that text then shows up in the comparison.
  auto body = [&]() -> std::string {
    Dos dos(c.DriveMap());
    std::string report;
    if (dos.SetAttr("C:\\TOP\\HIDDEN~1.TXT", AttrHidden | AttrArchive) != DosOk) return "SetAttr";
    WalkDir top, out;
    std::vector<WalkEntry> entries;
    if (dos.WalkOpen("C:\\TOP", top) != DosOk || dos.WalkOpen("C:\\OUT", out) != DosOk ||
        dos.WalkList(top, true, entries) != DosOk) {
      return "walk";
    }
    // Maps sort by name, so the report has a fixed order whatever order the directory is read in.
    std::map<std::string, int> walked, searched;
    for (const auto& e : entries) walked[e.Name] = e.Attr;
    SearchRec rec;
    // Hidden entries turn up in a DOS search only when the mask asks for them. Any error ends the
    // loop, so a search that breaks off early is reported as "searched otherwise".
    for (DosError e = dos.FindFirst("C:\\TOP\\*.*", AttrHidden, rec); e == DosOk;
         e = dos.FindNext(rec)) {
      if (rec.Name != "." && rec.Name != "..") searched[rec.Name] = rec.Attr;
    }
    for (const auto& [name, attr] : walked) report += name + "=" + std::to_string(attr) + " ";
    report += searched == walked ? "| searched alike " : "| searched otherwise ";
    const WalkEntry* plain = Named(entries, "PLAIN.TXT");
    int in = -1, side = -1;
    size_t n = 0, done = 0;
    char buf[8];
    // The chain stops at the first step that fails. One read is enough, as the file holds one byte
    // and the buffer eight. CommitSide is the last use of the side handle, so only the source is
    // closed here.
    if (plain == nullptr || dos.WalkOpenFile(top, *plain, in) != DosOk ||
        dos.WalkCreateSide(out, *plain, {}, side) != DosOk ||
        dos.Read(in, buf, sizeof buf, n) != DosOk || dos.Write(side, buf, n, done) != DosOk ||
        dos.CommitSide(side, plain->Attr) != DosOk || dos.Close(in) != DosOk) {
      return report + "| copy failed";
    }
    return report + "| copied " + c.Read("out/plain.txt");
  };
  std::string now = body();
  // The copy of the first run has to go, since WalkCreateSide without Replace answers
  // ErrFileExists for a name already taken.
  std::filesystem::remove(c.Path("out/plain.txt"));
  std::string older = dostest::InChild(RefuseNewerCalls, body);
  if (older.rfind("skip:", 0) == 0) GTEST_SKIP() << older;
  // 34 is archive (32) plus hidden (2). The link shows 34 as well, because its attributes are
  // those of the file it points to.
  EXPECT_EQ(now, "HIDDEN~1.TXT=34 HLINK=34 PLAIN.TXT=32 | searched alike | copied p");
  EXPECT_EQ(older, now);
}

TEST(DosWalk, EntriesCarryTheNamesAndAttributesASearchGives) {
  TempTree c;
  c.MkDir("top/Sub Dir");
  c.Write("top/Long Name One.txt", "12345");
  c.Write("top/Long Name Two.txt", "1");
  c.Write("top/PLAIN.TXT", "");
  c.Write("top/.pellmar-1-2.tmp", "a temporary");
  ASSERT_EQ(symlink("Sub Dir", c.Path("top/dirlink").c_str()), 0);
  ASSERT_EQ(symlink("missing", c.Path("top/dangle").c_str()), 0);
  // Taking away the write permission is what makes the entry read-only in DOS terms below.
  chmod(c.Path("top/PLAIN.TXT").c_str(), 0444);
  Dos dos(c.DriveMap());

  // Kept as a vector, so that the comparison covers the order as well as the names. The dot
  // entries are dropped because a walk does not list them.
  std::vector<std::string> searched;
  for (const auto& n : dostest::FindAll(dos, "C:\\TOP\\*.*")) {
    if (n != "." && n != "..") searched.push_back(n);
  }
  WalkDir top;
  ASSERT_EQ(dos.WalkOpen("C:\\TOP", top), DosOk);
  EXPECT_EQ(top.Path, "C:\\TOP");
  EXPECT_FALSE(top.PseudoFs);
  std::vector<WalkEntry> entries;
  ASSERT_EQ(dos.WalkList(top, true, entries), DosOk);
  std::vector<std::string> walked;
  for (const auto& e : entries) walked.push_back(e.Name);
  EXPECT_EQ(walked, searched) << "same names, same order, no temporary";

  // Both long names shorten to LONGNA, so the size tells which one got the first alias: "12345" is
  // 5 bytes, the other file has 1.
  const WalkEntry* one = Named(entries, "LONGNA~1.TXT");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Size, 5);
  EXPECT_EQ(one->Attr, AttrArchive);
  EXPECT_EQ(Named(entries, "PLAIN.TXT")->Attr, AttrReadOnly | AttrArchive);
  EXPECT_TRUE(Named(entries, "SUBDIR~1")->IsDir());
  const WalkEntry* link = Named(entries, "DIRLINK");
  EXPECT_TRUE(link->IsLink);
  // The directory bit describes the target of the link. Code that decides whether to descend must
  // therefore ask IsDir, not test the attribute.
  EXPECT_EQ(link->Attr & AttrDirectory, AttrDirectory);
  EXPECT_FALSE(link->IsDir()) << "a walk never descends through a link";
  EXPECT_TRUE(Named(entries, "DANGLE")->IsLink);

  // Without details the listing still tells directories and links apart.
  ASSERT_EQ(dos.WalkList(top, false, entries), DosOk);
  EXPECT_TRUE(Named(entries, "SUBDIR~1")->IsDir());
  EXPECT_TRUE(Named(entries, "DIRLINK")->IsLink);
  WalkDir sub;
  EXPECT_EQ(dos.WalkEnter(top, *Named(entries, "DIRLINK"), sub), ErrAccessDenied);
  ASSERT_EQ(dos.WalkEnter(top, *Named(entries, "SUBDIR~1"), sub), DosOk);
  EXPECT_EQ(sub.Path, "C:\\TOP\\SUBDIR~1");
  // Opening by path refuses a link just as entering from a held directory does, while a plain file
  // counts as a path that does not exist.
  EXPECT_EQ(dos.WalkOpen("C:\\TOP\\DIRLINK", sub), ErrAccessDenied);
  EXPECT_EQ(dos.WalkOpen("C:\\TOP\\PLAIN.TXT", sub), ErrPathNotFound);
}

TEST(DosWalk, ADirectorySwappedForALinkCannotLeadAWipeOutOfItsTree) {
  TempTree c;
  c.MkDir("outside");
  c.Write("outside/precious.txt", "keep me");
  c.MkDir("victim/inner");
  c.Write("victim/inner/a.txt", "a");
  c.MkDir("decoy");
  c.Write("decoy/d.txt", "d");
  Dos dos(c.DriveMap());

  // Each swap is a plain function pointer, so the lambdas capture nothing and get the tree as
  // their argument.
  struct Case {
    const char* what;
    void (*swap)(const TempTree&);
  };
  const Case cases[] = {
      {"a link to an outside directory",
       [](const TempTree& t) {
         std::filesystem::rename(t.Path("victim/inner"), t.Path("moved-inner"));
         ASSERT_EQ(symlink(t.Path("outside").c_str(), t.Path("victim/inner").c_str()), 0);
       }},
      {"another directory moved into its place",
       [](const TempTree& t) {
         std::filesystem::remove_all(t.Path("victim/inner"));
         std::filesystem::rename(t.Path("decoy"), t.Path("victim/inner"));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.MkDir("victim/inner");
    c.Write("victim/inner/a.txt", "a");
    WalkDir top;
    ASSERT_EQ(dos.WalkOpen("C:\\VICTIM", top), DosOk);
    std::vector<WalkEntry> entries;
    ASSERT_EQ(dos.WalkList(top, true, entries), DosOk);
    // Makes sure that entries[0] is the inner directory, the only thing in the parent.
    ASSERT_EQ(entries.size(), 1u);
    k.swap(c);  // between listing the parent and descending
    WalkDir inner;
    // The same code that Wipe takes as "swapped meanwhile", so a change to it here has to be made
    // there too.
    EXPECT_EQ(dos.WalkEnter(top, entries[0], inner), ErrAccessDenied);
  }
  EXPECT_EQ(c.Read("outside/precious.txt"), "keep me");
  // The file of the decoy is still there: refusing to enter did not touch what had been moved in.
  EXPECT_EQ(c.Read("victim/inner/d.txt"), "d");

  // The wipe itself: the swapped-in link goes as a link, the outside stays whole.
  std::filesystem::remove_all(c.Path("victim/inner"));
  c.MkDir("victim/inner/deeper");
  c.Write("victim/inner/deeper/x.txt", "x");
  WalkDir top;
  ASSERT_EQ(dos.WalkOpen("C:\\VICTIM", top), DosOk);
  std::vector<WalkEntry> entries;
  ASSERT_EQ(dos.WalkList(top, false, entries), DosOk);
  WalkDir inner;
  // The inner directory is held before its child is swapped, so the wipe starts from the real
  // directory.
  ASSERT_EQ(dos.WalkEnter(top, entries[0], inner), DosOk);
  // The swap happens before Wipe lists the inner directory. The child is therefore listed as a
  // link, IsDir is false, and it goes through WalkRemove without an attempt to enter it.
  std::filesystem::rename(c.Path("victim/inner/deeper"), c.Path("moved-deeper"));
  ASSERT_EQ(symlink(c.Path("outside").c_str(), c.Path("victim/inner/deeper").c_str()), 0);
  int removed = 0;
  ASSERT_EQ(Wipe(dos, inner, removed), DosOk);
  // Wipe empties the directory only, so the directory itself is removed through its parent.
  ASSERT_EQ(dos.WalkRmDir(top, entries[0]), DosOk);
  EXPECT_EQ(c.Read("outside/precious.txt"), "keep me");
  EXPECT_TRUE(c.List("victim").empty());
}

TEST(DosWalk, AHeldDirectoryIsResolvedOnceAndTheNameMapsStayInStep) {
  TempTree c;
  c.MkDir("tree/a/b");
  for (int i = 0; i < 50; ++i) c.Write("tree/a/b/File number " + std::to_string(i) + ".txt", "x");
  c.Write("tree/a/top.txt", "x");
  Dos dos(c.DriveMap());
  WalkDir tree;
  ASSERT_EQ(dos.WalkOpen("C:\\TREE", tree), DosOk);
  // Renamed under the walk: it goes on in the directory it holds.
  std::filesystem::rename(c.Path("tree"), c.Path("renamed"));
  // Taken after WalkOpen, so only the reads of the wipe itself are counted.
  uint64_t reads = dos.DirectoryReads();
  int removed = 0;
  ASSERT_EQ(Wipe(dos, tree, removed), DosOk);
  // 50 numbered files, top.txt and the directories a and b make 53; the held tree directory is not
  // counted.
  EXPECT_EQ(removed, 53);
  // The three are tree, a and b. Removing an entry must not cause its directory to be read again,
  // or the 50 files would push the count far beyond this.
  EXPECT_LE(dos.DirectoryReads() - reads, 3u) << "each directory is read once";
  EXPECT_TRUE(c.List("renamed").empty());
  // Asked of the same Dos object, so names it still remembered for removed files would show up
  // here. Directories are masked out, which keeps the dot entries from counting.
  EXPECT_TRUE(dostest::FindAll(dos, "C:\\RENAMED\\*.*", AttrAnyFile & ~AttrDirectory).empty());
}

TEST(DosWalk, CopiesKeepHostNamesAndFindTheirTargetByHostName) {
  TempTree c;
  c.MkDir("src/Inner Dir");
  c.Write("src/Long Name B.txt", "new B");
  c.Write("src/Inner Dir/file.txt", "inner");
  ASSERT_EQ(symlink("Long Name B.txt", c.Path("src/blink").c_str()), 0);
  c.MkDir("dst");
  c.Write("dst/Long Name A.txt", "unrelated");  // holds the alias LONGNA~1.TXT there
  c.Write("dst/Long Name B.txt", "old B");
  Dos dos(c.DriveMap());
  WalkDir src, dst;
  ASSERT_EQ(dos.WalkOpen("C:\\SRC", src), DosOk);
  ASSERT_EQ(dos.WalkOpen("C:\\DST", dst), DosOk);
  std::vector<WalkEntry> entries;
  ASSERT_EQ(dos.WalkList(src, true, entries), DosOk);
  for (const WalkEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    // A link to a file has to be caught here, or it would reach the last branch and be handled as
    // a file.
    if (e.IsLink) {
      ASSERT_EQ(dos.WalkCopyLink(src, e, dst), DosOk);
    } else if (e.IsDir()) {
      WalkDir made;
      ASSERT_EQ(dos.WalkMkDir(dst, e, made), DosOk);
      // Making the directory a second time fails, so a copy cannot silently merge into one that
      // exists.
      EXPECT_EQ(dos.WalkMkDir(dst, e, made), ErrAccessDenied);
    } else {
      WalkEntry old;
      // In the source LONGNA~1.TXT is file B, in the target it is file A. A lookup by alias would
      // pick the unrelated file, whose 9 bytes would fail the size check below.
      DosError found = dos.WalkFindLike(dst, e, old);
      ASSERT_EQ(found, DosOk) << "the target is the file of the same host name";
      EXPECT_EQ(old.Size, 5);
      int in = -1, out = -1;
      ASSERT_EQ(dos.WalkOpenFile(src, e, in), DosOk);
      // A name that is taken is refused unless Replace is given.
      EXPECT_EQ(dos.WalkCreateSide(dst, e, {}, out), ErrFileExists);
      ASSERT_EQ(dos.WalkCreateSide(dst, e, {.Replace = true}, out), DosOk);
      char buf[64];
      size_t n = 0, done = 0;
      ASSERT_EQ(dos.Read(in, buf, sizeof buf, n), DosOk);
      ASSERT_EQ(dos.Write(out, buf, n, done), DosOk);
      // The time is set through the handle, so this has to come before CommitSide, the last call
      // that uses it.
      ASSERT_EQ(dos.SetFileTime(out, e.Time), DosOk);
      ASSERT_EQ(dos.CommitSide(out, e.Attr), DosOk);
      ASSERT_EQ(dos.Close(in), DosOk);
    }
  }
  EXPECT_EQ(c.Read("dst/Long Name A.txt"), "unrelated");
  EXPECT_EQ(c.Read("dst/Long Name B.txt"), "new B");
  EXPECT_EQ(c.List("dst"),
            (std::set<std::string>{"Inner Dir", "Long Name A.txt", "Long Name B.txt", "blink"}));
  // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
  char target[64] = {};
  ASSERT_GT(readlink(c.Path("dst/blink").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "Long Name B.txt");

  // A move inside the drive renames through the held directories.
  WalkEntry inner;
  // Written in lower case to show that the lookup ignores case.
  ASSERT_EQ(dos.WalkFind(src, "innerd~1", inner), DosOk);
  // The loop made this directory without filling it, so a plain remove works, and the rename then
  // finds the name free.
  std::filesystem::remove(c.Path("dst/Inner Dir"));
  ASSERT_EQ(dos.WalkRename(src, inner, dst), DosOk);
  EXPECT_EQ(c.Read("dst/Inner Dir/file.txt"), "inner");
  EXPECT_EQ(dos.WalkFind(src, "INNERD~1", inner), ErrFileNotFound);

  // A file swapped for a link is not opened through it.
  WalkEntry b;
  ASSERT_EQ(dos.WalkFind(src, "LONGNA~1.TXT", b), DosOk);
  std::filesystem::remove(c.Path("src/Long Name B.txt"));
  ASSERT_EQ(symlink("/etc/passwd", c.Path("src/Long Name B.txt").c_str()), 0);
  int h = -1;
  EXPECT_EQ(dos.WalkOpenFile(src, b, h), ErrAccessDenied);
}

// A copy prepared on the walk's thread, made on another and finished on the walk's:
// the same files, names and time stamps as a copy made in place, and a source swapped
// meanwhile leaves nothing behind and no name held.
TEST(DosWalk, CopiesMadeOnAnotherThreadEndAsCopiesMadeInPlace) {
  TempTree c;
  c.MkDir("src");
  c.MkDir("dst");
  c.Write("src/Long Name A.txt", "new A, longer than the buffer");
  c.Write("src/Long Name B.txt", "B");
  c.Write("src/gone.txt", "g");
  c.Write("dst/Long Name A.txt", "old A");
  c.Write("dst/Long Name C.txt", "C");  // LONGNA~1.TXT there
  // DOS times count in steps of two seconds, so an even second comes back exactly.
  const uint32_t stamp = PackTime({1999, 12, 31, 23, 58, 0});
  Dos dos(c.DriveMap());
  ASSERT_EQ(dos.SetAttr("C:\\SRC\\LONGNA~2.TXT", AttrHidden | AttrArchive), DosOk);
  WalkDir src, dst;
  std::vector<WalkEntry> entries;
  ASSERT_EQ(dos.WalkOpen("C:\\SRC", src), DosOk);
  ASSERT_EQ(dos.WalkOpen("C:\\DST", dst), DosOk);
  ASSERT_EQ(dos.WalkList(src, true, entries), DosOk);
  std::vector<std::pair<std::string, HeldCopy>> copies;
  for (const WalkEntry& e : entries) {
    WalkEntry old;
    // True only for Long Name A.txt, the one source name that the target already holds.
    bool replace = dos.WalkFindLike(dst, e, old) == DosOk;
    HeldCopy copy;
    ASSERT_TRUE(dos.WalkPrepareCopy(
        src, e, dst, {.Replace = replace, .Attr = e.Attr, .Timed = true, .Time = stamp}, copy))
        << e.Host;
    // The copy is moved into the list and may move again as the vector grows, all before the
    // worker starts.
    copies.emplace_back(e.Host, std::move(copy));
  }
  // Another file under the listed name (the listed one lives on, so its inode is not
  // given to the new one): not the file that was listed.
  std::filesystem::rename(c.Path("src/gone.txt"), c.Path("src/kept.txt"));
  c.Write("src/gone.txt", "another");
  // Only Run happens on the worker. The calls on dos stay on the test's thread, and the join comes
  // before finishing, so no lock is needed.
  std::thread worker([&] {
    // The 29 bytes of the longer file take at least four rounds: three of 8 and one of 5.
    uint8_t buffer[8];  // several blocks for the longer file
    for (auto& [host, copy] : copies) copy.Run(buffer, sizeof buffer);
  });
  worker.join();
  std::map<std::string, DosError> ended;
  // Every copy is finished, the failed one too. The result of Run is not looked at, so this is
  // where its failure has to show.
  for (auto& [host, copy] : copies) ended[host] = dos.WalkFinishCopy(copy);
  EXPECT_EQ(ended, (std::map<std::string, DosError>{{"Long Name A.txt", DosOk},
                                                    {"Long Name B.txt", DosOk},
                                                    {"gone.txt", ErrAccessDenied}}));
  EXPECT_EQ(c.List("dst"),
            (std::set<std::string>{"Long Name A.txt", "Long Name B.txt", "Long Name C.txt"}));
  EXPECT_EQ(c.Read("dst/Long Name A.txt"), "new A, longer than the buffer");
  EXPECT_EQ(c.Read("dst/Long Name B.txt"), "B");

  // The copies answer to their DOS names with the source's attributes and the stamp; B
  // came in after C, so it takes the next alias there.
  auto search = [](Dos& d) {
    std::map<std::string, std::pair<int, uint32_t>> out;
    SearchRec rec;
    for (DosError e = d.FindFirst("C:\\DST\\*.*", AttrHidden, rec); e == DosOk; e = d.FindNext(rec))
      if (rec.Name != "." && rec.Name != "..") out[rec.Name] = {rec.Attr, rec.Time};
    return out;
  };
  auto seen = search(dos);
  // Has to come before the lookups below, since operator[] adds a missing name and would change
  // the size.
  EXPECT_EQ(seen.size(), 3u);
  // File A keeps ~1 although its contents were replaced. Of the three names only ~2 is left for C,
  // so B gets ~3, and its hidden bit tells the two copies apart.
  EXPECT_EQ(seen["LONGNA~1.TXT"], std::make_pair(int(AttrArchive), stamp));
  EXPECT_EQ(seen["LONGNA~3.TXT"], std::make_pair(int(AttrHidden | AttrArchive), stamp));
  WalkEntry none;
  EXPECT_EQ(dos.WalkFind(dst, "GONE.TXT", none), ErrFileNotFound) << "the name is free again";
}

TEST(DosWalk, PseudoFileSystemsAreMarkedSoScansStayOut) {
  // The part after the drive letter is the host directory, so the root of this C: is /proc.
  Dos proc("C:/proc");
  WalkDir root;
  if (proc.WalkOpen("C:\\", root) != DosOk) GTEST_SKIP() << "no /proc here";
  EXPECT_TRUE(root.PseudoFs);
  TempTree c;
  Dos dos(c.DriveMap());
  // The same WalkDir is used again, so opening must also clear a mark left by the directory it
  // held before.
  ASSERT_EQ(dos.WalkOpen("C:\\", root), DosOk);
  EXPECT_FALSE(root.PseudoFs);
}
