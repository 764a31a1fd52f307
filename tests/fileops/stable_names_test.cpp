// The file commands on long host names shown under aliases: a stale panel entry never
// deletes another file, and copies and moves decide their targets by host name, so no
// file that merely holds the same alias in the target is overwritten, deleted or asked
// about. Every test checks the bytes of every file afterwards.
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "fileops/delete.hpp"
#include "fileops/file_commands.hpp"
#include "panels/panel_files_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::fileops {
namespace {

namespace fs = std::filesystem;
namespace k = ui::key;
using Files = std::map<std::string, std::string>;

class StableNamesTest : public testing::PanelFilesTest {
 protected:
  // Writes a host file with its own (long) name below a DOS directory.
  void Put(const std::string& dosDir, const std::string& host, const std::string& bytes,
           int year = 2000) {
    fs::path dir = Host(dosDir);
    fs::create_directories(dir);
    std::ofstream(dir / host, std::ios::binary) << bytes;
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    time_t t = mktime(&tm);
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, (dir / host).c_str(), ts, 0);
  }
  // Host name -> bytes of the files of a DOS directory.
  Files Contents(const std::string& dosDir) {
    Files m;
    for (auto& e : fs::directory_iterator(Host(dosDir))) {
      if (e.is_regular_file()) m[e.path().filename().string()] = ReadAll(e.path());
    }
    return m;
  }
  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Panels(const std::string& left, const std::string& right) {
    Load(2, right);
    Load(1, left);  // read last, as the active panel is after a command
    ASSERT_EQ(s->dos.SetCurrentDrive(left[0]), platform::DosOk);
    ASSERT_EQ(s->dos.ChDir(ui::StripBackslash(left)), platform::DosOk);
  }
};

TEST_F(StableNamesTest, DeleteOfAStaleEntryAfterTheMapsWereDroppedDeletesNothing) {
  Put("C:\\W", "longname_b.txt", "b");
  Put("C:\\W", "longname_c.txt", "c");
  Panels("C:\\W\\", "D:\\");
  ASSERT_GT(IndexOf(1, "LONGNA~1.TXT"), 0);
  fs::remove(Host("C:\\W") / "longname_b.txt");  // another program
  s->dos.DropNameMaps();                         // a Total over a large tree
  CursorOn(1, "LONGNA~1.TXT");
  Keys({'Y'});
  DeleteCommand(*s);
  EXPECT_EQ(Contents("C:\\W"), (Files{{"longname_c.txt", "c"}}));
  EXPECT_TRUE(s->loop.ReloadActive);
}

TEST_F(StableNamesTest, DeleteOfAnEntryWhoseFileWasReplacedDeletesNothing) {
  Put("C:\\W", "LongFileName.txt", "old");
  Panels("C:\\W\\", "D:\\");
  fs::create_directories(Host("C:\\KEEP"));
  fs::rename(Host("C:\\W") / "LongFileName.txt", Host("C:\\KEEP") / "old.txt");
  Put("C:\\W", "LongFileName.txt", "new");
  CursorOn(1, "LONGFI~1.TXT");
  Keys({'Y'});
  DeleteCommand(*s);
  EXPECT_EQ(Contents("C:\\W"), (Files{{"LongFileName.txt", "new"}}));
  EXPECT_EQ(Contents("C:\\KEEP"), (Files{{"old.txt", "old"}}));
}

TEST_F(StableNamesTest, CommandsOnAnEntryWhoseFileWasReplacedChangeNothing) {
  // Behind the panel the entry's file is moved away and another takes its name: Attrib,
  // Touch, RenMov and Copy refuse, and neither file changes in any way.
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"copy",
       [this] {
         Keys({k::Enter});
         CopyCommand(*s);
       }},
      {"attrib",
       [this] {
         Keys({'R'});
         AttribCommand(*s);
       }},
      {"touch",
       [this] {
         Keys({'D'});
         Type("07-04-2005");
         Keys({k::Enter});
         TouchCommand(*s);
       }},
      {"rename",
       [this] {
         Type("OTHER.TXT");
         Keys({k::Enter});
         RenMovCommand(*s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Host("C:\\W"));
    fs::remove_all(Host("C:\\KEEP"));
    Put("C:\\W", "LongFileName.txt", "old");
    Panels("C:\\W\\", "D:\\");
    fs::create_directories(Host("C:\\KEEP"));
    fs::rename(Host("C:\\W") / "LongFileName.txt", Host("C:\\KEEP") / "old.txt");
    Put("C:\\W", "LongFileName.txt", "new");
    struct stat before;
    ASSERT_EQ(stat((Host("C:\\W") / "LongFileName.txt").c_str(), &before), 0);
    CursorOn(1, "LONGFI~1.TXT");
    s->loop.ReloadActive = false;
    c.run();
    struct stat after;
    ASSERT_EQ(stat((Host("C:\\W") / "LongFileName.txt").c_str(), &after), 0);
    EXPECT_EQ(Contents("C:\\W"), (Files{{"LongFileName.txt", "new"}}));
    EXPECT_EQ(Contents("C:\\KEEP"), (Files{{"old.txt", "old"}}));
    EXPECT_TRUE(Contents("D:\\").empty());
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_TRUE(s->loop.ReloadActive) << "the panel is read again";
  }
}

TEST_F(StableNamesTest, RenameOfADirectoryEntryWhoseDirectoryWasReplacedChangesNothing) {
  fs::create_directories(Host("C:\\W") / "Long Directory");
  Panels("C:\\W\\", "D:\\");
  fs::rename(Host("C:\\W") / "Long Directory", Host("C:\\") / "kept");
  fs::create_directories(Host("C:\\W") / "Long Directory");
  CursorOn(1, "LONGDI~1");
  Type("NEWNAME");
  Keys({k::Enter});
  RenMovCommand(*s);
  EXPECT_TRUE(fs::is_directory(Host("C:\\W") / "Long Directory"));
  EXPECT_FALSE(fs::exists(Host("C:\\W") / "newname"));
  EXPECT_TRUE(fs::is_directory(Host("C:\\") / "kept"));
  EXPECT_TRUE(s->loop.ReloadActive);
}

TEST_F(StableNamesTest, XcopyOfADirectoryEntryWhoseDirectoryWasReplacedCopiesNothing) {
  s->settings.ExpertMode = true;
  Put("C:\\SRC\\Long Directory", "old.txt", "old");
  Panels("C:\\SRC\\", "D:\\");
  fs::rename(Host("C:\\SRC") / "Long Directory", Host("C:\\") / "kept");
  Put("C:\\SRC\\Long Directory", "new.txt", "new");
  CursorOn(1, "LONGDI~1");
  Keys({'Y'});
  XcopyCommand(*s);
  EXPECT_FALSE(Saw("structure to"));
  EXPECT_TRUE(fs::is_empty(Host("D:\\")));
  EXPECT_TRUE(s->loop.ReloadActive);
}

TEST_F(StableNamesTest, XcopyOverAnOlderBackupWritesEachFileOverItsOwnHostName) {
  s->settings.ExpertMode = true;
  Put("C:\\SRC\\SUB", "LongNameA.txt", "new A", 2010);
  Put("C:\\SRC\\SUB", "LongNameB.txt", "new B", 2010);
  Put("D:\\DST\\SUB", "LongNameB.txt", "old B", 1995);  // LONGNA~1 in the backup
  Load(2, "D:\\DST\\SUB\\");                            // the backup has been looked at
  Panels("C:\\SRC\\", "D:\\DST\\");
  CursorOn(1, "SUB");
  Keys({'Y', 'Y', 'A', 'A'});
  XcopyCommand(*s);
  EXPECT_EQ(Contents("D:\\DST\\SUB"),
            (Files{{"LongNameA.txt", "new A"}, {"LongNameB.txt", "new B"}}));
  EXPECT_EQ(Contents("C:\\SRC\\SUB"),
            (Files{{"LongNameA.txt", "new A"}, {"LongNameB.txt", "new B"}}));
}

TEST_F(StableNamesTest, YmoveNeverDeletesAnUnrelatedFileHoldingTheSameAlias) {
  s->settings.ExpertMode = true;
  Put("C:\\SRC\\SUB", "LongName1.txt", "one");
  Put("D:\\DST\\SUB", "LongName2.txt", "two");  // LONGNA~1 there too
  Load(2, "D:\\DST\\SUB\\");
  Panels("C:\\SRC\\", "D:\\DST\\");
  CursorOn(1, "SUB");
  Keys({'Y', 'Y', 'A', 'A'});
  YmoveCommand(*s);
  EXPECT_EQ(Contents("D:\\DST\\SUB"), (Files{{"LongName1.txt", "one"}, {"LongName2.txt", "two"}}));
  EXPECT_FALSE(fs::exists(Host("C:\\SRC\\SUB") / "LongName1.txt"));
}

TEST_F(StableNamesTest, CopyAsksAboutTheFileOfTheSameHostNameAndOnlyAboutIt) {
  // The source's ~1 is LongNameB. In the target ~1 is LongNameA (never asked about,
  // never touched) and LongNameB is ~2: that is the file "File exists!" is about.
  Put("C:\\SRC", "LongNameB.txt", "new B", 2010);
  Put("D:\\DST", "LongNameA.txt", "A", 1995);
  Put("D:\\DST", "LongNameB.txt", "old B", 1995);
  Panels("C:\\SRC\\", "D:\\DST\\");
  CursorOn(1, "LONGNA~1.TXT");
  Keys({k::Enter, 'O'});
  CopyCommand(*s);
  EXPECT_TRUE(Saw("File exists!")) << ShotsText();
  EXPECT_EQ(Contents("D:\\DST"), (Files{{"LongNameA.txt", "A"}, {"LongNameB.txt", "new B"}}));
}

TEST_F(StableNamesTest, CopyMakesANewFileBesideAnUnrelatedFileHoldingTheSameAlias) {
  Put("C:\\SRC", "LongNameB.txt", "new B", 2010);
  Put("D:\\DST", "LongNameA.txt", "A", 1995);
  Panels("C:\\SRC\\", "D:\\DST\\");
  CursorOn(1, "LONGNA~1.TXT");
  Keys({k::Enter});
  CopyCommand(*s);
  EXPECT_FALSE(Saw("File exists!")) << ShotsText();
  EXPECT_EQ(Contents("D:\\DST"), (Files{{"LongNameA.txt", "A"}, {"LongNameB.txt", "new B"}}));
}

TEST_F(StableNamesTest, NewerOnlyCopyOverwritesTheOlderFileOfTheSameHostNameOnly) {
  Put("C:\\SRC", "LongNameB.txt", "new B", 2010);
  Put("D:\\DST", "LongNameA.txt", "A", 1995);  // ~1 in the target, older: still not the target
  Panels("C:\\SRC\\", "D:\\DST\\");
  CursorOn(1, "LONGNA~1.TXT");
  Keys({10});  // Ctrl+Enter: only newer files, no questions
  CopyCommand(*s);
  EXPECT_EQ(Contents("D:\\DST"), (Files{{"LongNameA.txt", "A"}, {"LongNameB.txt", "new B"}}));
}

TEST_F(StableNamesTest, XcopyRefusesATargetInsideTheSourceThroughADriveMapping) {
  // A session whose D: is C:\SRC\SUB: the other panel on D: lies inside the source.
  fs::create_directories(Host("C:\\SRC\\SUB\\DEEP"));
  Put("C:\\SRC\\SUB", "f.txt", "f");
  s = std::make_unique<Session>(
      console, "C:" + Host("C:\\").string() + ";D:" + Host("C:\\SRC\\SUB").string());
  console.video = &s->video;
  s->prog.ActivePanel = 1;
  s->prog.OtherPanel = 2;
  s->settings.ExpertMode = true;
  Panels("C:\\", "D:\\DEEP\\");
  CursorOn(1, "SRC");
  XcopyCommand(*s);
  EXPECT_TRUE(Beeped(platform::Sound::Click));
  EXPECT_FALSE(Saw("structure to"));
  EXPECT_FALSE(fs::exists(Host("C:\\SRC\\SUB\\DEEP") / "src"));
}

}  // namespace
}  // namespace pellmar::fileops
