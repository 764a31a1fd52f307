// Reading a directory into a panel: parent entry, placeholder, entry limit, filters, cursor.
#include <gtest/gtest.h>

#include "panels_fixture.hpp"
#include "ui/messages.hpp"

namespace pellmar::testing {
namespace {

using panels::MakeKey;

// A key is 13 characters: the class character, eight for the name, one blank and three for the
// extension. README.TXT gives the class, README with two blanks, the blank between and TXT, so 1 +
// 8 + 1 + 3. MakeKey keeps the case it is given, while PlainName drops class and padding and
// answers in upper case.
TEST(PanelsKeys, NameKeysAndPlainNames) {
  struct Case {
    std::string input, key, plain;
  } cases[] = {
      {"\xFEREADME.TXT", "\xFEREADME   TXT", "README.TXT"},
      {"\xFEreadme.txt", "\xFEreadme   txt", "README.TXT"},
      {"\xFEMAKEFILE", "\xFEMAKEFILE    ", "MAKEFILE"},
      {"\xFE"
       "A.B",
       "\xFE"
       "A        B  ",
       "A.B"},
      {" DOS", " DOS         ", "DOS"},
      {"/-TEMP", "/-TEMP       ", "-TEMP"},
      {"/!OLD.X", "/!OLD     X  ", "!OLD.X"},
      {" ..", " ..          ", ".."},
      {"/..", " ..          ", ".."},
  };
  // The parent entry is the special row: given with class '/' or with a blank, it comes out with a
  // blank, so it sorts among the ordinary directories.
  for (const Case& c : cases) {
    const std::string key = MakeKey(c.input);
    EXPECT_EQ(key, c.key) << c.input;
    EXPECT_EQ(key.size(), 13u);
    panels::FileEntry e;
    e.Key = key;
    EXPECT_EQ(panels::PlainName(e), c.plain) << c.input;
  }
  // Thirteen blanks are the key of the placeholder; its plain name must be empty, since there is
  // nothing to open or tag.
  panels::FileEntry placeholder;
  placeholder.Key = std::string(13, ' ');
  EXPECT_EQ(panels::PlainName(placeholder), "");
}

using PanelsScan = PanelsTest;

// SUB is listed but not counted: FilesListed and FilesTotalBytes cover files, here one file of 3
// bytes.
TEST_F(PanelsScan, RootHasNoParentAndSubdirectoriesExactlyOne) {
  MakeDir("SUB");
  MakeFile("A.TXT", "abc");
  Show(1, "C:\\");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"SUB", "A.TXT"}));
  EXPECT_EQ(P(1).FilesListed, 1);
  EXPECT_EQ(P(1).FilesTotalBytes, 3);

  // An empty subdirectory still has its parent entry, so it needs no placeholder and the cursor
  // has a real entry to stand on.
  Show(1, "C:\\SUB\\");
  ASSERT_EQ(Names(1), std::vector<std::string>{".."});
  EXPECT_TRUE(panels::IsDirectory(panels::EntryAt(P(1), 1)));
  EXPECT_FALSE(panels::IsPlaceholder(panels::EntryAt(P(1), 1)));
  EXPECT_EQ(P(1).Path, "C:\\SUB\\");
}

// The placeholder fills slot 1, so Count is 1 while FilesListed is 0. It also passes IsDirectory,
// so code that acts on directories has to ask IsPlaceholder as well.
TEST_F(PanelsScan, EmptyRootShowsThePlaceholder) {
  Show(1, "C:\\");
  ASSERT_EQ(P(1).Count, 1);
  const panels::FileEntry& e = panels::EntryAt(P(1), 1);
  EXPECT_TRUE(panels::IsPlaceholder(e));
  EXPECT_TRUE(panels::IsDirectory(e));
  EXPECT_EQ(P(1).FilesListed, 0);
  // No name, no size, no date on the screen.
  EXPECT_EQ(Text(3, 2, 38), "            \xB3          \xB3        \xB3     ");
}

// Names that begin with '-' or a lower character get class '/', other directories a blank. As ' '
// < '/' < 0xFE, a plain comparison of keys puts !OLD and -TEMP after ZED but before the files,
// even before one that begins with a digit.
TEST_F(PanelsScan, ClassCharacterPutsOddDirectoriesLast) {
  MakeDir("SUB/-TEMP");
  MakeDir("SUB/!OLD");
  MakeDir("SUB/ZED");
  MakeDir("SUB/ABC");
  MakeFile("SUB/0FIRST.TXT");
  Show(1, "C:\\SUB\\");
  EXPECT_EQ(Names(1),
            (std::vector<std::string>{"..", "ABC", "ZED", "!OLD", "-TEMP", "0FIRST.TXT"}));
  // EntryAt counts from 1, so entry 4 is !OLD and entry 1 is the parent.
  EXPECT_EQ(panels::EntryAt(P(1), 4).Key[0], '/');
  EXPECT_EQ(panels::EntryAt(P(1), 1).Key[0], ' ');
}

// The option changes what is drawn for files, not for directories, and the names handed to other
// code stay in upper case. Row 3 is the first entry, row 4 the second.
TEST_F(PanelsScan, LowerCaseOptionShowsLowerCaseButPlainNameStaysUpper) {
  MakeFile("README.TXT", "x");
  MakeDir("DOCS");
  s->settings.LowerCaseNames = true;
  Show(1, "C:\\");
  EXPECT_EQ(Text(4, 2, 12), "readme   txt");
  EXPECT_EQ(Text(3, 2, 12), "DOCS        ");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"DOCS", "README.TXT"}));
}

// The 2200 files and the parent entry do not fit: the list is cut at MaxEntries, the flag is set,
// the buzzer sounds and the top row shows a question mark after the directory name.
TEST_F(PanelsScan, StopsAtTheEntryLimitWithTheMessage) {
  MakeFiles("BIG", 2200);
  Show(1, "C:\\BIG\\");
  EXPECT_EQ(P(1).Count, panels::MaxEntries);
  EXPECT_TRUE(P(1).TooManyFiles);
  EXPECT_TRUE(Beeped(platform::Sound::ErrorBuzz));
  EXPECT_EQ(ui::MessageText(*s, ui::Msg::TooManyFiles), "Unable to show all; too many files");
  EXPECT_NE(Text(1, 2, 38).find("BIG ? "), std::string::npos) << Text(1, 2, 38);

  // The flag is cleared by the next scan.
  console.ClearSounds();
  // The same path is scanned again with three files, so Count is 4 with the parent entry. A flag
  // left over from the long list would show here.
  fs::remove_all(Host("BIG"));
  MakeFiles("BIG", 3);
  Show(1, "C:\\BIG\\");
  EXPECT_FALSE(P(1).TooManyFiles);
  EXPECT_EQ(P(1).Count, 4);
  EXPECT_FALSE(Beeped(platform::Sound::ErrorBuzz));
}

TEST_F(PanelsScan, FilesLeftOutDoNotCountAgainstTheEntryLimit) {
  // A full list of shown files, then more files that the filter leaves out: the scan
  // appends nothing and the list is not too long.
  MakeFiles("", panels::MaxEntries);
  for (int i = 1; i <= 5; ++i) MakeFile("OTHER" + std::to_string(i) + ".DOC");
  P(1).FilterKind = P(1).FilterExt = "TXT";
  P(1).Path = "C:\\";
  // The root has no parent entry, so these files fill the list to exactly MaxEntries.
  // ScanDirectory adds to the entries already there, which is why the second call starts with a
  // full list; a limit test made before the filter would set the flag on the first .DOC file.
  panels::ScanDirectory(*s, 1, "C:\\*.TXT", 0x31);
  ASSERT_EQ(P(1).Count, panels::MaxEntries);
  panels::ScanDirectory(*s, 1, "C:\\*.DOC", 0x31);
  EXPECT_EQ(P(1).Count, panels::MaxEntries);
  EXPECT_FALSE(P(1).TooManyFiles);

  // The same must hold for a whole load, where the directory has five files more than the list can
  // take.
  Show(1, "C:\\");
  EXPECT_EQ(P(1).Count, panels::MaxEntries);
  EXPECT_FALSE(P(1).TooManyFiles);
  EXPECT_FALSE(Beeped(platform::Sound::ErrorBuzz));
}

// Directories pass the filter whatever their name. Of the three files A.TXT alone is left, so the
// count is 1 and the total 5 bytes, not 9, and the bottom row shows the count with the mask.
TEST_F(PanelsScan, FilterCountsOnlyShownFiles) {
  MakeFile("A.TXT", "12345");
  MakeFile("B.DOC", "123");
  MakeFile("NOEXT", "1");
  MakeDir("DIR");
  P(1).FilterKind = "TXT";
  P(1).FilterExt = "TXT";
  Show(1, "C:\\");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"DIR", "A.TXT"}));
  EXPECT_EQ(P(1).FilesListed, 1);
  EXPECT_EQ(P(1).FilesTotalBytes, 5);
  EXPECT_EQ(Text(23, 2, 12), "1 *.TXT     ");
}

// A host name that starts with a dot counts as hidden. The mode is read at scan time, so the panel
// has to be shown again before the count goes from 1 to 2.
TEST_F(PanelsScan, HiddenFilesOnlyInExpertMode) {
  MakeFile(".hidden");
  MakeFile("SHOWN.TXT");
  Show(1, "C:\\");
  EXPECT_EQ(P(1).FilesListed, 1);
  s->settings.ExpertMode = true;
  Show(1, "C:\\");
  EXPECT_EQ(P(1).FilesListed, 2);
}

// The list is "..", AAA, UTIL, Z.TXT. GoToName is used once and emptied, or a later load would
// pull the cursor back to it.
TEST_F(PanelsScan, CursorFollowsGoToNameAndSavedCurrent) {
  MakeDir("SUB/UTIL");
  MakeDir("SUB/AAA");
  MakeFile("SUB/Z.TXT");
  s->panels.GoToName = "UTIL";
  Show(1, "C:\\SUB\\");
  EXPECT_EQ(panels::PlainName(panels::EntryAt(P(1), P(1).Current)), "UTIL");
  EXPECT_TRUE(s->panels.GoToName.empty());

  // A name that is not in the list leaves the cursor on the first entry.
  s->panels.GoToName = "NOTHERE";
  Show(1, "C:\\SUB\\");
  EXPECT_EQ(P(1).Current, 1);

  // Entry 4 is the last one, so it is still accepted. The saved position is set back to 0 once
  // used, and 0 means that none is waiting.
  P(1).SavedCurrent = 4;
  Show(1, "C:\\SUB\\");
  EXPECT_EQ(P(1).Current, 4);
  EXPECT_EQ(P(1).SavedCurrent, 0);
  P(1).SavedCurrent = 9;  // beyond the list
  Show(1, "C:\\SUB\\");
  EXPECT_EQ(P(1).Current, 1);
}

TEST_F(PanelsScan, ChoosingTheDirectory) {
  MakeDir("ONE");
  MakeDir("TWO");
  // Very first loads: the argument wins; the other panel gets the active drive's root.
  s->loop.FirstLoad = s->loop.StartFirstLoad = true;
  // The argument has no closing backslash; the chosen path gets one. The argument is emptied
  // afterwards, so that it serves one load and not the next.
  s->prog.PanelArg1 = "C:\\ONE";
  panels::ChoosePanelDirectory(*s, 1);
  EXPECT_EQ(P(1).Path, "C:\\ONE\\");
  EXPECT_TRUE(s->prog.PanelArg1.empty());
  panels::ChoosePanelDirectory(*s, 2);
  EXPECT_EQ(P(2).Path, "C:\\");
  // Later loads: a kept other-panel path is used once; a root becomes the bare drive.
  s->loop.FirstLoad = s->loop.StartFirstLoad = false;
  s->panels.OtherPanelPath = "C:\\TWO\\";
  panels::ChoosePanelDirectory(*s, 2);
  EXPECT_EQ(P(2).Path, "C:\\TWO\\");
  EXPECT_TRUE(s->panels.OtherPanelPath.empty());
  // "C:" without a backslash means the drive's current directory in DOS, so the mask "C:*.*"
  // follows that directory instead of fixing the root.
  P(1).Path = "C:\\";
  panels::ChoosePanelDirectory(*s, 1);
  EXPECT_EQ(P(1).Path, "C:");
  EXPECT_EQ(P(1).ScanMask, "C:*.*");
}

// Path still names the old directory when the reload starts. ReloadPanel cuts the directory out of
// ScanMask, writes it to Path and also makes it the current directory of DOS.
TEST_F(PanelsScan, ReloadTakesItsDirectoryFromTheScanMask) {
  MakeDir("DOS/UTIL");
  MakeFile("DOS/UTIL/X.COM");
  // Entering a directory: the routine sets ScanMask and asks for a first load.
  P(1).Path = "C:\\";
  P(1).ScanMask = "C:\\DOS\\UTIL\\*.*";
  s->loop.FirstLoad = true;
  panels::ReloadPanel(*s, 1);
  EXPECT_EQ(P(1).Path, "C:\\DOS\\UTIL\\");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"..", "X.COM"}));
  EXPECT_EQ(P(1).ScannedDrive, 'C');
  std::string cur;
  EXPECT_EQ(s->dos.GetCurDir(0, cur), platform::DosOk);
  EXPECT_EQ(cur, "C:\\DOS\\UTIL");
  // A drive change takes the drive's current directory.
  EXPECT_EQ(s->dos.ChDir("C:\\DOS"), platform::DosOk);
  // This mask holds no directory, so the new Path has to come from the ChDir above: C:\DOS. The
  // request is cleared when it is done, or the next reload would be taken for a drive change too.
  s->loop.FirstLoad = false;
  s->panels.DriveChange = true;
  P(1).ScanMask = "C:*.*";
  panels::ReloadPanel(*s, 1);
  EXPECT_EQ(P(1).Path, "C:\\DOS\\");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"..", "UTIL"}));
  EXPECT_FALSE(s->panels.DriveChange);
}

// A directory removed while the panel shows it (by a command, or another program): the
// next reload goes up to the nearest directory still there.
TEST_F(PanelsScan, AGoneDirectoryTakesThePanelToItsNearestParent) {
  // Each pass shows the deepest directory, then removes it alone or together with one or two
  // levels above it. With DOS/UTIL gone, OLD and UTIL are both missing and the panel lands in
  // C:\DOS\. ScanMask has to move with Path, as later reloads read the directory from it.
  MakeDir("DOS/UTIL/OLD");
  MakeFile("DOS/KEEP.TXT");
  for (const auto& [gone, lands] : std::vector<std::pair<std::string, std::string>>{
           {"DOS/UTIL/OLD", "C:\\DOS\\UTIL\\"}, {"DOS/UTIL", "C:\\DOS\\"}, {"DOS", "C:\\"}}) {
    SCOPED_TRACE(gone);
    Show(1, "C:\\DOS\\UTIL\\OLD\\");
    fs::remove_all(Host(gone));
    s->panels.Reload = true;
    panels::ReloadPanel(*s, 1);
    EXPECT_EQ(P(1).Path, lands);
    EXPECT_EQ(P(1).ScanMask, lands + "*.*");
    // The tree is built again for the next pass, since the removal may have taken the levels above
    // and KEEP.TXT with it.
    MakeDir("DOS/UTIL/OLD");
    MakeFile("DOS/KEEP.TXT");
  }
}

// DriveColors counts from drive A at 0. The value 1 for drive C selects colour set 3, and the top
// left corner must be drawn with that set's element 4.
TEST_F(PanelsScan, DriveColourChoosesThePanelSet) {
  s->settings.DriveColors[2] = 1;  // drive C
  Show(1, "C:\\");
  EXPECT_EQ(P(1).ColorSetIndex, 3);
  EXPECT_EQ(Attr(1, 1), config::BuiltInColorSet(3)[4]);
  // With file colours off the panel uses set 2, although the drive's own setting is still 1.
  s->settings.ShowFileColors = false;
  Show(1, "C:\\");
  EXPECT_EQ(P(1).ColorSetIndex, 2);
}

// Drive A may or may not exist here; what matters is that it is not taken for a hard drive.
TEST_F(PanelsScan, DrivesListed) {
  panels::ListDrives(*s);
  EXPECT_NE(s->panels.ExistingDrives.find('C'), std::string::npos);
  EXPECT_NE(s->panels.HardDrives.find('C'), std::string::npos);
  EXPECT_EQ(s->panels.HardDrives.find('A'), std::string::npos);
}

}  // namespace
}  // namespace pellmar::testing
