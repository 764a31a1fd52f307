// Text, number and path formatting rules.
#include "ui/format.hpp"

#include <fstream>

#include "screen_fixture.hpp"

namespace pellmar::ui {
namespace {

// The Cut functions only shorten, the Pad functions fill up and the Fit functions do both.
// CutRight drops the end, whereas both Fit functions keep it: twelve letters in width 8 become two
// dots and the last six.
TEST(UiFormat, ShorteningAndFitting) {
  const std::string ten = "abcdefghij";
  // 40 characters cut to 20 leave the three of the root, two dots and the last 15.
  const std::string path40 = "C:\\" + std::string(37, 'x');
  struct Case {
    std::string got, want;
  } cases[] = {
      {CutRight(ten, 8), "abcdef.."},
      {CutRight(ten, 10), ten},
      {CutMiddle(path40, 20), "C:\\.." + std::string(15, 'x')},
      {CutMiddle("C:\\DOS", 20), "C:\\DOS"},
      {FitLeft("abcde", 8), "abcde   "},
      {FitLeft("abcdefghijkl", 8), "..ghijkl"},
      {FitRight("abc", 6), "   abc"},
      {FitRight("abcdefghijkl", 8), "..ghijkl"},
      {PadRight("ab", 5, '.'), "ab..."},
      {PadRight("abcdef", 3, '.'), "abcdef"},
      {PadLeft("ab", 4), "  ab"},
      {PadLeft("ab", 0), ""},
      {Spaces(3), "   "},
      {Spaces(-1), ""},
      {RepeatChar('-', 0), ""},
      {Trim("  a b  "), "a b"},
      {Trim("   "), ""},
      {TrimRightControl("text \r\n\t "), "text"},
  };
  // All the calls have run by now, while the table was filled; the loop only compares texts.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(CutMiddle(path40, 20).size(), 20u);
}

// One case rule for every screen: the DOS pairs of code page 437, whatever the text is.
TEST(UiFormat, CaseFollowsCodePage437) {
  struct Case {
    const char *lower, *upper;
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"\x82t\x82", "\x90T\x90"},                                // été, ÉTÉ
      {"\x81nter", "\x9ANTER"},                                  // ünter
      {"\x84\x86\x87\x91\x94\xA4", "\x8E\x8F\x80\x92\x99\xA5"},  // äåçæöñ
  };
  // Checked in both directions, so a pair known to only one of the two functions fails: \x82 must
  // give \x90 and \x90 must give \x82 again.
  for (const Case& c : cases) {
    EXPECT_EQ(UpperText(c.lower), c.upper) << c.lower;
    EXPECT_EQ(LowerText(c.upper), c.lower) << c.upper;
  }
  // Letters without a partner in the code page, and everything else, stay as they are.
  const std::string single = "\xA0\xA1\xE1\x98\xC4 1_~";  // á í ß ÿ ─
  EXPECT_EQ(UpperText(single), single);
  EXPECT_EQ(LowerText(single), single);
}

TEST(UiFormat, Numbers) {
  // The Real functions take values beyond the int range and round to a whole number, so 1.6 gives
  // 2. A comma appears from the fourth digit on. TwoDigits fills with a zero, TwoWide with a
  // blank.
  struct Case {
    std::string got, want;
  } cases[] = {
      {PluralS(0), "s"},
      {PluralS(1), ""},
      {PluralS(2), "s"},
      {TwoDigits(7), "07"},
      {TwoDigits(12), "12"},
      {TwoWide(7), " 7"},
      {TwoWide(31), "31"},
      {IntText(0), "0"},
      {IntText(-42), "-42"},
      {IntTextCommas(999), "999"},
      {IntTextCommas(1000), "1,000"},
      {IntTextCommas(123456), "123,456"},
      {IntTextCommas(1234567), "1,234,567"},
      {IntTextCommas(2147483647), "2,147,483,647"},
      {RealText(2.5e9 + 0.4), "2500000000"},
      {RealText(1.6), "2"},
      {RealTextCommas(12345678901.0), "12,345,678,901"},
      {RealTextCommas(0), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(TextToInt("1234"), 1234);
  EXPECT_EQ(TextToInt(" 42 "), 42);
  EXPECT_EQ(TextToInt("-7"), -7);
  // A number too large for an int stops at the largest one instead of wrapping round.
  EXPECT_EQ(TextToInt("99999999999"), 2147483647);
}

TEST(UiFormat, PathRules) {
  // Part 1 ends with the last backslash or colon and part 2 is what follows, so "C:EDIT.COM"
  // splits after the colon. StripBackslash keeps the root's backslash and even adds it to "C:",
  // because a bare drive means its current directory. DirNoRoot does the reverse: the root becomes
  // "C:", any other directory gets a closing backslash.
  struct Case {
    std::string got, want;
  } cases[] = {
      {PathPart("C:\\DOS\\EDIT.COM", 1), "C:\\DOS\\"},
      {PathPart("C:\\DOS\\EDIT.COM", 2), "EDIT.COM"},
      {PathPart("C:EDIT.COM", 1), "C:"},
      {PathPart("EDIT.COM", 1), ""},
      {PathPart("EDIT.COM", 2), "EDIT.COM"},
      {AddBackslash("C:\\DOS"), "C:\\DOS\\"},
      {AddBackslash("C:\\"), "C:\\"},
      {AddBackslash(""), "\\"},
      {StripBackslash("C:\\DOS\\"), "C:\\DOS"},
      {StripBackslash("C:\\"), "C:\\"},
      {StripBackslash("C:"), "C:\\"},
      {StripBackslash("C:\\DOS"), "C:\\DOS"},
      {DirNoRoot("C:\\DOS"), "C:\\DOS\\"},
      {DirNoRoot("C:\\"), "C:"},
      {DirNoRoot("C:"), "C:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Adds nothing to the screen fixture; these tests need its session and its temporary directory,
// which serves as drive C.
class UiFormatFiles : public testing::ScreenTest {};

TEST_F(UiFormatFiles, ExistenceTests) {
  // Created in lower case on the host and asked for in upper case, as DOS names ignore case.
  std::filesystem::create_directory(dir.Root() / "sub");
  std::ofstream(dir.Root() / "sub" / "a.txt") << "x";
  EXPECT_TRUE(FileExists(*s, "C:\\SUB\\A.TXT"));
  EXPECT_FALSE(FileExists(*s, "C:\\SUB\\B.TXT"));
  EXPECT_FALSE(FileExists(*s, "C:\\SUB"));  // a directory is not a file
  EXPECT_FALSE(FileExists(*s, ""));

  // Sets a known current directory first, so that the check at the end can tell whether DirExists
  // moved it.
  ASSERT_EQ(s->dos.ChDir("C:\\"), 0);
  EXPECT_TRUE(DirExists(*s, "C:\\SUB"));
  // The failing call comes last, so the current directory must also survive a directory that is
  // not there.
  EXPECT_FALSE(DirExists(*s, "C:\\NONE"));
  std::string cur;
  EXPECT_EQ(s->dos.GetCurDir('C', cur), platform::DosOk);
  EXPECT_EQ(cur, "C:\\");  // the current directory comes back
}

TEST(UiFormatDrives, DirExistsOnAnotherDriveLeavesThatDriveThere) {
  // Declared before the session so that both drives and the console outlive it; locals are
  // destroyed in reverse order.
  testing::TempDrive c, d;
  std::filesystem::create_directory(d.Root() / "deep");
  platform::ScriptedConsole console;
  Session s(console, "C:" + c.Root().string() + ";D:" + d.Root().string());
  ASSERT_EQ(s.dos.SetCurrentDrive('C'), 0);
  // On a drive that is not current, the directory asked about becomes that drive's current one.
  // Callers must expect this side effect: D: ends up in \DEEP while C: stays at its root.
  EXPECT_TRUE(DirExists(s, "D:\\DEEP"));
  std::string dirD, dirC;
  EXPECT_EQ(s.dos.GetCurDir('D', dirD), platform::DosOk);
  EXPECT_EQ(s.dos.GetCurDir('C', dirC), platform::DosOk);
  EXPECT_EQ(dirD, "D:\\DEEP");
  EXPECT_EQ(dirC, "C:\\");
}

}  // namespace
}  // namespace pellmar::ui
