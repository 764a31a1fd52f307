// The panel file commands driven with scripted keys on real directories: copy, rename
// and move, make directory, structure copy and move, attributes and time stamps.
#include "fileops/file_commands.hpp"

#include "panels/panel_files_fixture.hpp"
#include "platform/dos_sandbox.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::fileops {
namespace {

using V = std::vector<std::string>;
using platform::DosDateTime;
using platform::PackTime;
namespace k = ui::key;

// The three stamps are in rising order, so tests can make a target older or newer than its source.
// All seconds are even because a packed DOS time counts in steps of two seconds; an odd value
// would not come back the same.
constexpr DosDateTime Old{1990, 5, 6, 7, 8, 10};
constexpr DosDateTime Mid{2000, 1, 2, 3, 4, 6};
constexpr DosDateTime New{2010, 11, 12, 13, 14, 16};

// Panel 1 shows the source directory on C: and panel 2 the target on D:, so the offered target is
// on another drive unless a test loads something else. Tests queue their keys first and then run
// the command, which reads them as it asks.
class FileCommandsTest : public testing::PanelFilesTest {
 protected:
  // The panels are read last, when files and stamps are in place, because entries reflect the disk
  // only as it was when loaded. C.DOC is older than the other two, which lets tests tell whose
  // stamp they see.
  void SetUp() override {
    MakeDir("C:\\SRC");
    MakeDir("D:\\DST");
    MakeFile("C:\\SRC\\A.TXT", "alpha");
    MakeFile("C:\\SRC\\B.TXT", "bravo bravo");
    MakeFile("C:\\SRC\\C.DOC", "charlie");
    MakeDir("C:\\SRC\\SUB");
    SetTime("C:\\SRC\\A.TXT", Mid);
    SetTime("C:\\SRC\\B.TXT", Mid);
    SetTime("C:\\SRC\\C.DOC", Old);
    Reload();
  }
  // Reads both panels again from wherever they stand; the default directories serve only while a
  // path is still empty, as on the first call. Call it after changing files behind the panels'
  // back.
  void Reload() {
    Load(1, s->panel[1].Path.empty() ? "C:\\SRC\\" : s->panel[1].Path);
    Load(2, s->panel[2].Path.empty() ? "D:\\DST\\" : s->panel[2].Path);
    // The DOS current drive and directory follow panel 1, so that a bare name such as COPY.TXT
    // typed into a prompt means a file in that panel's directory.
    EXPECT_EQ(s->dos.SetCurrentDrive(s->panel[1].Path[0]), platform::DosOk);
    EXPECT_EQ(s->dos.ChDir(ui::StripBackslash(s->panel[1].Path)), platform::DosOk);
    // Cleared last, so that a flag found set later was set by the command under test.
    s->loop.ReloadActive = s->loop.ReloadOther = false;
  }
  // Types an answer into a prompt (the first key replaces the offered text) and Enter.
  void Answer(const std::string& text, int end = k::Enter) {
    Type(text);
    Keys({end});
  }
};

// ---- Copy --------------------------------------------------------------------------

TEST_F(FileCommandsTest, CopyTaggedFilesToTheOtherPanelAsksBeforeOverwriting) {
  // Only B.TXT exists at the target, so one O is enough: A.TXT is copied without a question.
  MakeFile("D:\\DST\\B.TXT", "old b");
  EXPECT_EQ(s->dos.SetAttr("C:\\SRC\\A.TXT", platform::AttrReadOnly | platform::AttrArchive),
            platform::DosOk);
  // The attribute was changed after SetUp had loaded the panels, so the entries have to be read
  // again.
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Keys({k::Enter});  // the offered target: the other panel's directory
  Keys({'O'});       // "File exists!" for B.TXT: overwrite
  CopyCommand(*s);
  EXPECT_TRUE(Saw(" Copy files to where "));
  EXPECT_TRUE(Saw("D:\\DST"));
  EXPECT_TRUE(Saw("File exists!")) << ShotsText();
  EXPECT_EQ(Bytes("D:\\DST\\A.TXT"), "alpha");
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "bravo bravo");
  // The copies carry the stamp of their source, not the time of copying.
  EXPECT_EQ(TimeOf("D:\\DST\\A.TXT"), PackTime(Mid));
  EXPECT_EQ(TimeOf("D:\\DST\\B.TXT"), PackTime(Mid));
  EXPECT_TRUE(AttrOf("D:\\DST\\A.TXT") & platform::AttrReadOnly);
  EXPECT_TRUE(Tagged(1).empty());
  // A copy changes only the target directory, so only the panel showing it needs reading again.
  EXPECT_TRUE(s->loop.ReloadOther);
  EXPECT_FALSE(s->loop.ReloadActive);
}

// A tag that remains marks a file that was not done. After S for B.TXT its tag stays, while A.TXT,
// copied without a question, loses its own.
TEST_F(FileCommandsTest, CopySkipKeepsTheTargetAndTheTag) {
  MakeFile("D:\\DST\\B.TXT", "old b");
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Keys({k::Enter, 'S'});
  CopyCommand(*s);
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "old b");
  EXPECT_EQ(Bytes("D:\\DST\\A.TXT"), "alpha");
  EXPECT_EQ(Tagged(1), V{"B.TXT"});
}

TEST_F(FileCommandsTest, AllFilesProcessedHoldsForOneCommandOnly) {
  MakeFile("D:\\DST\\A.TXT", "old a");
  MakeFile("D:\\DST\\B.TXT", "old b");
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  // A is given at the first "File exists!" and covers B.TXT as well; the empty key queue below
  // shows the answer was read, and no second one was supplied.
  Keys({k::Enter, 'A'});
  CopyCommand(*s);
  EXPECT_EQ(Bytes("D:\\DST\\A.TXT"), "alpha");
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "bravo bravo");
  EXPECT_EQ(console.Pending(), 0u);

  // The tags are used up by now, so the second command works on the entry under the cursor. Its
  // target exists from the first copy, and the question must come back.
  CursorOn(1, "A.TXT");
  console.shots.clear();
  Keys({k::Enter, 'S'});
  CopyCommand(*s);
  EXPECT_TRUE(Saw("File exists!"));
}

// Ctrl-Enter on the target prompt copies by date. A.TXT (2000) replaces the target from 1990,
// B.TXT (2000) leaves the target from 2010 alone, and C.DOC has no target to compare with.
TEST_F(FileCommandsTest, CopyWithCtrlEnterCopiesOnlyNewerFilesWithoutQuestions) {
  MakeFile("D:\\DST\\A.TXT", "older a");
  MakeFile("D:\\DST\\B.TXT", "newer b");
  SetTime("D:\\DST\\A.TXT", Old);
  SetTime("D:\\DST\\B.TXT", New);
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Tag(1, "C.DOC");
  Keys({k::CtrlEnter});
  CopyCommand(*s);
  EXPECT_FALSE(Saw("File exists!"));
  EXPECT_EQ(Bytes("D:\\DST\\A.TXT"), "alpha");
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "newer b");
  EXPECT_EQ(Bytes("D:\\DST\\C.DOC"), "charlie");  // missing there: copied
  // The flag must not outlast the command, or the next ordinary copy would silently pass over
  // files.
  EXPECT_FALSE(s->fileops.flags.newerOnly);
}

TEST_F(FileCommandsTest, CopyOfThreeFilesToANewNameMeetsFileExists) {
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Tag(1, "C.DOC");
  Answer("D:\\DST\\ALL.TXT");
  Keys({'S', 'O'});
  CopyCommand(*s);
  EXPECT_EQ(Bytes("D:\\DST\\ALL.TXT"), "charlie");
  EXPECT_EQ(Tagged(1), V{"B.TXT"});
}

// A command on an entry it cannot work on gives the click and asks nothing.
TEST_F(FileCommandsTest, CommandsOnEntriesTheyDoNotTakeOnlyClick) {
  struct Case {
    const char* command;
    void (*run)(Session&);
    const char* entry;
    const char* question;  // the prompt the command would otherwise open
  } cases[] = {
      {"Copy", CopyCommand, "..", "to where"},       {"Copy", CopyCommand, "SUB", "to where"},
      {"RenMov", RenMovCommand, "..", "to where"},   {"Attrib", AttribCommand, "..", "Attribute"},
      {"Touch", TouchCommand, "SUB", "Change file"},
  };
  for (const auto& c : cases) {
    CursorOn(1, c.entry);
    // Sounds and shots are cleared for each case so that the click and the missing prompt belong
    // to this command alone.
    console.ClearSounds();
    console.shots.clear();
    // No keys are queued, because the command has to return before it opens its prompt.
    c.run(*s);
    EXPECT_TRUE(Beeped(platform::Sound::Click)) << c.command << " on " << c.entry;
    EXPECT_FALSE(Saw(c.question)) << c.command << " on " << c.entry;
  }
}

TEST_F(FileCommandsTest, CopyOntoItselfIsRefusedAndLosesNothing) {
  std::error_code ec;
  // D:\DST\A.TXT is a link to the source itself.
  std::filesystem::create_symlink(Host("C:\\SRC\\A.TXT"), Host("D:\\DST\\A.TXT"), ec);
  ASSERT_FALSE(ec);
  // Four ways to name the source itself: the bare name, a path with a detour through "..", the
  // link, and the directory that holds the link. The last three differ as text from the source
  // path, so the command has to recognise the file and not its spelling.
  struct Case {
    std::string answer;
  } cases[] = {{"A.TXT"}, {"C:\\SRC\\..\\SRC\\A.TXT"}, {"D:\\DST\\A.TXT"}, {"D:\\DST"}};
  for (const Case& c : cases) {
    Reload();
    CursorOn(1, "A.TXT");
    console.shots.clear();
    Answer(c.answer);
    Keys({k::Enter});  // the message box
    CopyCommand(*s);
    EXPECT_TRUE(Saw("Unable to copy file")) << c.answer;
    // The refusal has to come before the overwrite question: opening the target for writing would
    // already empty the source.
    EXPECT_FALSE(Saw("File exists!")) << c.answer;
    EXPECT_EQ(Bytes("C:\\SRC\\A.TXT"), "alpha") << c.answer;
  }
}

// Enter accepts the target, and the waiting Esc is noticed only after A.TXT is complete. Y then
// stops the command, so the finished file has lost its tag and the other two can be taken up
// again.
TEST_F(FileCommandsTest, EscBetweenFilesAsksStopProcessAndYesStops) {
  console.typeAhead = true;  // the Esc waits in the keyboard while the first file copies
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Tag(1, "C.DOC");
  Keys({k::Enter, k::Esc, 'Y'});
  CopyCommand(*s);
  EXPECT_TRUE(Saw("Stop process?"));
  EXPECT_TRUE(Exists("D:\\DST\\A.TXT"));
  EXPECT_FALSE(Exists("D:\\DST\\B.TXT"));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Tagged(1), (V{"B.TXT", "C.DOC"}));
}

TEST_F(FileCommandsTest, CopySingleFileToANewNameInItsDirectoryPutsTheCursorThere) {
  CursorOn(1, "A.TXT");
  Answer("COPY.TXT");
  CopyCommand(*s);
  EXPECT_EQ(Bytes("C:\\SRC\\COPY.TXT"), "alpha");
  // The copy landed in the active panel's own directory, so that panel is reloaded, and GoToName
  // tells it where to put the cursor.
  EXPECT_TRUE(s->loop.ReloadActive);
  EXPECT_EQ(s->panels.GoToName, "COPY.TXT");
}

// ---- Rename and move ---------------------------------------------------------------

TEST(FileCommandsStar, StarRenames) {
  // A star stands for the part of the old name on its side of the dot: "NEW.*" on README.DOC takes
  // over DOC, and on README, which has no extension, it leaves no dot behind. An empty result
  // means no rename, either because it equals the name made just before (prev) or because the file
  // already has that name.
  struct Case {
    std::string answer, name, prev, want;
  } cases[] = {
      {"*.BAK", "README.DOC", "", "README.BAK"},
      {"*.BAK", "README", "", "README.BAK"},
      {"NEW.*", "README.DOC", "", "NEW.DOC"},
      {"NEW.*", "README", "", "NEW"},
      {"NEW.*", "README", "NEW", ""},
      {"NEW.*", "NEW", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StarRename(c.answer, c.name, c.prev), c.want) << c.answer << " " << c.name;
}

// The star takes each file's own base name, so A.TXT and B.TXT get different targets and both are
// renamed within the directory, with their stamps kept.
TEST_F(FileCommandsTest, StarRenameOfTaggedFilesRenamesInPlace) {
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Answer("*.BAK");
  RenMovCommand(*s);
  EXPECT_TRUE(Saw(" Move files to where "));
  EXPECT_EQ(Bytes("C:\\SRC\\A.BAK"), "alpha");
  EXPECT_EQ(Bytes("C:\\SRC\\B.BAK"), "bravo bravo");
  EXPECT_FALSE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_EQ(TimeOf("C:\\SRC\\A.BAK"), PackTime(Mid));
  EXPECT_TRUE(s->loop.ReloadActive);
}

// "NEW.*" turns both ONE and TWO into NEW. The first is renamed; for the second the result repeats
// the previous one, so the file is passed over without an error message.
TEST_F(FileCommandsTest, StarRenameOfFilesWithoutExtensionRenamesOnlyTheFirst) {
  MakeFile("C:\\SRC\\ONE", "1");
  MakeFile("C:\\SRC\\TWO", "2");
  Reload();
  Tag(1, "ONE");
  Tag(1, "TWO");
  Answer("NEW.*");
  RenMovCommand(*s);
  EXPECT_EQ(Bytes("C:\\SRC\\NEW"), "1");
  EXPECT_EQ(Bytes("C:\\SRC\\TWO"), "2");
  EXPECT_FALSE(Saw("Unable to"));
}

TEST_F(FileCommandsTest, StarWithBackslashIsError21AndChangesNothing) {
  Tag(1, "A.TXT");
  Answer("D:\\*.BAK");
  // Enter closes the message box. The refusal comes before any file is touched, so the tag stays
  // as well.
  Keys({k::Enter});
  RenMovCommand(*s);
  EXPECT_TRUE(Saw("Unable to rename; cannot use both '*' and '\\'"));
  EXPECT_EQ(Bytes("C:\\SRC\\A.TXT"), "alpha");
  EXPECT_EQ(Tagged(1), V{"A.TXT"});
}

TEST_F(FileCommandsTest, RenameOneFileAndRefuseAnExistingName) {
  CursorOn(1, "A.TXT");
  Answer("Z.TXT");
  RenMovCommand(*s);
  EXPECT_TRUE(Saw(" Ren/Move A.TXT to where "));
  EXPECT_EQ(Bytes("C:\\SRC\\Z.TXT"), "alpha");
  EXPECT_FALSE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_EQ(s->panels.GoToName, "Z.TXT");

  // A.TXT is now Z.TXT on disk, so the panel is read again before the next entry is chosen.
  Reload();
  CursorOn(1, "B.TXT");
  // Unlike a copy, a rename onto another file's name is refused outright, and both files keep
  // their content.
  Answer("C.DOC");
  Keys({k::Enter});
  RenMovCommand(*s);
  EXPECT_TRUE(Saw("Unable to rename item"));
  EXPECT_EQ(Bytes("C:\\SRC\\B.TXT"), "bravo bravo");
  EXPECT_EQ(Bytes("C:\\SRC\\C.DOC"), "charlie");
}

TEST_F(FileCommandsTest, AMoveToAnotherDriveWhoseSourceCannotGoKeepsItsAttributes) {
  ASSERT_EQ(s->dos.SetAttr("C:\\SRC\\A.TXT", platform::AttrReadOnly | platform::AttrArchive), 0);
  std::string src = Host("C:\\SRC").string();
  // The paths of both drives are gathered up front, because the child must own them all before it
  // gives up root: it has to change the mode of the source directory and write on D:.
  std::vector<std::string> mine;
  for (const char* d : {"C:\\", "D:\\"}) {
    mine.push_back(Host(d).string());
    for (const auto& e : std::filesystem::recursive_directory_iterator(Host(d)))
      mine.push_back(e.path().string());
  }
  // The source directory takes no deletes: only an ordinary user meets that.
  std::string result = dostest::InChild(
      [&]() -> std::string {
        if (geteuid() == 0) {
          for (const auto& p : mine) chown(p.c_str(), 65534, 65534);
          // The user id goes last, since without it the process may no longer change its groups.
          if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
              setresuid(65534, 65534, 65534) != 0) {
            return "cannot become an ordinary user";
          }
        }
        return {};
      },
      [&] {
        // In a directory with mode 0555 the file can still be read and copied to D: but not
        // removed, so the move fails at its second half.
        chmod(src.c_str(), 0555);
        CursorOn(1, "A.TXT");
        Answer("D:\\DST");
        Keys({k::Enter, k::Enter, k::Esc});  // whatever is asked or told on the way
        RenMovCommand(*s);
        uint8_t a = 0;
        (void)s->dos.GetAttr("C:\\SRC\\A.TXT", a);  // the result line shows what came of it
        // The write permission is restored so that the directory can be cleaned up later.
        chmod(src.c_str(), 0755);
        return "source=" + std::to_string(Exists("C:\\SRC\\A.TXT")) + " attr=" + std::to_string(a);
      });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  // 33 is read-only (1) plus archive (32). The source is still there with both bits, although the
  // move had to deal with a read-only file.
  EXPECT_EQ(result, "source=1 attr=33");
}

// Tagged files moved over existing ones: "File exists!" and then "Readonly! Continue?";
// a read-only target left alone keeps its bytes and its bit, and its source stays.
TEST_F(FileCommandsTest, TaggedMoveOverExistingFilesAsksAndKeepsWhatIsDeclined) {
  // Only expert mode offers the read-only question; without it there would be nothing to decline.
  s->settings.ExpertMode = true;
  MakeFile("C:\\TO\\A.TXT", "old a");
  MakeFile("C:\\TO\\C.DOC", "old c");
  EXPECT_EQ(s->dos.SetAttr("C:\\TO\\A.TXT", platform::AttrReadOnly), platform::DosOk);
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "C.DOC");
  Answer("C:\\TO");
  Keys({'O', 'N', 'O'});  // A.TXT: overwrite, but not the read-only one; C.DOC: overwrite
  RenMovCommand(*s);
  EXPECT_TRUE(Saw("File exists!"));
  EXPECT_TRUE(Saw("Readonly! Continue?"));
  EXPECT_EQ(Bytes("C:\\TO\\A.TXT"), "old a");
  EXPECT_TRUE(AttrOf("C:\\TO\\A.TXT") & platform::AttrReadOnly);
  // Declining keeps both sides of the pair: the source may be removed only once its content has
  // reached the target. C.DOC still moves, so one refusal does not end the command.
  EXPECT_EQ(Bytes("C:\\SRC\\A.TXT"), "alpha");
  EXPECT_EQ(Bytes("C:\\TO\\C.DOC"), "charlie");
  EXPECT_FALSE(Exists("C:\\SRC\\C.DOC"));
}

// On one drive the files keep their attributes and stamps, and the read-only source moves without
// a question: no key is queued beyond the typed target. B.TXT carries no tag and stays behind.
TEST_F(FileCommandsTest, MoveIntoADirectoryOnTheSameDrive) {
  EXPECT_EQ(s->dos.SetAttr("C:\\SRC\\A.TXT", platform::AttrReadOnly | platform::AttrArchive),
            platform::DosOk);
  MakeDir("C:\\TO");
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "C.DOC");
  Answer("C:\\TO");
  RenMovCommand(*s);
  EXPECT_EQ(Bytes("C:\\TO\\A.TXT"), "alpha");
  EXPECT_EQ(Bytes("C:\\TO\\C.DOC"), "charlie");
  EXPECT_FALSE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_TRUE(AttrOf("C:\\TO\\A.TXT") & platform::AttrReadOnly);
  EXPECT_EQ(TimeOf("C:\\TO\\C.DOC"), PackTime(Old));
  EXPECT_TRUE(Exists("C:\\SRC\\B.TXT"));
}

// DOS cannot rename across drives, so the move is a copy followed by a delete, and the copy has to
// carry the stamp over itself.
TEST_F(FileCommandsTest, MoveToAnotherDriveCopiesThenDeletes) {
  CursorOn(1, "B.TXT");
  Keys({k::Enter});  // the offered target D:\DST
  RenMovCommand(*s);
  // "bravo bravo" is 5 + 1 + 5 = 11 bytes.
  EXPECT_TRUE(Saw(" Moving B.TXT (11 Bytes) "));
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "bravo bravo");
  EXPECT_EQ(TimeOf("D:\\DST\\B.TXT"), PackTime(Mid));
  EXPECT_FALSE(Exists("C:\\SRC\\B.TXT"));
  // Both directories changed: one lost the file and the other gained it.
  EXPECT_TRUE(s->loop.ReloadActive);
  EXPECT_TRUE(s->loop.ReloadOther);
}

// The delete half must depend on the copy half having happened; after S the source is the only
// copy of its content.
TEST_F(FileCommandsTest, MoveToAnotherDriveKeepsTheSourceWhenTheUserSkips) {
  MakeFile("D:\\DST\\B.TXT", "theirs");
  CursorOn(1, "B.TXT");
  Keys({k::Enter, 'S'});
  RenMovCommand(*s);
  EXPECT_EQ(Bytes("D:\\DST\\B.TXT"), "theirs");
  EXPECT_EQ(Bytes("C:\\SRC\\B.TXT"), "bravo bravo");
}

TEST_F(FileCommandsTest, MoveOntoItselfChangesNothing) {
  std::error_code ec;
  std::filesystem::create_symlink(Host("C:\\SRC\\A.TXT"), Host("D:\\DST\\A.TXT"), ec);
  ASSERT_FALSE(ec);
  // A bare name or a full path within the source directory counts as a rename, while a directory
  // or the other drive counts as a move, and the message differs accordingly.
  struct Case {
    std::string answer, message;
  } cases[] = {{"A.TXT", "Unable to rename item"},
               {"C:\\SRC\\A.TXT", "Unable to rename item"},
               {"C:\\SRC", "Unable to move item"},
               {"D:\\DST", "Unable to move item"},  // a link to the file itself
               {"D:\\DST\\A.TXT", "Unable to move item"}};
  for (const Case& c : cases) {
    Reload();
    CursorOn(1, "A.TXT");
    console.shots.clear();
    Answer(c.answer);
    Keys({k::Enter});
    RenMovCommand(*s);
    EXPECT_TRUE(Saw(c.message)) << c.answer;
    EXPECT_FALSE(Saw("File exists!")) << c.answer;
    EXPECT_EQ(Bytes("C:\\SRC\\A.TXT"), "alpha") << c.answer;
    // The link must survive too: removing the supposed old target first would already be a change.
    EXPECT_TRUE(std::filesystem::is_symlink(Host("D:\\DST\\A.TXT"))) << c.answer;
  }
}

// A directory can get only a new name here, not a new place: the answer "A\B" is refused and the
// tree stays whole, so the cursor is still on SUB for the second attempt.
TEST_F(FileCommandsTest, RenameDirectory) {
  MakeFile("C:\\SRC\\SUB\\IN.TXT", "in");
  // The other panel stands inside the directory about to be renamed, and its path would point
  // nowhere if it were not adjusted.
  Load(2, "C:\\SRC\\SUB\\");
  CursorOn(1, "SUB");
  Answer("A\\B");
  Keys({k::Enter});
  RenMovCommand(*s);
  EXPECT_TRUE(Saw(" Rename dir "));
  EXPECT_TRUE(Saw("Unable to rename item"));
  EXPECT_TRUE(Exists("C:\\SRC\\SUB\\IN.TXT"));

  Answer("newsub");  // typed in lower case: DOS names are upper case everywhere
  RenMovCommand(*s);
  EXPECT_EQ(Bytes("C:\\SRC\\NEWSUB\\IN.TXT"), "in");
  EXPECT_EQ(s->panels.GoToName, "NEWSUB");
  EXPECT_TRUE(s->loop.ReloadActive);
  // The other panel showed the renamed directory: it follows the new name.
  EXPECT_EQ(s->panel[2].Path, "C:\\SRC\\NEWSUB\\");
  EXPECT_TRUE(s->loop.ReloadOther);
}

// ---- MkDir -------------------------------------------------------------------------

TEST_F(FileCommandsTest, MakeDirectoryRefusesBadNames) {
  // A wildcard, a second dot, a name already taken, a path, the parent entry, a space and an empty
  // base name are each refused with a message.
  for (std::string bad : {"A*B", "A.B.C", "SUB", "A\\B", "..", "A B", ".X"}) {
    console.shots.clear();
    Answer(bad);
    Keys({k::Enter});
    MkDirCommand(*s);
    EXPECT_TRUE(Saw("Unable to make directory")) << bad;
  }
  // Several of these names would leave a directory A behind if they were cut at the offending
  // character instead of refused.
  EXPECT_FALSE(Exists("C:\\SRC\\A"));
  Answer("NEW.DIR");
  MkDirCommand(*s);
  EXPECT_TRUE(std::filesystem::is_directory(Host("C:\\SRC\\NEW.DIR")));
  EXPECT_EQ(s->panels.GoToName, "NEW.DIR");
  EXPECT_TRUE(s->loop.ReloadActive);
  // The other panel shows D:\DST, where nothing changed.
  EXPECT_FALSE(s->loop.ReloadOther);
  EXPECT_EQ(s->fileops.LastMkDirName, "NEW.DIR");
}

// A name longer than 8.3 is cut as DOS cuts it, and the directory is made.
TEST_F(FileCommandsTest, MakeDirectoryCutsALongNameTheDosWay) {
  struct Case {
    std::string typed, made;
  };
  // The base is cut to 8 characters and the extension to 3: LONGDIRECTOR gives LONGDIRE, and
  // notes.backup gives NOTES.BAC.
  for (const Case& c : {Case{"LONGDIRECTOR", "LONGDIRE"}, Case{"notes.backup", "NOTES.BAC"},
                        Case{"verylongname", "VERYLONG"}}) {
    Answer(c.typed);
    MkDirCommand(*s);
    EXPECT_TRUE(std::filesystem::is_directory(Host("C:\\SRC\\" + c.made))) << c.typed;
    EXPECT_EQ(s->panels.GoToName, c.made);
    // The last name is remembered as typed, with its case and full length, while the cursor goes
    // to the name actually made.
    EXPECT_EQ(s->fileops.LastMkDirName, c.typed);
  }
  EXPECT_FALSE(Saw("Unable to make directory"));
}

TEST_F(FileCommandsTest, MakeDirectoryInTheSameDirectoryReloadsBoth) {
  Load(2, "C:\\SRC\\");
  // Esc makes no directory, so no reload may be asked for. The flag has to be checked before the
  // second, successful call.
  Keys({k::Esc});
  MkDirCommand(*s);
  EXPECT_FALSE(s->loop.ReloadActive);
  Answer("X");
  MkDirCommand(*s);
  EXPECT_TRUE(std::filesystem::is_directory(Host("C:\\SRC\\X")));
  EXPECT_TRUE(s->loop.ReloadOther);
}

// ---- Attrib ------------------------------------------------------------------------

TEST_F(FileCommandsTest, ReadonlyToggleOnAMixedSetAndClearAll) {
  EXPECT_EQ(s->dos.SetAttr("C:\\SRC\\A.TXT", platform::AttrReadOnly | platform::AttrArchive),
            platform::DosOk);
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  // R flips the bit of each file separately instead of setting one value for the set: A.TXT had it
  // and loses it, and B.TXT gains it.
  Keys({'R'});
  AttribCommand(*s);
  EXPECT_TRUE(Saw("Attribute files?"));
  EXPECT_FALSE(AttrOf("C:\\SRC\\A.TXT") & platform::AttrReadOnly);
  EXPECT_TRUE(AttrOf("C:\\SRC\\B.TXT") & platform::AttrReadOnly);
  EXPECT_TRUE(Tagged(1).empty());
  EXPECT_EQ(s->fileops.LastAttribChoice, 'R');
  // The entry in the panel is updated along with the disk. IndexOf counts from 1, hence the - 1
  // for the vector.
  EXPECT_TRUE(s->panel[1].Entries[static_cast<size_t>(IndexOf(1, "B.TXT") - 1)].Attr &
              platform::AttrReadOnly);

  CursorOn(1, "B.TXT");
  // C clears the archive bit too, so the whole attribute byte becomes 0.
  Keys({'C'});
  AttribCommand(*s);
  EXPECT_TRUE(Saw("Attribute file?"));
  EXPECT_EQ(AttrOf("C:\\SRC\\B.TXT"), 0);
}

// The expected value is the old one XOR the bit, so the test fails both when the chosen bit stays
// and when any other bit changes. The value is read from disk for each case because the previous
// one altered it.
TEST_F(FileCommandsTest, AttributeTogglesOfOneFile) {
  struct Case {
    uint8_t key, bit;
  } cases[] = {
      {'A', platform::AttrArchive}, {'H', platform::AttrHidden}, {'S', platform::AttrSystem}};
  for (const Case& c : cases) {
    Reload();
    CursorOn(1, "C.DOC");
    uint8_t before = AttrOf("C:\\SRC\\C.DOC");
    Keys({c.key});
    AttribCommand(*s);
    EXPECT_EQ(AttrOf("C:\\SRC\\C.DOC"), before ^ c.bit) << c.key;
  }
}

TEST_F(FileCommandsTest, HideAndUnhideADirectory) {
  EXPECT_EQ(s->dos.SetAttr("C:\\SRC\\SUB", platform::AttrReadOnly), platform::DosOk);
  Reload();
  CursorOn(1, "SUB");
  Keys({'Y'});
  AttribCommand(*s);
  EXPECT_TRUE(Saw("Hide directory?"));
  // The mask 0x07 covers read-only, hidden and system. Hiding leaves hidden as the only one of the
  // three.
  EXPECT_EQ(AttrOf("C:\\SRC\\SUB") & 0x07, platform::AttrHidden);  // read-only dropped
  CursorOn(1, "SUB");
  Keys({'Y'});
  AttribCommand(*s);
  EXPECT_TRUE(Saw("Unhide directory?"));
  EXPECT_EQ(AttrOf("C:\\SRC\\SUB") & 0x07, 0);
  // N counts as a cancel and leaves the directory as the last command left it, not hidden.
  Keys({'N'});
  AttribCommand(*s);
  EXPECT_TRUE(s->input.Cancelled);
  EXPECT_EQ(AttrOf("C:\\SRC\\SUB") & 0x07, 0);
}

// ---- Touch -------------------------------------------------------------------------

TEST(FileCommandsTouch, ReadingAnswers) {
  // The flag date chooses between month-day-year and hour:minute:second. 2000 is a leap year and
  // 2001 is not, DOS dates run from 1980 to 2107, and each field needs its leading zero, so
  // "1-1-2000" fails.
  struct Case {
    std::string text;
    bool date, ok;
  } cases[] = {
      {"02-29-2000", true, true},  {"02-29-2001", true, false}, {"02-30-2000", true, false},
      {"13-01-2000", true, false}, {"00-10-2000", true, false}, {"12-31-2107", true, true},
      {"01-01-1979", true, false}, {"1-1-2000", true, false},   {"", true, false},
      {"23:59:59", false, true},   {"24:00:00", false, false},  {"12:60:00", false, false},
      {"12:00:61", false, false},  {"ab:cd:ef", false, false},  {"", false, false},
  };
  for (const Case& c : cases) {
    platform::DosDateTime t;
    EXPECT_EQ(ParseTouchAnswer(c.text, c.date, t), c.ok) << c.text;
  }
  // Both texts come out with leading zeros, in the form ParseTouchAnswer accepts.
  EXPECT_EQ(DateText({2001, 2, 3}), "02-03-2001");
  EXPECT_EQ(TimeText({2001, 2, 3, 4, 5, 6}), "04:05:06");
}

TEST_F(FileCommandsTest, TouchDateOnATaggedSetKeepsEachTimeOfDay) {
  // B.TXT gets a time of day different from A.TXT's, so writing one common stamp to both files
  // would be noticed. A.TXT is made read-only to show that this does not prevent the change.
  SetTime("C:\\SRC\\B.TXT", {2000, 1, 2, 22, 33, 44});
  EXPECT_EQ(s->dos.SetAttr("C:\\SRC\\A.TXT", platform::AttrReadOnly), platform::DosOk);
  Reload();
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  Keys({'D'});
  Answer("07-04-2005");
  TouchCommand(*s);
  EXPECT_TRUE(Saw("Change files?"));
  EXPECT_EQ(TimeOf("C:\\SRC\\A.TXT"), PackTime({2005, 7, 4, 3, 4, 6}));
  EXPECT_EQ(TimeOf("C:\\SRC\\B.TXT"), PackTime({2005, 7, 4, 22, 33, 44}));
  EXPECT_EQ(TimeOf("C:\\SRC\\C.DOC"), PackTime(Old));
  EXPECT_TRUE(s->loop.ReloadActive);
}

// The prompt offers 07:08:10, taken from the file's own stamp, and the typed text replaces it.
// Only the time changes; the date stays 6 May 1990.
TEST_F(FileCommandsTest, TouchTimeOfOneFileOffersItsOwnTime) {
  CursorOn(1, "C.DOC");
  Keys({'T'});
  Answer("18:30:00");
  TouchCommand(*s);
  EXPECT_TRUE(Saw("07:08:10"));
  EXPECT_EQ(TimeOf("C:\\SRC\\C.DOC"), PackTime({1990, 5, 6, 18, 30, 0}));
  EXPECT_EQ(s->fileops.LastTouchChoice, 'T');
}

// The answer is checked before the first file is stamped, so a bad one leaves the whole tagged set
// as it was. The last Enter closes the message, and no reload is requested.
TEST_F(FileCommandsTest, TouchRefusesAnInvalidDateOrTimeAndChangesNothing) {
  struct Case {
    uint8_t kind;
    std::string answer;
  } cases[] = {{'D', "02-30-2001"}, {'D', "13-13-2001"}, {'T', "25:00:00"}, {'T', "12:61:00"}};
  for (const Case& c : cases) {
    Reload();
    Tag(1, "A.TXT");
    Tag(1, "C.DOC");
    console.shots.clear();
    Keys({c.kind});
    Answer(c.answer);
    Keys({k::Enter});
    TouchCommand(*s);
    EXPECT_TRUE(Saw("Unable to change file")) << c.answer;
    EXPECT_EQ(TimeOf("C:\\SRC\\A.TXT"), PackTime(Mid)) << c.answer;
    EXPECT_EQ(TimeOf("C:\\SRC\\C.DOC"), PackTime(Old)) << c.answer;
    EXPECT_FALSE(s->loop.ReloadActive);
  }
}

// ---- Xcopy and Ymove ---------------------------------------------------------------

class FileCommandsStructureTest : public FileCommandsTest {
 protected:
  // The base class goes first, because it creates SUB and loads the panels. The files are two
  // levels deep so that a command handling only the top level fails, and the cursor is set after
  // the reload that reads the finished tree.
  void SetUp() override {
    FileCommandsTest::SetUp();
    MakeFile("C:\\SRC\\SUB\\ONE.TXT", "one");
    MakeFile("C:\\SRC\\SUB\\DEEP\\TWO.TXT", "two");
    SetTime("C:\\SRC\\SUB\\DEEP\\TWO.TXT", Old);
    Reload();
    CursorOn(1, "SUB");
  }
};

// Without expert mode both commands stop at a message, which Enter closes, and neither tree is
// touched.
TEST_F(FileCommandsStructureTest, RefusedOutsideExpertMode) {
  Keys({k::Enter});
  XcopyCommand(*s);
  EXPECT_TRUE(Saw("Unable to do in non-expert mode"));
  EXPECT_FALSE(Exists("D:\\DST\\SUB"));
  Keys({k::Enter});
  YmoveCommand(*s);
  EXPECT_TRUE(Exists("C:\\SRC\\SUB\\ONE.TXT"));
}

// The source's own name is added to the other panel's directory, giving D:\DST\SUB. The nested
// file keeps its stamp, and the source stays.
TEST_F(FileCommandsStructureTest, XcopyCopiesTheWholeStructure) {
  s->settings.ExpertMode = true;
  Keys({'Y'});
  XcopyCommand(*s);
  EXPECT_TRUE(Saw("Xcopy SUB structure to D:\\DST\\SUB?"));
  EXPECT_EQ(Bytes("D:\\DST\\SUB\\ONE.TXT"), "one");
  EXPECT_EQ(Bytes("D:\\DST\\SUB\\DEEP\\TWO.TXT"), "two");
  EXPECT_EQ(TimeOf("D:\\DST\\SUB\\DEEP\\TWO.TXT"), PackTime(Old));
  EXPECT_TRUE(Exists("C:\\SRC\\SUB\\ONE.TXT"));
  EXPECT_TRUE(s->loop.ReloadActive && s->loop.ReloadOther);

  // Again: the target exists now.
  Reload();
  CursorOn(1, "SUB");
  // Y answers the structure question, and N declines to continue into the directory left by the
  // first run.
  Keys({'Y', 'N'});
  XcopyCommand(*s);
  EXPECT_TRUE(Saw("Directory exists; continue?"));
}

// To another drive the tree is copied and the source removed, directories included. On one drive,
// the answer O moves the files but leaves the emptied source directories standing.
TEST_F(FileCommandsStructureTest, YmoveAcrossDrivesAndOnOneDrive) {
  s->settings.ExpertMode = true;
  Keys({'Y'});
  YmoveCommand(*s);
  EXPECT_TRUE(Saw("Ymove SUB structure to D:\\DST\\SUB?"));
  EXPECT_EQ(Bytes("D:\\DST\\SUB\\DEEP\\TWO.TXT"), "two");
  EXPECT_FALSE(Exists("C:\\SRC\\SUB"));

  MakeDir("C:\\OTHER");
  MakeFile("C:\\SRC\\TREE\\X\\F.TXT", "f");
  Load(1, "C:\\SRC\\");
  Load(2, "C:\\OTHER\\");
  CursorOn(1, "TREE");
  Keys({'O'});  // "Ok, but keep directories"
  YmoveCommand(*s);
  EXPECT_EQ(Bytes("C:\\OTHER\\TREE\\X\\F.TXT"), "f");
  EXPECT_FALSE(Exists("C:\\SRC\\TREE\\X\\F.TXT"));
  EXPECT_TRUE(std::filesystem::is_directory(Host("C:\\SRC\\TREE\\X")));
}

TEST_F(FileCommandsStructureTest, ClicksWhenTheTargetLiesInsideTheSourceOrOnAFile) {
  s->settings.ExpertMode = true;
  // The target would be C:\SRC\SUB\DEEP\SUB, inside the tree being copied, so the copy would keep
  // finding its own output.
  Load(2, "C:\\SRC\\SUB\\DEEP\\");
  CursorOn(1, "SUB");
  XcopyCommand(*s);
  EXPECT_TRUE(Beeped(platform::Sound::Click));
  EXPECT_FALSE(Saw("structure to"));
  // The same through a link to the source: the target would still lie inside it.
  std::filesystem::create_directory_symlink(Host("C:\\SRC\\SUB"), Host("C:\\VIA"));
  Load(2, "C:\\VIA\\DEEP\\");
  CursorOn(1, "SUB");
  // The first click is still recorded, so it is cleared before the second one is expected.
  console.ClearSounds();
  XcopyCommand(*s);
  EXPECT_TRUE(Beeped(platform::Sound::Click));
  EXPECT_FALSE(Saw("structure to"));
  EXPECT_FALSE(Exists("C:\\SRC\\SUB\\DEEP\\SUB"));
  // The target is a valid one again, so this click can only come from the entry: a file has no
  // structure to copy.
  Load(2, "D:\\DST\\");
  CursorOn(1, "A.TXT");
  console.ClearSounds();
  XcopyCommand(*s);
  EXPECT_TRUE(Beeped(platform::Sound::Click));
}

// The target directory is taken from the other panel, so with ViewerMode on the command refuses
// with a message before its question, and nothing is created. Enter closes the message.
TEST_F(FileCommandsStructureTest, OtherPanelInAnAlternativeViewIsError501) {
  s->settings.ExpertMode = true;
  s->panels.ViewerMode = true;
  Keys({k::Enter});
  XcopyCommand(*s);
  EXPECT_TRUE(Saw("Unable to do with other panel's state"));
  EXPECT_FALSE(Exists("D:\\DST\\SUB"));
}

}  // namespace
}  // namespace pellmar::fileops
