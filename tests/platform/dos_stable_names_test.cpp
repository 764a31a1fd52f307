// Names that never change under the user's feet: aliases stable for the whole run (also
// when the name maps are dropped), identity-checked changes, targets decided by host
// name, device names, and the identity test of a directory inside another.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <functional>
#include <map>

#include "platform/dos_fixture.hpp"
#include "platform/dos_sandbox.hpp"

using namespace pellmar::platform;
using dostest::FindAll;
using dostest::FindSet;
using dostest::TempTree;

namespace {

// Host name -> bytes of every file in a directory of the tree.
std::map<std::string, std::string> Contents(const TempTree& t, const std::string& dir = "") {
  std::map<std::string, std::string> m;
  for (const std::string& name : t.List(dir)) {
    std::string rel = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    if (lstat(t.Path(rel).c_str(), &st) == 0 && S_ISREG(st.st_mode)) m[name] = t.Read(rel);
  }
  return m;
}

// The search record of one DOS name, as a panel keeps it.
SearchRec Entry(Dos& dos, const std::string& path) {
  SearchRec rec;
  EXPECT_EQ(dos.FindFirst(path, AttrAnyFile, rec), DosOk) << path;
  return rec;
}

// Writes a file through the DOS layer.
DosError WriteDos(Dos& dos, const std::string& path, const std::string& bytes) {
  int h = -1;
  DosError e = DosError(dos.Create(path, 0, h));
  if (e != DosOk) return e;
  size_t done = 0;
  e = DosError(dos.Write(h, bytes.data(), bytes.size(), done));
  DosError c = DosError(dos.Close(h));
  return e != DosOk ? e : c;
}

}  // namespace

TEST(DosStableNames, AStaleAliasNeverNamesAnotherFileAfterTheMapsAreDropped) {
  // The sequence that once deleted the wrong file: b and c hold ~1 and ~2, another program
  // removes b, the cache is emptied (a Total over 1,101 directories), then F8 on ~1.
  TempTree t;
  t.Write("longname_b.txt", "b");
  t.Write("longname_c.txt", "c");
  for (int i = 0; i < 1101; ++i) t.MkDir("tree/d" + std::to_string(i));
  Dos dos(t.DriveMap());
  SearchRec b = Entry(dos, "C:\\LONGNA~1.TXT");
  EXPECT_EQ(b.Id.Host, "longname_b.txt");
  EXPECT_EQ(FindSet(dos, "C:\\LONGNA~*.TXT"),
            (std::set<std::string>{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  std::filesystem::remove(t.Path("longname_b.txt"));
  for (int i = 0; i < 1101; ++i) FindAll(dos, "C:\\TREE\\D" + std::to_string(i) + "\\*.*");

  EXPECT_EQ(dos.Delete("C:\\LONGNA~1.TXT"), ErrFileNotFound);
  EXPECT_EQ(dos.Delete("C:\\LONGNA~1.TXT", b.Id), ErrFileNotFound);
  EXPECT_EQ(Contents(t), (std::map<std::string, std::string>{{"longname_c.txt", "c"}}));
  EXPECT_EQ(FindSet(dos, "C:\\LONGNA~*.TXT"), (std::set<std::string>{"LONGNA~2.TXT"}));
}

TEST(DosStableNames, NewNamesTakeNumbersNeverHeldAndRenamedNamesKeepNone) {
  TempTree t;
  t.Write("longname_b.txt", "b");
  t.Write("longname_c.txt", "c");
  Dos dos(t.DriveMap());
  SearchRec c = Entry(dos, "C:\\LONGNA~2.TXT");
  // Behind the panel: c is renamed to a, which sorts first, and a new file appears.
  std::filesystem::rename(t.Path("longname_c.txt"), t.Path("longname_a.txt"));
  t.Write("longname_d.txt", "d");
  dos.DropNameMaps();
  std::map<std::string, std::string> now;
  for (const std::string& n : FindAll(dos, "C:\\*.*")) now[n] = dos.HostPathOf("C:\\" + n);
  EXPECT_EQ(now, (std::map<std::string, std::string>{{"LONGNA~1.TXT", t.Path("longname_b.txt")},
                                                     {"LONGNA~3.TXT", t.Path("longname_a.txt")},
                                                     {"LONGNA~4.TXT", t.Path("longname_d.txt")}}));
  EXPECT_EQ(dos.SetAttr("C:\\LONGNA~2.TXT", AttrReadOnly, c.Id), ErrFileNotFound);
  EXPECT_EQ(dos.Delete("C:\\LONGNA~2.TXT"), ErrFileNotFound);
  EXPECT_EQ(Contents(t),
            (std::map<std::string, std::string>{
                {"longname_a.txt", "c"}, {"longname_b.txt", "b"}, {"longname_d.txt", "d"}}));
}

TEST(DosStableNames, TheBooksStaySmallThroughManyRenames) {
  TempTree t;
  for (int i = 0; i < 50; ++i) t.Write("some long name " + std::to_string(i) + ".txt");
  Dos dos(t.DriveMap());
  std::set<std::string> seen;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 50; ++i) {
      std::string from = "some long name " + std::to_string(i) +
                         (round ? "-" + std::to_string(round - 1) : "") + ".txt";
      std::string to = "some long name " + std::to_string(i) + "-" + std::to_string(round) + ".txt";
      std::filesystem::rename(t.Path(from), t.Path(to));
    }
    if (round % 2) dos.DropNameMaps();
    for (const std::string& n : FindAll(dos, "C:\\*.*")) {
      EXPECT_TRUE(seen.insert(n).second) << n << " was handed out before";
    }
  }
  // The books hold the 50 present names and a few runs of held numbers, not every name.
  EXPECT_LE(dos.AliasBookSize(), 60u);
}

TEST(DosStableNames, ChangesGivenAnIdentityTouchOnlyThatFile) {
  // The entry's file is replaced by another of the same name (a new inode): every
  // changing call refuses with "file not found" and leaves both bytes and bits alone.
  struct Case {
    const char* what;
    std::function<DosError(Dos&, const FileId&)> call;
  };
  const Case cases[] = {
      {"delete", [](Dos& d, const FileId& id) { return d.Delete("C:\\LONGFI~1.TXT", id); }},
      {"remove", [](Dos& d, const FileId& id) { return d.Remove("C:\\LONGFI~1.TXT", id); }},
      {"rename",
       [](Dos& d, const FileId& id) { return d.Rename("C:\\LONGFI~1.TXT", "C:\\NEW.TXT", id); }},
      {"attributes",
       [](Dos& d, const FileId& id) { return d.SetAttr("C:\\LONGFI~1.TXT", AttrReadOnly, id); }},
      {"touch",
       [](Dos& d, const FileId& id) {
         return d.SetPathTime("C:\\LONGFI~1.TXT", PackTime({1990, 1, 1}), id);
       }},
      {"open for writing",
       [](Dos& d, const FileId& id) {
         int h = -1;
         DosError e = d.Open("C:\\LONGFI~1.TXT", OpenWrite, h, id);
         if (h >= 0) (void)d.Close(h);
         return e;
       }},
      {"overwrite",
       [](Dos& d, const FileId& id) {
         int h = -1;
         DosError e = d.Create("C:\\LONGFI~1.TXT", 0, h, id);
         if (h >= 0) (void)d.Close(h);
         return e;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree t;
    t.Write("LongFileName.txt", "old");
    Dos dos(t.DriveMap());
    SearchRec rec = Entry(dos, "C:\\LONGFI~1.TXT");
    // The old file is kept elsewhere, so the new one cannot reuse its inode.
    t.MkDir("attic");
    std::filesystem::rename(t.Path("LongFileName.txt"), t.Path("attic/kept.txt"));
    t.Write("LongFileName.txt", "new");
    struct stat before;
    ASSERT_EQ(stat(t.Path("LongFileName.txt").c_str(), &before), 0);
    EXPECT_EQ(c.call(dos, rec.Id), ErrFileNotFound);
    struct stat after;
    ASSERT_EQ(stat(t.Path("LongFileName.txt").c_str(), &after), 0);
    EXPECT_EQ(Contents(t), (std::map<std::string, std::string>{{"LongFileName.txt", "new"}}));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // With the identity of the file that is there now, the call goes through.
    FileId id;
    ASSERT_EQ(dos.Identify("C:\\LONGFI~1.TXT", id), DosOk);
    EXPECT_EQ(c.call(dos, id), DosOk);
  }
}

TEST(DosStableNames, AnIdentityFindsItsFileWhenTheNameNowShowsAnother) {
  // Data.txt is shown as DATA.TXT; another program adds DATA.TXT, which takes the plain
  // name once the maps are rebuilt. The entry still acts on Data.txt, and the directory
  // RmDir with a stale identity refuses.
  TempTree t;
  t.Write("Data.txt", "mine");
  t.MkDir("Some Dir");
  Dos dos(t.DriveMap());
  SearchRec mine = Entry(dos, "C:\\DATA.TXT");
  SearchRec dir = Entry(dos, "C:\\SOMEDI~1");
  t.Write("DATA.TXT", "theirs");
  std::filesystem::rename(t.Path("Some Dir"), t.Path("Kept Dir"));
  t.MkDir("Some Dir");
  dos.DropNameMaps();
  EXPECT_EQ(dos.HostPathOf("C:\\DATA.TXT"), t.Path("DATA.TXT"));
  EXPECT_EQ(dos.Delete("C:\\DATA.TXT", mine.Id), DosOk);
  EXPECT_EQ(Contents(t), (std::map<std::string, std::string>{{"DATA.TXT", "theirs"}}));
  EXPECT_EQ(dos.RmDir("C:\\SOMEDI~1", dir.Id), ErrPathNotFound);
  EXPECT_TRUE(t.Exists("Some Dir"));
  EXPECT_TRUE(t.Exists("Kept Dir"));
}

TEST(DosStableNames, TargetsAreDecidedByHostName) {
  // The source holds LongNameA (~1) and LongNameB (~2); the backup holds an old
  // LongNameB (~1 there) and an unrelated LongNameZ (~2).
  TempTree t;
  t.MkDir("src");
  t.MkDir("dst");
  t.Write("src/LongNameA.txt", "new A");
  t.Write("src/LongNameB.txt", "new B");
  t.Write("dst/LongNameB.txt", "old B");
  t.Write("dst/LongNameZ.txt", "unrelated");
  Dos dos(t.DriveMap());
  ASSERT_EQ(FindAll(dos, "C:\\DST\\*.*").size(), 4u);  // ".", "..", ~1 (B) and ~2 (Z)
  ASSERT_EQ(FindAll(dos, "C:\\SRC\\*.*").size(), 4u);  // the source is read last

  // ~1 is LongNameA: absent in the backup, though ~1 there is LongNameB.
  SearchRec rec;
  EXPECT_EQ(dos.FindTarget("C:\\DST\\LONGNA~1.TXT", AttrAnyFile & ~AttrDirectory, rec),
            ErrFileNotFound);
  EXPECT_EQ(rec.Id.Host, "LongNameA.txt");
  uint8_t attr = 0;
  EXPECT_EQ(dos.GetTargetAttr("C:\\DST\\LONGNA~1.TXT", attr), ErrFileNotFound);
  EXPECT_EQ(WriteDos(dos, "C:\\DST\\LONGNA~1.TXT", "new A"), DosOk);
  // Later calls on the same path reach the new file, not the old ~1.
  EXPECT_EQ(dos.SetAttr("C:\\DST\\LONGNA~1.TXT", AttrHidden | AttrArchive), DosOk);
  EXPECT_EQ(dos.GetAttr("C:\\DST\\LONGNA~1.TXT", attr), DosOk);
  EXPECT_EQ(attr & AttrHidden, AttrHidden);

  // ~2 is LongNameB: it exists in the backup under ~1, and that is the file overwritten.
  ASSERT_EQ(dos.FindTarget("C:\\DST\\LONGNA~2.TXT", AttrAnyFile & ~AttrDirectory, rec), DosOk);
  EXPECT_EQ(rec.Id.Host, "LongNameB.txt");
  EXPECT_EQ(rec.Name, "LONGNA~1.TXT");
  EXPECT_EQ(WriteDos(dos, "C:\\DST\\LONGNA~2.TXT", "new B"), DosOk);

  std::map<std::string, std::string> want{
      {"LongNameA.txt", "new A"}, {"LongNameB.txt", "new B"}, {"LongNameZ.txt", "unrelated"}};
  EXPECT_EQ(Contents(t, "dst"), want);
  EXPECT_EQ(Contents(t, "src"), (std::map<std::string, std::string>{{"LongNameA.txt", "new A"},
                                                                    {"LongNameB.txt", "new B"}}));
  // The backup's own names did not move: LongNameB is ~1, LongNameZ ~2, LongNameA new.
  std::map<std::string, std::string> names;
  for (const std::string& n : FindAll(dos, "C:\\DST\\*.TXT"))
    names[dos.HostPathOf("C:\\DST\\" + n)] = n;
  EXPECT_EQ(names[t.Path("dst/LongNameB.txt")], "LONGNA~1.TXT");
  EXPECT_EQ(names[t.Path("dst/LongNameZ.txt")], "LONGNA~2.TXT");
  EXPECT_EQ(names[t.Path("dst/LongNameA.txt")], "LONGNA~3.TXT");
}

TEST(DosStableNames, MovesAndDeletesOfTargetsNeverTouchTheNameHolder) {
  TempTree t;
  t.MkDir("src");
  t.MkDir("dst");
  t.MkDir("src/Long Directory");
  t.Write("src/LongName1.txt", "one");
  t.Write("dst/LongName2.txt", "two");  // ~1 in dst
  t.MkDir("dst/Long Dirs Other");       // LONGDI~1 in dst
  Dos dos(t.DriveMap());
  FindAll(dos, "C:\\DST\\*.*");
  FindAll(dos, "C:\\SRC\\*.*");
  // Ymove: the target test, the delete of an existing target and the rename.
  SearchRec rec;
  EXPECT_EQ(dos.FindTarget("C:\\DST\\LONGNA~1.TXT", AttrAnyFile, rec), ErrFileNotFound);
  EXPECT_EQ(dos.Delete("C:\\DST\\LONGNA~1.TXT"), ErrFileNotFound);
  EXPECT_EQ(dos.Rename("C:\\SRC\\LONGNA~1.TXT", "C:\\DST\\LONGNA~1.TXT"), DosOk);
  // Xcopy of a directory: the target directory is made beside the other one.
  EXPECT_EQ(dos.FindTarget("C:\\DST\\LONGDI~1", AttrAnyFile, rec), ErrFileNotFound);
  EXPECT_EQ(dos.MkDir("C:\\DST\\LONGDI~1"), DosOk);
  EXPECT_EQ(WriteDos(dos, "C:\\DST\\LONGDI~1\\INNER.TXT", "inner"), DosOk);
  EXPECT_EQ(Contents(t, "dst"), (std::map<std::string, std::string>{{"LongName1.txt", "one"},
                                                                    {"LongName2.txt", "two"}}));
  EXPECT_EQ(Contents(t, "dst/Long Directory"),
            (std::map<std::string, std::string>{{"inner.txt", "inner"}}));
  EXPECT_TRUE(Contents(t, "dst/Long Dirs Other").empty());
  // A search of the directory hands its names out afresh: ~1 is LongName2 again.
  FindAll(dos, "C:\\DST\\*.*");
  EXPECT_EQ(dos.HostPathOf("C:\\DST\\LONGNA~1.TXT"), t.Path("dst/LongName2.txt"));
}

TEST(DosStableNames, ANameReadInItsOwnDirectoryKeepsItsMeaningThere) {
  // The other panel's directory was read last, but a file opened here and written back
  // (an editor's save) is the file of this directory.
  TempTree t;
  t.MkDir("a");
  t.MkDir("b");
  t.Write("a/LongNameX.txt", "x");
  t.Write("b/LongNameY.txt", "y");
  Dos dos(t.DriveMap());
  FindAll(dos, "C:\\A\\*.*");
  FindAll(dos, "C:\\B\\*.*");
  int h = -1;
  ASSERT_EQ(dos.Open("C:\\A\\LONGNA~1.TXT", OpenRead, h), DosOk);
  ASSERT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(WriteDos(dos, "C:\\A\\LONGNA~1.TXT", "x2"), DosOk);
  EXPECT_EQ(Contents(t, "a"), (std::map<std::string, std::string>{{"LongNameX.txt", "x2"}}));
}

TEST(DosStableNames, DeviceNamesCannotBeMadeAndExistingOnesGetAliases) {
  TempTree t;
  t.Write("lpt9", "l");
  t.Write("com3.txt", "c");
  t.Write("clock$", "k");
  t.Write("plain.txt", "p");
  Dos dos(t.DriveMap());
  EXPECT_EQ(FindSet(dos, "C:\\*.*"),
            (std::set<std::string>{"LPT9~1", "COM3~1.TXT", "CLOCK$~1", "PLAIN.TXT"}));
  for (const char* name :
       {"CON", "nul", "AUX.TXT", "PRN.DAT", "COM1", "COM9.X", "LPT4", "CLOCK$"}) {
    SCOPED_TRACE(name);
    std::string path = std::string("C:\\") + name;
    EXPECT_EQ(dos.MkDir(path), ErrAccessDenied);
    EXPECT_EQ(dos.Rename("C:\\PLAIN.TXT", path), ErrAccessDenied);
    int h = -1;
    EXPECT_EQ(dos.CreateNew(path, 0, h), ErrAccessDenied);
  }
  EXPECT_EQ(Contents(t),
            (std::map<std::string, std::string>{
                {"clock$", "k"}, {"com3.txt", "c"}, {"lpt9", "l"}, {"plain.txt", "p"}}));
  EXPECT_EQ(t.List().size(), 4u);
}

TEST(DosStableNames, DirectoriesInsideOthersAreFoundByIdentity) {
  TempTree t;
  t.MkDir("src/sub/deep");
  t.MkDir("other");
  ASSERT_EQ(symlink(t.Path("src/sub").c_str(), t.Path("link").c_str()), 0);
  Dos dos(t.DriveMap() + ";D:" + t.Path("src/sub"));
  struct Case {
    const char* dir;
    const char* top;
    bool within;
  };
  const Case cases[] = {
      {"C:\\SRC", "C:\\SRC", true},    {"C:\\SRC\\SUB\\DEEP", "C:\\SRC", true},
      {"C:\\LINK", "C:\\SRC", true},   {"C:\\LINK\\DEEP", "C:\\SRC\\SUB", true},
      {"D:\\", "C:\\SRC", true},       {"D:\\DEEP", "C:\\SRC", true},
      {"C:\\OTHER", "C:\\SRC", false}, {"C:\\SRC", "C:\\SRC\\SUB", false},
      {"C:\\SRC", "D:\\", false},
  };
  for (const Case& c : cases) {
    bool within = !c.within;
    EXPECT_EQ(dos.DirWithin(c.dir, c.top, within), DosOk) << c.dir;
    EXPECT_EQ(within, c.within) << c.dir << " in " << c.top;
  }
  bool within;
  EXPECT_EQ(dos.DirWithin("C:\\NOPE", "C:\\SRC", within), ErrPathNotFound);
  // A directory never moves into itself by a route through a link.
  EXPECT_EQ(dos.Rename("C:\\SRC", "C:\\LINK\\SRC"), ErrAccessDenied);
  EXPECT_TRUE(t.Exists("src/sub/deep"));
}

TEST(DosStableNames, ABindMountDoesNotHideThatATargetLiesInside) {
  TempTree t;
  t.MkDir("src/sub");
  t.MkDir("mnt");
  std::string out = dostest::InChild(
      [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
          return std::string("cannot make a mount namespace: ") + strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("cannot make mounts private: ") + strerror(errno);
        if (mount(t.Path("src/sub").c_str(), t.Path("mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
          return std::string("cannot bind mount: ") + strerror(errno);
        return {};
      },
      [&]() -> std::string {
        Dos dos(t.DriveMap());
        bool within = false;
        if (dos.DirWithin("C:\\MNT", "C:\\SRC", within) != DosOk) return "no answer";
        return within ? "inside" : "outside";
      });
  if (out.rfind("skip:", 0) == 0) GTEST_SKIP() << out;
  EXPECT_EQ(out, "inside");
}

TEST(DosStableNames, AFileWrittenToTheSideReplacesTheFileOfItsHostName) {
  TempTree t;
  t.MkDir("src");
  t.MkDir("dst");
  t.Write("src/LongNameB.txt", "new B");
  t.Write("dst/LongNameA.txt", "A");      // ~1 in dst
  t.Write("dst/LongNameB.txt", "old B");  // ~2 in dst
  Dos dos(t.DriveMap());
  FindAll(dos, "C:\\DST\\*.*");
  FindAll(dos, "C:\\SRC\\*.*");
  int h = -1;
  SideOptions options;
  options.Replace = true;
  ASSERT_EQ(dos.CreateSide("C:\\DST\\LONGNA~1.TXT", options, h), DosOk);
  size_t done = 0;
  ASSERT_EQ(dos.Write(h, "new B", 5, done), DosOk);
  ASSERT_EQ(dos.CommitSide(h, AttrArchive), DosOk);
  EXPECT_EQ(Contents(t, "dst"), (std::map<std::string, std::string>{{"LongNameA.txt", "A"},
                                                                    {"LongNameB.txt", "new B"}}));
}

// A file written again in place (the editor's save, a copy over it) is the same host
// name: it keeps the alias the panels show, whether its map was read or made by the layer.
TEST(DosStableNames, AFileReplacedThroughTheSideKeepsItsAlias) {
  TempTree t;
  t.Write("a b.txt", "old");
  t.Write("Long Name.txt", "old");
  Dos dos(t.DriveMap());
  EXPECT_EQ(FindSet(dos, "C:\\*.*"), (std::set<std::string>{"AB~1.TXT", "LONGNA~1.TXT"}));
  for (int round = 0; round < 2; ++round) {
    for (const char* path : {"C:\\AB~1.TXT", "C:\\LONGNA~1.TXT"}) {
      int h = -1;
      SideOptions options;
      options.Replace = true;
      ASSERT_EQ(dos.CreateSide(path, options, h), DosOk) << path;
      size_t done = 0;
      ASSERT_EQ(dos.Write(h, "new", 3, done), DosOk);
      ASSERT_EQ(dos.CommitSide(h, AttrArchive), DosOk);
    }
    EXPECT_EQ(FindSet(dos, "C:\\*.*"), (std::set<std::string>{"AB~1.TXT", "LONGNA~1.TXT"}))
        << "round " << round;
  }
  EXPECT_EQ(Contents(t),
            (std::map<std::string, std::string>{{"Long Name.txt", "new"}, {"a b.txt", "new"}}));
}
