// Directory search: DOS wildcard patterns, attribute masks, the "." and ".." entries,
// volume labels, and how often a directory is read.
#include <gtest/gtest.h>

#include "platform/dos_fixture.hpp"
#include "platform/names.hpp"

using namespace pellmar::platform;
using dostest::FindAll;
using dostest::FindSet;
using dostest::TempTree;
using Names = std::set<std::string>;

TEST(DosFind, PatternsMatchTheDosWay) {
  struct Case {
    const char* pattern;
    Names expected;
  };
  const Case cases[] = {
      {"*.*", {"A.TXT", "ABC.TXT", "ABC.DOC", "NOEXT", "B.C"}},
      {"*", {"NOEXT"}},  // no extension in the pattern: only names without one
      {"*.", {"NOEXT"}},
      {"*.TXT", {"A.TXT", "ABC.TXT"}},
      {"?.*", {"A.TXT", "B.C"}},
      {"A?C.*", {"ABC.TXT", "ABC.DOC"}},
      {"a*x.txt", {"A.TXT", "ABC.TXT"}},  // "*" fills its part; what follows is ignored
      {"*.?", {"B.C", "NOEXT"}},
      {"ABC.TXT", {"ABC.TXT"}},
      {"abc.txt", {"ABC.TXT"}},
      {"NONE.*", {}},
  };
  TempTree t;
  for (const char* n : {"a.txt", "abc.txt", "ABC.doc", "noext", "b.c"}) t.Write(n);
  Dos dos(t.DriveMap());
  for (const Case& c : cases) {
    EXPECT_EQ(FindSet(dos, std::string("C:\\") + c.pattern), c.expected) << c.pattern;
  }
  EXPECT_TRUE(MatchDosPattern("????????.???", "ABCDEFGH.IJK"));
  EXPECT_FALSE(MatchDosPattern("???.*", "ABCD"));
}

TEST(DosFind, MasksHideWhatIsNotAskedFor) {
  TempTree t("/dev/shm");
  t.MkDir("sub/inner");
  t.Write("sub/plain.txt");
  t.Write("sub/.hidden");
  t.Write("sub/sys.bin");
  const char sys[] = "0x24";
  ASSERT_EQ(setxattr(t.Path("sub/sys.bin").c_str(), "user.DOSATTRIB", sys, sizeof sys, 0), 0);
  Dos dos(t.DriveMap() + "=WORK DISK");
  EXPECT_EQ(FindSet(dos, "C:\\SUB\\*.*", AttrReadOnly | AttrArchive), (Names{"PLAIN.TXT"}));
  EXPECT_EQ(FindSet(dos, "C:\\SUB\\*.*", AttrHidden), (Names{"PLAIN.TXT", "HIDDEN~1"}));
  EXPECT_EQ(FindSet(dos, "C:\\SUB\\*.*", AttrSystem), (Names{"PLAIN.TXT", "SYS.BIN"}));
  // "." and ".." come first in a directory that is not a root, with directories asked for.
  auto all = FindAll(dos, "C:\\SUB\\*.*", 0x37);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], ".");
  EXPECT_EQ(all[1], "..");
  EXPECT_EQ(Names(all.begin(), all.end()),
            (Names{".", "..", "INNER", "PLAIN.TXT", "HIDDEN~1", "SYS.BIN"}));
  // The root has neither, but it has the label when asked for.
  EXPECT_EQ(FindSet(dos, "C:\\*.*", 0x37), (Names{"SUB"}));
  EXPECT_EQ(FindAll(dos, "C:\\*.*", AttrVolume), (std::vector<std::string>{"WORK DIS.K"}));
  EXPECT_EQ(FindSet(dos, "C:\\*.*", AttrAnyFile), (Names{"WORK DIS.K", "SUB"}));
  EXPECT_EQ(FindSet(dos, "C:\\SUB\\*.*", AttrVolume), Names{});
  std::string label;
  EXPECT_EQ(dos.VolumeLabel('C', label), DosOk);
  EXPECT_EQ(label, "WORK DISK");
}

TEST(DosFind, RecordsCarrySizeTimeAndErrors) {
  TempTree t;
  t.Write("five.txt", "12345");
  int fd = open(t.Path("huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0);  // sparse: no real space needed
  close(fd);
  Dos dos(t.DriveMap());
  SearchRec rec;
  ASSERT_EQ(dos.FindFirst("C:\\FIVE.TXT", AttrAnyFile, rec), DosOk);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Attr, AttrArchive);
  EXPECT_GE(UnpackTime(rec.Time).Year, 2020);
  EXPECT_EQ(dos.FindNext(rec), ErrNoMoreFiles);
  EXPECT_EQ(dos.FindNext(rec), ErrNoMoreFiles);
  ASSERT_EQ(dos.FindFirst("C:\\HUGE.BIN", AttrAnyFile, rec), DosOk);
  EXPECT_EQ(rec.Size, INT32_MAX);
  EXPECT_EQ(dos.FindFirst("C:\\NONE.*", AttrAnyFile, rec), ErrNoMoreFiles);
  EXPECT_EQ(dos.FindFirst("C:\\NODIR\\*.*", AttrAnyFile, rec), ErrPathNotFound);
  EXPECT_EQ(dos.FindFirst("C:\\FIVE.TXT\\*.*", AttrAnyFile, rec), ErrPathNotFound);
}

TEST(DosFind, SearchGoesOnWhileItsDirectoryIsEmptied) {
  TempTree t;
  for (int i = 0; i < 50; ++i) t.Write("f" + std::to_string(i) + ".txt");
  Dos dos(t.DriveMap());
  SearchRec rec;
  int seen = 0;
  for (int e = dos.FindFirst("C:\\*.*", AttrAnyFile, rec); e == DosOk; e = dos.FindNext(rec)) {
    ASSERT_EQ(dos.Delete("C:\\" + rec.Name), DosOk) << rec.Name;
    ++seen;
  }
  EXPECT_EQ(seen, 50);
  EXPECT_TRUE(t.List().empty());

  // Files made while a search runs do not join it, so a copy into the directory it
  // walks cannot go on forever.
  t.Write("a.txt");
  int made = 0;
  for (int e = dos.FindFirst("C:\\*.*", AttrAnyFile, rec); e == DosOk; e = dos.FindNext(rec)) {
    int h;
    ASSERT_EQ(dos.CreateNew("C:\\COPY" + std::to_string(++made) + ".TXT", 0, h), DosOk);
    EXPECT_EQ(dos.Close(h), DosOk);
    ASSERT_LT(made, 10);
  }
  EXPECT_EQ(made, 1);
}

TEST(DosFind, DirectoriesAreReadOnlyWhenTheyChange) {
  TempTree t;
  t.MkDir("src");
  t.MkDir("dst");
  for (int i = 0; i < 300; ++i) t.Write("src/file" + std::to_string(i) + ".dat", "data");
  Dos dos(t.DriveMap());
  ASSERT_EQ(FindAll(dos, "C:\\SRC\\*.*", 0x27).size(), 300u);
  uint64_t before = dos.DirectoryReads();
  // A copy of every file, the way the copy engine does it: look, create, write, close.
  for (const std::string& name : FindAll(dos, "C:\\SRC\\*.*", 0x27)) {
    SearchRec rec;
    EXPECT_NE(dos.FindFirst("C:\\DST\\" + name, 0x27, rec), DosOk);
    int in, out;
    ASSERT_EQ(dos.Open("C:\\SRC\\" + name, OpenRead | ShareDenyWrite, in), DosOk);
    ASSERT_EQ(dos.Create("C:\\DST\\" + name, 0, out), DosOk);
    char buf[16];
    size_t n, w;
    ASSERT_EQ(dos.Read(in, buf, sizeof buf, n), DosOk);
    ASSERT_EQ(dos.Write(out, buf, n, w), DosOk);
    EXPECT_EQ(dos.Close(in), DosOk);
    EXPECT_EQ(dos.Close(out), DosOk);
    uint8_t attr;
    ASSERT_EQ(dos.GetAttr("C:\\SRC\\" + name, attr), DosOk);
    ASSERT_EQ(dos.SetAttr("C:\\DST\\" + name, attr), DosOk);
  }
  EXPECT_LE(dos.DirectoryReads() - before, 6u);
  EXPECT_EQ(t.List("dst").size(), 300u);
  EXPECT_EQ(t.List("dst").count("file7.dat"), 1u) << "names tunnel through to the copy";
  // A change by another program is seen, even when it sets the time stamps back.
  struct stat before_st;
  ASSERT_EQ(stat(t.Path("dst").c_str(), &before_st), 0);
  t.Write("dst/extra.txt");
  struct timespec old[2] = {before_st.st_atim, before_st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, t.Path("dst").c_str(), old, 0), 0);
  EXPECT_EQ(FindSet(dos, "C:\\DST\\EXTRA.TXT").size(), 1u);
}
