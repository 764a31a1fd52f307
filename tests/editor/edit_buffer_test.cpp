// The edit buffer on its own and the load and save of real files: line ends kept byte for
// byte, the tail after a Ctrl-Z, the capacity, and saves that keep the old file, its
// attributes, links and permissions.
#include "editor/edit_buffer.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "editor/edit_file.hpp"
#include "editor/editor.hpp"
#include "editor/editor_fixture.hpp"
#include "platform/dos.hpp"
#include "platform/keys.hpp"

namespace pellmar::testing {
namespace {

using editor::EditBuffer;
using editor::LoadResult;

// Compares exact bytes at two levels. The EditBufferTest cases work in memory: they load a byte
// string, edit it by line and column numbers that start at 1, and check Bytes(). The EditFileTest
// cases go through Load and Save with DOS names on drive C: and then look at the host file behind
// them. The full-disk case starts this test binary again inside a small tmpfs. Some checks depend
// on geteuid, because root passes permission bits that stop other users.
TEST(EditBufferTest, LinesOfEveryLineEndStyle) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // LF and CR LF end a line, while a CR without LF is text, even as the last byte. A final line
  // end opens one more, empty line, so a\nb\n has three, and an empty text still has one.
  const Case cases[] = {
      {"", {""}},
      {"a\nb\n", {"a", "b", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\nc\r", {"a", "b", "c\r"}},
      {"x\ry\n", {"x\ry", ""}},
      {std::string("n\0l\n", 4), {std::string("n\0l", 3), ""}},
  };
  for (const auto& c : cases) {
    EditBuffer b;
    b.Load(c.bytes);
    ASSERT_EQ(b.LineCount(), static_cast<int>(c.lines.size())) << c.bytes;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(b.Line(int(i) + 1), c.lines[i]);
    EXPECT_EQ(b.Bytes(), c.bytes);
  }
}

TEST(EditBufferTest, NewBreaksTakeTheFilesLineEnd) {
  EditBuffer lf, crlf;
  lf.Load("abcd\n");
  crlf.Load("abcd\r\nxy\n");
  lf.InsertBreak(1, 3);
  crlf.InsertBreak(1, 3);
  EXPECT_EQ(lf.Bytes(), "ab\ncd\n");
  EXPECT_EQ(crlf.Bytes(), "ab\r\ncd\r\nxy\n");
  crlf.JoinWithPrevious(2);
  EXPECT_EQ(crlf.Bytes(), "abcd\r\nxy\n");
  crlf.DeleteLine(2);
  EXPECT_EQ(crlf.Bytes(), "abcd\r\n");
  crlf.DeleteLine(2);
  EXPECT_EQ(crlf.Bytes(), "abcd");
  crlf.DeleteLine(1);
  EXPECT_EQ(crlf.Bytes(), "");
  EXPECT_EQ(crlf.LineCount(), 1);
}

TEST(EditBufferTest, CtrlZKeepsEveryByteAfterIt) {
  EditBuffer b;
  // The literal is in two parts because the a and f of "after" would otherwise be read as digits
  // of the hex escape; the length is given because of the NUL.
  b.Load(
      std::string("one\ntwo\x1A"
                  "after\0end",
                  16));
  EXPECT_EQ(b.LineCount(), 2);
  EXPECT_EQ(b.Line(2), "two");
  b.ReplaceLine(2, "TWO");
  EXPECT_EQ(b.Bytes(), std::string("one\nTWO\x1A"
                                   "after\0end",
                                   16));
}

TEST(EditBufferTest, CapacityRefusesWithoutLosingAnything) {
  EditBuffer b;
  // Three bytes below Capacity there is already no room for one more, so the buffer refuses before
  // the nominal limit. Each refused edit must leave the text untouched.
  std::string big(editor::Capacity - 3, 'x');
  b.Load(big);
  EXPECT_FALSE(b.RoomFor(1));
  EXPECT_FALSE(b.ReplaceLine(1, big + "y"));
  EXPECT_EQ(b.InsertBreak(1, 5), editor::BreakResult::BufferFull);
  EXPECT_EQ(b.Bytes(), big);
}

TEST(EditBufferTest, BlockFollowsLineChanges) {
  EditBuffer b;
  b.Load("1\n2\n3\n4\n5\n");
  b.Block = {2, 3};
  b.InsertBreak(1, 2);  // a line above
  EXPECT_EQ(b.Block.Begin, 3);
  EXPECT_EQ(b.Block.End, 4);
  // Splitting the block's first line at its end adds a line within the block, so it grows from 3-4
  // to 3-5; removing just those lines leaves no block.
  b.InsertBreak(3, 2);  // inside
  EXPECT_EQ(b.Block.End, 5);
  b.RemoveLines(3, 5);
  EXPECT_FALSE(b.Block.Defined());
  b.Load("a\nb\nc\n");
  EXPECT_EQ(b.LinesBytes(2, 3), "b\nc\n");
  EXPECT_EQ(b.LinesBytes(4, 4), "\n");  // the empty last line
  EXPECT_TRUE(b.InsertAtLine(1, "x\ny\n"));
  EXPECT_EQ(b.Bytes(), "x\ny\na\nb\nc\n");
}

class EditFileTest : public EditorTest {
 protected:
  LoadResult Load(const std::string& name, EditBuffer& b, bool readOnlyKind = false) {
    return editor::LoadFile(*s, "C:\\" + name,
                            {.ReadOnlyKind = readOnlyKind, .RefuseReadOnly = true}, b);
  }
  int Save(const std::string& name, std::string_view bytes) {
    return editor::SaveBytesSafely(*s, "C:\\" + name, bytes);
  }
};

TEST_F(EditFileTest, OpenAndSaveWithoutAnEditGivesTheSameBytes) {
  const std::string files[] = {"a\nb\n", "a\r\nb\r\n", "a\r\nb\nc",
                               std::string("\0\xFF\r\x1A\x1A", 5), ""};
  for (const auto& bytes : files) {
    MakeFile("t.txt", bytes);
    EditBuffer b;
    ASSERT_EQ(Load("T.TXT", b), LoadResult::Loaded);
    ASSERT_EQ(Save("T.TXT", b.Bytes()), 0);
    EXPECT_EQ(Bytes("t.txt"), bytes);
  }
}

TEST_F(EditFileTest, SizeLimitAndBadInput) {
  MakeFile("big.txt", std::string(editor::MaxFileSize + 1, 'a'));
  MakeFile("fits.txt", std::string(editor::MaxFileSize, 'a'));
  MakeFile("ten.txt", std::string(10 << 20, 'b'));
  fs::create_directories(Host("dir"));
  MakeFile("secret.txt", "s");
  fs::permissions(Host("secret.txt"), fs::perms::none);
  EditBuffer b;
  // One byte over MaxFileSize is refused and exactly MaxFileSize loads. The read-only kind takes
  // MaxFileSize bytes of the 10 MiB file instead of refusing it.
  EXPECT_EQ(Load("BIG.TXT", b), LoadResult::TooLarge);
  EXPECT_EQ(Load("FITS.TXT", b), LoadResult::Loaded);
  EXPECT_EQ(Load("TEN.TXT", b, true), LoadResult::Partial);
  EXPECT_EQ(b.Text().size(), editor::MaxFileSize);
  EXPECT_EQ(Load("DIR", b), LoadResult::ReadError);
  EXPECT_EQ(Load("NEW.TXT", b), LoadResult::NewText);
  EXPECT_EQ(Load("NODIR\\X.TXT", b), LoadResult::ReadError);
  if (geteuid() != 0) EXPECT_EQ(Load("SECRET.TXT", b), LoadResult::ReadError);
  EXPECT_EQ(Bytes("big.txt").size(), editor::MaxFileSize + 1);
}

TEST_F(EditFileTest, ReadOnlyFileIsRefusedOutsideExpertModeAndStaysReadOnly) {
  MakeFile("ro.txt", "old\n");
  fs::permissions(Host("ro.txt"), fs::perms::owner_read | fs::perms::group_read);
  EditBuffer b;
  EXPECT_EQ(Load("RO.TXT", b), LoadResult::ReadOnly);
  // Save itself does not refuse a read-only file; the refusal belongs to Load. The file ends up
  // with both the read-only and the archive bit.
  ASSERT_EQ(Save("RO.TXT", "new\n"), 0);
  EXPECT_EQ(Bytes("ro.txt"), "new\n");
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\RO.TXT", attr), 0);
  EXPECT_EQ(attr & (platform::AttrReadOnly | platform::AttrArchive),
            platform::AttrReadOnly | platform::AttrArchive);
}

TEST_F(EditFileTest, SaveKeepsLinksPermissionsAndHiddenAttribute) {
  MakeFile("target.txt", "old\n");
  fs::create_symlink("target.txt", Host("link.txt"));
  // With a second hard link the new text must go into the same inode; a rename over target.txt
  // would split the two names and leave the old text in hard.txt.
  fs::create_hard_link(Host("target.txt"), Host("hard.txt"));
  fs::permissions(Host("target.txt"), fs::perms(0640));
  ASSERT_EQ(s->dos.SetAttr("C:\\TARGET.TXT", platform::AttrHidden), 0);
  ASSERT_EQ(Save("LINK.TXT", "new text\n"), 0);
  EXPECT_TRUE(fs::is_symlink(Host("link.txt")));
  EXPECT_EQ(Bytes("target.txt"), "new text\n");
  EXPECT_EQ(Bytes("hard.txt"), "new text\n");
  EXPECT_EQ(fs::status(Host("target.txt")).permissions(), fs::perms(0640));
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\TARGET.TXT", attr), 0);
  EXPECT_TRUE(attr & platform::AttrHidden);
  // No temporary is left beside the file.
  int files = 0;
  for (auto& e : fs::directory_iterator(root_))
    files += e.path().filename().string().find('$') == std::string::npos;
  EXPECT_EQ(files, 3);
}

TEST_F(EditFileTest, SaveThroughALinkToAFileOfOneNameReplacesItWhole) {
  MakeFile("one.txt", "old\n");
  fs::create_symlink("one.txt", Host("via.txt"));
  fs::permissions(Host("one.txt"), fs::perms(0604));
  ASSERT_EQ(s->dos.SetAttr("C:\\ONE.TXT", platform::AttrSystem), 0);
  bool root = geteuid() == 0;
  // Giving a file away needs root. A plain replacement file would belong to root, so the owner
  // 4321 shows that the save carries the owner over.
  if (root) ASSERT_EQ(chown(Host("one.txt").c_str(), 4321, 4321), 0);
  ASSERT_EQ(Save("VIA.TXT", "new\n"), 0);
  EXPECT_TRUE(fs::is_symlink(Host("via.txt")));
  EXPECT_EQ(Bytes("one.txt"), "new\n");
  EXPECT_EQ(fs::status(Host("one.txt")).permissions(), fs::perms(0604));
  struct stat st {};
  ASSERT_EQ(stat(Host("one.txt").c_str(), &st), 0);
  if (root) EXPECT_EQ(st.st_uid, 4321u);
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\ONE.TXT", attr), 0);
  EXPECT_TRUE(attr & platform::AttrSystem);
  EXPECT_TRUE(attr & platform::AttrArchive);
}

TEST_F(EditFileTest, FailedSaveLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directories(Host("locked"));
  MakeFile("locked/a.txt", "old\n");
  fs::permissions(Host("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_NE(Save("LOCKED\\A.TXT", "new\n"), 0);
  EXPECT_NE(Save("LOCKED\\NEW.TXT", "new\n"), 0);
  // The saves above are checked with EXPECT, so this runs even when they go wrong; without write
  // permission here the files could not be deleted.
  fs::permissions(Host("locked"), fs::perms::owner_all);
  EXPECT_EQ(Bytes("locked/a.txt"), "old\n");
  EXPECT_FALSE(fs::exists(Host("locked/new.txt")));
}

// A full disk: a small tmpfs of its own (in a user and mount namespace, where the
// machine allows one); the test runs again inside it.
TEST_F(EditFileTest, FullDiskOnSaveKeepsTheOldFileAndTheText) {
  // Unset in the outer run, which only builds the command and judges its exit code; set in the
  // inner one to the mount point, where the real checks run.
  const char* inside = std::getenv("PELLMAR_EDITOR_TMPFS");
  if (inside == nullptr) {
    fs::path mount = Host("small");
    fs::create_directories(mount);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    // unshare -r makes the user root in a new user namespace and -m gives a private mount table,
    // so the tmpfs needs no real root. The word after the sh script becomes $0, here this binary,
    // and exec hands its exit code back. 77 means the mount failed.
    std::string cmd =
        "PELLMAR_EDITOR_TMPFS='" + mount.string() +
        "' unshare -r -m sh -c 'mount -t tmpfs -o size=64k tmpfs \"$PELLMAR_EDITOR_TMPFS\" || exit "
        "77; "
        "exec \"$0\" --gtest_filter=EditFileTest.FullDiskOnSaveKeepsTheOldFileAndTheText' '" +
        exe + "' > '" + Host("child.log").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (code == 77 || code == 127) GTEST_SKIP() << "no small tmpfs here";
    EXPECT_EQ(code, 0) << Bytes("child.log");
    return;
  }
  // The old session ends before the new one takes over the same console; from here C: is the
  // tmpfs.
  s.reset();
  s = std::make_unique<Session>(console, std::string("C:") + inside);
  console.video = &s->video;  // the screen shots come from the new session
  s->screen.Colors = config::BuiltInColorSet(2);
  std::ofstream(fs::path(inside) / "a.txt", std::ios::binary) << "old\n";
  // Of 65,536 bytes the filler leaves about 25,500, so 60,000 cannot fit.
  std::ofstream(fs::path(inside) / "filler", std::ios::binary) << std::string(40000, 'f');
  EXPECT_EQ(Save("A.TXT", std::string(60000, 'n')), platform::ErrDiskFull);
  std::ifstream in(fs::path(inside) / "a.txt", std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "old\n");
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(inside)) ++files;
  EXPECT_EQ(files, 2);  // no temporary left

  // Through the editor: the save fails with its message, the text stays open, and
  // quitting without saving leaves the old file.
  std::string text;
  while (text.size() < 30000) text += "a line of the text\n";
  fs::remove(fs::path(inside) / "filler");
  std::ofstream(fs::path(inside) / "a.txt", std::ios::binary) << text;
  // The text is 1579 lines of 19 bytes, 30,001 in all; with the filler some 15,500 bytes stay
  // free, too few for a second copy beside the old file.
  std::ofstream(fs::path(inside) / "filler", std::ios::binary) << std::string(20000, 'f');
  ASSERT_EQ(fs::file_size(fs::path(inside) / "a.txt"), text.size());
  // The keys are queued first because EditFile returns only when the editor closes. The x changes
  // the text, so quitting asks and N declines to save.
  console.PushText("x");
  console.Push(key::F2);
  console.Push(key::Esc);  // ends the message
  console.Push(key::Esc);
  console.Push('N');
  editor::EditResult r =
      editor::EditFile(*s, {.FileName = "C:\\A.TXT", .Kind = ui::EditorKind::FullEdit});
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(console.Pending(), 0u);
  std::ifstream again(fs::path(inside) / "a.txt", std::ios::binary);
  std::string now((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(now == text) << now.size() << " bytes instead of " << text.size();
}

TEST_F(EditFileTest, NewFileAndDeletedFileAreCreated) {
  ASSERT_EQ(Save("FRESH.TXT", "x\n"), 0);
  EXPECT_EQ(Bytes("fresh.txt"), "x\n");
  fs::remove(Host("fresh.txt"));
  ASSERT_EQ(Save("FRESH.TXT", "y\n"), 0);
  EXPECT_EQ(Bytes("fresh.txt"), "y\n");
  // An empty name makes the path C:\, the root itself, which is no file to write.
  EXPECT_NE(Save("", "y\n"), 0);
}

}  // namespace
}  // namespace pellmar::testing
