// Delete, wipe and Total through the panel commands, on real files.
#include "fileops/delete.hpp"

#include <gtest/gtest.h>

#include "fileops/copy_engine.hpp"
#include "fileops_fixture.hpp"
#include "platform/dos.hpp"
#include "platform/dos_sandbox.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::fileops_test {
namespace {

using namespace pellmar::fileops;
namespace key = ui::key;
using platform::Sound;

using DeleteTest = FileOpsTest;

// One Y must answer for the whole tagged set. The tags sit at indexes 0, 1 and 3, so KEEP.TXT at
// index 2 lies between deleted entries and must survive with its bytes and no question of its own.
TEST_F(DeleteTest, TaggedFilesAreDeletedAfterOneQuestion) {
  for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "KEEP.TXT"}) WriteHost(H(n), n);
  SetPanel("C:\\", {"A.TXT", "B.TXT", "KEEP.TXT", "C.TXT"});
  for (int i : {0, 1, 3}) s->ActiveP().Entries[static_cast<size_t>(i)].Tagged = true;
  console.Push('Y');
  DeleteCommand(*s);
  EXPECT_EQ(console.TimesAsked("Delete files?"), 1);
  // Nothing left in the key queue shows that the single Y was really read.
  EXPECT_EQ(console.Pending(), 0u);
  EXPECT_FALSE(fs::exists(H("A.TXT")) || fs::exists(H("B.TXT")) || fs::exists(H("C.TXT")));
  EXPECT_EQ(ReadHost(H("KEEP.TXT")), "KEEP.TXT");
  for (const auto& e : s->ActiveP().Entries) EXPECT_FALSE(e.Tagged);
  EXPECT_TRUE(s->loop.ReloadActive);
  EXPECT_TRUE(s->loop.ReloadOther) << "both panels show C:\\";
  EXPECT_EQ(s->ActiveP().Current, 2);  // last deleted (4) - number deleted (3) + 1
}

TEST_F(DeleteTest, OtherPanelIsReadAgainWhenItShowsWhatWasDeleted) {
  // The same directory through a link.
  WriteHost(H("DIR/A.TXT"), "a");
  // VIA and DIR are different path strings for one directory, so comparing the panels' paths as
  // text would not ask for the second reload.
  fs::create_directory_symlink(H("DIR"), H("VIA"));
  SetPanel("C:\\DIR\\", {"A.TXT"});
  s->OtherP().Path = "C:\\VIA\\";
  console.Push('Y');
  DeleteCommand(*s);
  EXPECT_FALSE(fs::exists(H("DIR/A.TXT")));
  EXPECT_TRUE(s->loop.ReloadOther);

  // The other panel shows a directory inside the one wiped.
  WriteHost(H("TOP/IN/B.TXT"), "b");
  // A directory with content can be wiped only in expert mode; otherwise the command stops with a
  // message, as WipeQuestion shows.
  s->settings.ExpertMode = true;
  SetPanel("C:\\", {"TOP\\"});
  s->OtherP().Path = "C:\\TOP\\IN\\";
  // The first half left this flag true, so it has to be cleared before it can prove anything about
  // the wipe.
  s->loop.ReloadOther = false;
  // The first Y answers "Delete directory?", the second "Wipe entire substructure?".
  console.Push('Y');
  console.Push('Y');
  DeleteCommand(*s);
  EXPECT_FALSE(fs::exists(H("TOP")));
  EXPECT_TRUE(s->loop.ReloadOther);
}

TEST_F(DeleteTest, LinkToAReadOnlyFileIsRemovedAndItsTargetLeftAlone) {
  WriteHost(H("REAL.TXT"), "real");
  // 0x21 is read-only (0x01) plus archive (0x20). The bits belong to the target, and deleting the
  // link must neither ask about them nor change them.
  ASSERT_EQ(s->dos.SetAttr("C:\\REAL.TXT", 0x21), 0);
  // Both modes are run because they treat a read-only file differently: expert mode asks, the
  // other refuses with a message. The link is made anew on each pass, since the pass before
  // deleted it.
  for (bool expert : {false, true}) {
    s->settings.ExpertMode = expert;
    fs::create_symlink(H("REAL.TXT"), H("LINK.TXT"));
    SetPanel("C:\\", {"LINK.TXT"});
    console.shots.clear();
    console.Push('Y');
    DeleteCommand(*s);
    // is_symlink looks at the link itself, where a plain exists would follow it to REAL.TXT.
    EXPECT_FALSE(fs::is_symlink(H("LINK.TXT")));
    EXPECT_FALSE(console.Asked("Readonly! Continue?"));
    EXPECT_EQ(Attr("C:\\REAL.TXT"), 0x21);
    EXPECT_EQ(ReadHost(H("REAL.TXT")), "real");
  }
}

TEST_F(DeleteTest, AnswersOfTheDeleteQuestion) {
  WriteHost(H("A.TXT"), "a");
  // N and Esc both mean no. The file is written once, before the loop, because neither answer may
  // remove it, and declining is not an error, so no buzz sounds.
  for (uint8_t answer : {uint8_t('N'), key::Esc}) {
    SetPanel("C:\\", {"A.TXT"});
    console.Push(answer);
    DeleteCommand(*s);
    EXPECT_TRUE(console.Asked("Delete file?"));
    EXPECT_TRUE(fs::exists(H("A.TXT")));
    EXPECT_FALSE(Sounded(Sound::ErrorBuzz));
  }
  // Nothing actionable: the ".." entry.
  SetPanel("C:\\SUB", {"..\\"});
  // The questions of the loop above are still recorded in shots; without this the check for an
  // empty list could not hold.
  console.shots.clear();
  DeleteCommand(*s);
  EXPECT_TRUE(Sounded(Sound::Click));
  EXPECT_TRUE(console.shots.empty());
}

TEST_F(DeleteTest, ReadOnlyFileInATaggedDelete) {
  WriteHost(H("RO.TXT"), "ro");
  WriteHost(H("RW.TXT"), "rw");
  ASSERT_EQ(s->dos.SetAttr("C:\\RO.TXT", 0x21), 0);
  // The order of the cases matters: RO.TXT is created once, so the case that really deletes it has
  // to come last. RW.TXT is written again on each pass because each pass deletes it.
  struct Case {
    bool expert;
    uint8_t readOnlyAnswer;  // 0: none asked
    bool deleted, message;
  } cases[] = {{true, 'N', false, false}, {false, 0, false, true}, {true, 'Y', true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.expert) + std::string(1, static_cast<char>(c.readOnlyAnswer)));
    WriteHost(H("RW.TXT"), "rw");
    s->settings.ExpertMode = c.expert;
    SetPanel("C:\\", {"RO.TXT", "RW.TXT"});
    for (auto& e : s->ActiveP().Entries) e.Tagged = true;
    console.ClearSounds();
    console.shots.clear();
    console.Push('Y');
    if (c.readOnlyAnswer) console.Push(c.readOnlyAnswer);
    // Outside expert mode the read-only file brings up a message instead of a question, and Enter
    // closes it.
    if (c.message) console.Push(key::Enter);
    DeleteCommand(*s);
    EXPECT_EQ(console.Asked("Readonly! Continue?"), c.readOnlyAnswer != 0);
    EXPECT_EQ(fs::exists(H("RO.TXT")), !c.deleted);
    // The writable file goes in all three cases, so refusing one tagged file does not end the
    // command for the rest.
    EXPECT_FALSE(fs::exists(H("RW.TXT")));
    EXPECT_FALSE(s->ActiveP().Entries[0].Tagged) << "a declined file is untagged";
    EXPECT_EQ(Sounded(Sound::ErrorBuzz), c.message);
    EXPECT_EQ(console.Pending(), 0u);
  }
}

TEST_F(DeleteTest, AReadOnlyFileThatCannotGoKeepsItsReadOnlyBit) {
  fs::create_directories(H("LOCKED"));
  WriteHost(H("LOCKED/RO.TXT"), "ro");
  WriteHost(H("LOCKED/RO2.TXT"), "ro");
  std::string dir = H("LOCKED").string();
  // The directory takes no deletes: only an ordinary user meets that.
  std::string result = dostest::InChild(
      [&]() -> std::string {
        // Root may delete from a directory whatever its mode bits say, so a root process must
        // become an ordinary user first. The ownership is handed over before that, while the
        // process may still do it, because the chmod below needs the owner.
        if (geteuid() == 0) {
          for (const char* p : {"", "/RO.TXT", "/RO2.TXT"}) chown((dir + p).c_str(), 65534, 65534);
          // Groups go first, then the group ids, then the user id: once the user id is given up,
          // the process no longer has the right to change the others.
          if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
              setresuid(65534, 65534, 65534) != 0) {
            return "cannot become an ordinary user";
          }
        }
        return {};
      },
      [&] {
        // Expert mode is what makes the read-only question appear at all, so the delete gets as
        // far as trying.
        s->settings.ExpertMode = true;
        std::string r;
        for (const char* name : {"RO.TXT", "RO2.TXT"}) {
          std::string path = std::string("C:\\LOCKED\\") + name;
          if (s->dos.SetAttr(path, platform::AttrReadOnly | platform::AttrArchive) != 0)
            return std::string("set failed");
        }
        // Removing a file needs write permission on its directory, not on the file, so mode 0555
        // makes the delete fail although the user owns both files.
        chmod(dir.c_str(), 0555);
        console.Push('Y');  // Delete file?
        console.Push('Y');  // Readonly! Continue?
        bool item = DeleteItem(*s, "C:\\LOCKED\\RO.TXT", false);
        bool file = DeleteFile(*s, "C:\\LOCKED\\RO2.TXT");
        // Starting from 0 means that a failed GetAttr shows up as attr=0 and breaks the comparison
        // at the end.
        uint8_t a = 0, b = 0;
        (void)s->dos.GetAttr("C:\\LOCKED\\RO.TXT", a);   // the result line shows what came of it
        (void)s->dos.GetAttr("C:\\LOCKED\\RO2.TXT", b);  // the result line shows what came of it
        r += "item=" + std::to_string(item) + " attr=" + std::to_string(a);
        r += " file=" + std::to_string(file) + " attr=" + std::to_string(b);
        r += console.Asked("Readonly! Continue?") ? " asked" : " not asked";
        // Write permission is given back so that the directory can be emptied again afterwards.
        chmod(dir.c_str(), 0755);
        return r;
      });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  // Both calls report failure (0), and 33 is 0x21, read-only plus archive: whatever was done to
  // the attributes for the attempt has been undone.
  EXPECT_EQ(result, "item=0 attr=33 file=0 attr=33 asked");
}

TEST_F(DeleteTest, EmptyDirectoryAsksOnlyOnce) {
  fs::create_directories(H("EMPTY"));
  SetPanel("C:\\", {"EMPTY\\"});
  // An empty directory has nothing to wipe, so unlike a filled one it goes without expert mode and
  // without the second question.
  s->settings.ExpertMode = false;
  console.Push('Y');
  DeleteCommand(*s);
  EXPECT_TRUE(console.Asked("Delete directory?"));
  EXPECT_FALSE(console.Asked("Wipe"));
  EXPECT_FALSE(fs::exists(H("EMPTY")));
}

TEST_F(DeleteTest, WipeQuestion) {
  struct Case {
    bool expert;
    uint8_t answer;  // to "Wipe entire substructure?"; 0: not asked
    bool filesGone, dirsGone, message;
  } cases[] = {
      {false, 0, false, false, true},  // error 500
      {true, 'N', false, false, false}, {true, key::Esc, false, false, false},
      {true, 'O', true, false, false},  // files gone, every directory kept
      {true, 'Y', true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.expert) + std::string(1, static_cast<char>(c.answer)));
    // The O and Y answers destroy parts of the tree, so each case starts from a newly built one.
    fs::remove_all(H("TREE"));
    WriteHost(H("TREE/A.TXT"), "a");
    // The tree mixes kinds that a wipe might pass over: a dot file, a read-only file, a system
    // file (0x24 is system 0x04 plus archive 0x20) and an empty directory.
    WriteHost(H("TREE/.hidden"), "h");
    WriteHost(H("TREE/SUB/RO.TXT"), "r");
    WriteHost(H("TREE/SUB/SYS.TXT"), "s");
    fs::create_directories(H("TREE/SUB/EMPTY"));
    ASSERT_EQ(s->dos.SetAttr("C:\\TREE\\SUB\\RO.TXT", 0x21), 0);
    ASSERT_EQ(s->dos.SetAttr("C:\\TREE\\SUB\\SYS.TXT", 0x24), 0);
    s->settings.ExpertMode = c.expert;
    SetPanel("C:\\", {"TREE\\"});
    console.ClearSounds();
    console.shots.clear();
    console.Push('Y');  // Delete directory?
    if (c.answer) console.Push(c.answer);
    if (c.message) console.Push(key::Enter);
    DeleteCommand(*s);
    EXPECT_EQ(console.Asked("Wipe entire substructure?"), c.answer != 0);
    // The chime accompanies the wipe question only; the error message has the buzz instead.
    EXPECT_EQ(Sounded(Sound::Chime), c.answer != 0);
    EXPECT_EQ(Sounded(Sound::ErrorBuzz), c.message);
    EXPECT_EQ(console.Pending(), 0u);
    int files = 0, dirs = 0;
    if (fs::exists(H("TREE"))) {
      // The recursive iterator does not report its own root, so TREE is counted here. With SUB and
      // SUB/EMPTY that makes the 3 directories expected whenever they are kept.
      ++dirs;
      for (auto& e : fs::recursive_directory_iterator(H("TREE")))
        (e.is_directory() ? dirs : files)++;
    }
    EXPECT_EQ(files == 0, c.filesGone) << files;
    if (c.dirsGone)
      EXPECT_EQ(dirs, 0);
    else
      EXPECT_EQ(dirs, 3);
  }
}

// The link's target holds a file, yet no wipe question may come: the link is removed as a single
// entry and never entered, so KEEP.TXT stays.
TEST_F(DeleteTest, DirectoryLinkIsRemovedItself) {
  fs::path outside = ExtraDir("outside");
  WriteHost(outside / "KEEP.TXT", "keep");
  fs::create_directory_symlink(outside, H("LINK"));
  s->settings.ExpertMode = true;
  SetPanel("C:\\", {"LINK\\"});
  console.Push('Y');
  DeleteCommand(*s);
  EXPECT_FALSE(console.Asked("Wipe"));
  // symlink_status does not follow the link, so even a link left dangling would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(H("LINK"))));
  EXPECT_EQ(ReadHost(outside / "KEEP.TXT"), "keep");
}

TEST_F(DeleteTest, TotalOfATree) {
  // Three files of 1000 bytes and one of 500 a level deeper give the 3500 expected below, which
  // shows that subdirectories are included.
  for (int i = 0; i < 3; ++i) WriteHost(H("DIR/F" + std::to_string(i)), std::string(1000, 'x'));
  WriteHost(H("DIR/SUB/G"), std::string(500, 'y'));
  SetPanel("C:\\", {"DIR\\", "NEXT\\"});
  TotalCommand(*s);
  EXPECT_EQ(s->ActiveP().Entries[0].Size, 3500);
  EXPECT_EQ(s->ActiveP().Current, 2) << "full mode moves the cursor down";

  // Stopped: the size stays as it was.
  SetPanel("C:\\", {"DIR\\"});
  // 7 is a value no count of this tree would give, so finding it again proves that a stopped count
  // stores no partial sum.
  s->ActiveP().Entries[0].Size = 7;
  // Esc interrupts the counting and Y then confirms "Stop process?".
  console.PushTyped(key::Esc);
  console.Push('Y');
  TotalCommand(*s);
  EXPECT_TRUE(console.Asked("Stop process?"));
  EXPECT_EQ(s->ActiveP().Entries[0].Size, 7);

  // Not a directory, or "..": a click and nothing else.
  WriteHost(H("FILE.TXT"), "f");
  SetPanel("C:\\", {"FILE.TXT"});
  console.ClearSounds();
  TotalCommand(*s);
  EXPECT_TRUE(Sounded(Sound::Click));
}

}  // namespace
}  // namespace pellmar::fileops_test
