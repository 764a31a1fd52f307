// Panels that another program has changed behind: every command that changes or removes
// a file named from a panel entry touches only the file the entry was read from, or
// nothing (with its error, and the panel read again). Structure copies refuse a target
// inside their source whatever route leads there. Every test checks the bytes of every
// file afterwards.
#include <fcntl.h>
#include <sys/stat.h>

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

class StaleEntriesTest : public testing::PanelFilesTest {
 protected:
  void Put(const std::string& dosDir, const std::string& host, const std::string& bytes) {
    fs::path dir = Host(dosDir);
    fs::create_directories(dir);
    std::ofstream(dir / host, std::ios::binary) << bytes;
  }
  // Host name -> bytes of the files of a DOS directory (directories as "<dir>").
  Files Contents(const std::string& dosDir) {
    Files m;
    for (auto& e : fs::directory_iterator(Host(dosDir))) {
      std::string name = e.path().filename().string();
      if (e.is_symlink()) {
        m[name] = "<link>";
      } else if (e.is_directory()) {
        m[name] = "<dir>";
      } else {
        std::ifstream in(e.path(), std::ios::binary);
        m[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return m;
  }
  void Panels(const std::string& left, const std::string& right) {
    Load(2, right);
    Load(1, left);
    (void)s->dos.SetCurrentDrive(left[0]);
    (void)s->dos.ChDir(ui::StripBackslash(left));
  }
  void Answer(const std::string& text) {
    Type(text);
    Keys({k::Enter});
  }
};

// The sequence of the report: a stale alias after a Total over more directories than
// the name maps keep.
TEST_F(StaleEntriesTest, DeleteOfAStaleAliasAfterATotalOverALargeTreeDeletesNothing) {
  Put("C:\\W", "longname_b.txt", "b");
  Put("C:\\W", "longname_c.txt", "c");
  for (int i = 0; i < 1101; ++i)
    fs::create_directories(Host("C:\\W") / "TREE" / ("D" + std::to_string(i)));
  Panels("C:\\W\\", "D:\\");
  ASSERT_GT(IndexOf(1, "LONGNA~1.TXT"), 0);
  fs::remove(Host("C:\\W") / "longname_b.txt");  // another program
  CursorOn(1, "TREE");
  TotalCommand(*s);
  CursorOn(1, "LONGNA~1.TXT");
  Keys({'Y', k::Enter});  // "Delete file?", then whatever is told
  DeleteCommand(*s);
  EXPECT_TRUE(Saw("Unable to remove item")) << ShotsText();
  Files left = Contents("C:\\W");
  left.erase("TREE");
  EXPECT_EQ(left, (Files{{"longname_c.txt", "c"}}));
  EXPECT_TRUE(s->loop.ReloadActive);
}

// Rename, move, attributes and time stamps of an entry whose file another program has
// renamed away (and put a new file of the same name in its place, or not).
TEST_F(StaleEntriesTest, ChangesOfAnEntryWhoseFileWasRenamedOrReplacedTouchNothing) {
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"rename",
       [this] {
         Answer("NEW.TXT");
         Keys({k::Enter});  // the error box
         RenMovCommand(*s);
       },
       "Unable to rename item"},
      {"move into a directory",
       [this] {
         Answer("TO");
         Keys({k::Enter});  // the error box
         RenMovCommand(*s);
       },
       "Unable to move item"},
      {"tagged move into a directory",
       [this] {
         Tag(1, "LONGFI~1.TXT");
         Tag(1, "OTHER.TXT");
         Answer("TO");
         Keys({k::Enter});  // the error box
         RenMovCommand(*s);
       },
       "Unable to move item"},
      {"tagged copy into a directory",
       [this] {
         Tag(1, "LONGFI~1.TXT");
         Answer("TO");
         Keys({k::Enter});  // the error box
         CopyCommand(*s);
       },
       "Unable to copy file"},
      {"move to another drive",
       [this] {
         Answer("D:\\");
         Keys({k::Enter});  // the error box
         RenMovCommand(*s);
       },
       "Unable to move item"},
      {"attributes",
       [this] {
         Keys({'R'});
         Keys({k::Enter});  // the error box
         AttribCommand(*s);
       },
       "Unable to attribute item"},
      {"time stamp",
       [this] {
         Keys({'D'});
         Answer("01-02-2003");
         Keys({k::Enter});  // the error box
         TouchCommand(*s);
       },
       "Unable to change file"},
  };
  int round = 0;
  for (bool replaced : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (replaced ? ", replaced" : ", renamed away"));
      // A directory of its own each time: aliases once handed out stay taken for the run.
      const std::string w = "C:\\W" + std::to_string(round++);
      fs::remove_all(Host("D:\\"));
      fs::create_directories(Host("D:\\"));
      Put(w, "LongFileName.txt", "mine");
      Put(w, "other.txt", "other");
      fs::create_directories(Host(w + "\\TO"));
      Panels(w + "\\", "D:\\");
      fs::rename(Host(w) / "LongFileName.txt", Host(w) / "moved.txt");
      if (replaced) Put(w, "LongFileName.txt", "new");
      s->loop.ReloadActive = false;
      console.shots.clear();
      CursorOn(1, "LONGFI~1.TXT");
      c.run();
      EXPECT_TRUE(Saw(c.error)) << ShotsText();
      Files want = {{"moved.txt", "mine"}, {"other.txt", "other"}, {"TO", "<dir>"}};
      if (replaced) want["LongFileName.txt"] = "new";
      // The tagged move goes on with the entries that are still there.
      Files into;
      if (std::string(c.what) == "tagged move into a directory") {
        want.erase("other.txt");
        into["other.txt"] = "other";
      }
      EXPECT_EQ(Contents(w), want);
      EXPECT_EQ(Contents(w + "\\TO"), into);
      EXPECT_TRUE(fs::is_empty(Host("D:\\")));
      EXPECT_EQ(AttrOf(w + "\\MOVED.TXT") & platform::AttrReadOnly, 0);
      EXPECT_TRUE(s->loop.ReloadActive);
    }
  }
}

// A new file behind a panel takes no alias the panel still shows: the stale entry names
// nothing, and the new file is not touched.
TEST_F(StaleEntriesTest, ANewFileBehindThePanelIsNeverTakenForAStaleEntry) {
  Put("C:\\W", "longname_b.txt", "b");
  Panels("C:\\W\\", "D:\\");
  fs::remove(Host("C:\\W") / "longname_b.txt");
  Put("C:\\W", "longname_a.txt", "a");  // sorts first: by host order it would be ~1
  s->dos.DropNameMaps();
  CursorOn(1, "LONGNA~1.TXT");
  Keys({'Y', k::Enter});
  DeleteCommand(*s);
  EXPECT_EQ(Contents("C:\\W"), (Files{{"longname_a.txt", "a"}}));
  CursorOn(1, "LONGNA~1.TXT");
  Answer("NEW.TXT");
  Keys({k::Enter});
  RenMovCommand(*s);
  EXPECT_EQ(Contents("C:\\W"), (Files{{"longname_a.txt", "a"}}));
}

// Xcopy and Ymove with the other panel in a link that leads into the source: refused
// before any question, nothing copied into the source.
TEST_F(StaleEntriesTest, StructureCommandsRefuseATargetInsideTheSourceThroughALink) {
  s->settings.ExpertMode = true;
  Put("C:\\SRC\\SUB", "f.txt", "f");
  fs::create_directory_symlink(Host("C:\\SRC\\SUB"), Host("C:\\") / "LINK");
  for (bool xcopy : {true, false}) {
    SCOPED_TRACE(xcopy ? "Xcopy" : "Ymove");
    console.shots.clear();
    Panels("C:\\", "C:\\LINK\\");
    CursorOn(1, "SRC");
    Keys({'Y', 'Y'});
    if (xcopy) {
      XcopyCommand(*s);
    } else {
      YmoveCommand(*s);
    }
    EXPECT_FALSE(Saw("structure to")) << ShotsText();
    EXPECT_EQ(Contents("C:\\SRC\\SUB"), (Files{{"f.txt", "f"}}));
    EXPECT_EQ(Contents("C:\\SRC"), (Files{{"SUB", "<dir>"}}));
  }
}

// F6 of a tagged directory into a link that leads into it: refused, the tree stays as
// it was.
TEST_F(StaleEntriesTest, MoveOfADirectoryIntoItselfThroughALinkIsRefused) {
  Put("C:\\SRC\\SUB", "f.txt", "f");
  fs::create_directory_symlink(Host("C:\\SRC\\SUB"), Host("C:\\") / "LINK");
  Panels("C:\\", "D:\\");
  Tag(1, "SRC");
  Answer("C:\\LINK");
  Keys({k::Enter});  // the error box
  RenMovCommand(*s);
  EXPECT_TRUE(Saw("Unable to move item")) << ShotsText();
  EXPECT_EQ(Contents("C:\\SRC\\SUB"), (Files{{"f.txt", "f"}}));
  EXPECT_EQ(Contents("C:\\SRC"), (Files{{"SUB", "<dir>"}}));
}

// A move to another drive whose source cannot be deleted: the copy stays, the source
// keeps its attributes, and the user is told the source stayed.
TEST_F(StaleEntriesTest, MoveToAnotherDriveWhoseSourceCannotGoSaysSo) {
  Put("C:\\W", "a.txt", "a");
  ASSERT_EQ(s->dos.SetAttr("C:\\W\\A.TXT", platform::AttrReadOnly | platform::AttrArchive), 0);
  fs::create_directories(Host("D:\\"));
  // A directory whose entries cannot be removed: immutable (root) or read-only (others).
  const std::string dir = Host("C:\\W").string();
  bool locked = geteuid() == 0 ? std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0
                               : chmod(dir.c_str(), 0555) == 0;
  if (!locked) GTEST_SKIP() << "cannot make a directory whose files cannot be deleted";
  Panels("C:\\W\\", "D:\\");
  CursorOn(1, "A.TXT");
  Answer("D:\\");
  Keys({k::Enter});
  RenMovCommand(*s);
  if (geteuid() == 0) (void)std::system(("chattr -i '" + dir + "'").c_str());
  chmod(dir.c_str(), 0755);
  EXPECT_TRUE(Saw("Unable to move item; copied, but the source stayed")) << ShotsText();
  EXPECT_EQ(Contents("C:\\W"), (Files{{"a.txt", "a"}}));
  EXPECT_EQ(Contents("D:\\"), (Files{{"a.txt", "a"}}));
  EXPECT_EQ(AttrOf("C:\\W\\A.TXT") & platform::AttrReadOnly, platform::AttrReadOnly);
}

// F6 onto an existing file of the same drive whose source cannot leave its directory: the
// old file is replaced in one step or not at all, so it stays whole.
TEST_F(StaleEntriesTest, MoveOntoAFileThatFailsKeepsTheOldFile) {
  Put("C:\\W", "a.txt", "new");
  Put("C:\\OUT", "a.txt", "old");
  const std::string dir = Host("C:\\W").string();
  bool locked = geteuid() == 0 ? std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0
                               : chmod(dir.c_str(), 0555) == 0;
  if (!locked) GTEST_SKIP() << "cannot make a directory whose files cannot be moved";
  Panels("C:\\W\\", "C:\\OUT\\");
  Tag(1, "A.TXT");  // a tagged set goes through the held directories
  Answer("C:\\OUT\\");
  Keys({'O', k::Enter});  // "File exists!", then the error box
  RenMovCommand(*s);
  if (geteuid() == 0) (void)std::system(("chattr -i '" + dir + "'").c_str());
  chmod(dir.c_str(), 0755);
  EXPECT_TRUE(Saw("File exists!")) << ShotsText();
  EXPECT_TRUE(Saw("Unable to move item")) << ShotsText();
  EXPECT_EQ(Contents("C:\\W"), (Files{{"a.txt", "new"}}));
  EXPECT_EQ(Contents("C:\\OUT"), (Files{{"a.txt", "old"}}));
}

}  // namespace
}  // namespace pellmar::fileops
