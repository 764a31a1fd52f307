// qxv on the real binary in a pseudo-terminal: text, UTF-8 and hex views, wrapping,
// search both ways, going to a line or offset, the end of a 10 GB sparse file, the
// colours of the configuration, and the files it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

// A program directory with its own copy of qxv (and PELLMAR.INI when a test wants one),
// so that no configuration of the build tree gets in.
struct QxvFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse: prog and files take their paths from
  // dir, and run, declared last, lets go of the program before dir itself goes.
  TempDir dir;
  fs::path prog = fs::path(dir.Path) / "prog";
  fs::path files = fs::path(dir.Path) / "files";
  std::unique_ptr<PtyRunner> run;

  void SetUp() override {
    fs::create_directories(prog);
    fs::create_directories(files);
    fs::copy_file(QXV_BINARY, prog / "qxv");
  }
  // The unnamed stream closes at the end of its statement, so the bytes are in the file before the
  // path is returned. Binary mode and the std::string length let a test write CRs, NULs and broken
  // UTF-8 exactly.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(files / name, std::ios::binary) << bytes;
    return (files / name).string();
  }
  // Maps C: to the temporary directory, so files/x is also C:\FILES\X. The key bar's last label
  // shows that the view is up; WaitIdle then lets the drawing settle before rows are read. With 25
  // rows, row 1 is the status line, 2 to 24 hold the 23 text rows and 25 is the key bar. A second
  // call replaces the runner of the first.
  void Start(const std::string& file, int rows = 25) {
    run = std::make_unique<PtyRunner>(
        (prog / "qxv").string(),
        PtyRunner::Options{.Args = {file}, .Env = {"PELLMAR_DRIVES=C:" + dir.Path}, .Rows = rows});
    ASSERT_TRUE(run->Started());
    ASSERT_TRUE(run->WaitFor("F10Quit"));
    ASSERT_TRUE(run->WaitIdle());
  }
  std::string Row(int r) {
    std::string row = run->Row(r);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and "" comes back. Leading blanks stay.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  void Keys(const std::string& script) {
    run->Type(script);
    ASSERT_TRUE(run->WaitIdle());
  }
};

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(QxvFixture, ShowsATextFileWithItsStatusAndKeyBarAndGivesTheTerminalBack) {
  Start(Write("note.txt", "alpha\nbeta\tx\r\ngamma\n"));
  EXPECT_EQ(Row(2), "alpha");
  EXPECT_EQ(Row(3), "beta    x");  // the tab to column 9, the CR not shown
  EXPECT_EQ(Row(4), "gamma");
  EXPECT_EQ(Row(5), "");
  EXPECT_NE(Row(1).find("note.txt"), std::string::npos);
  EXPECT_NE(Row(1).find("Line 1  100%  Wrap"), std::string::npos) << Row(1);
  // Each key takes eight columns, the name and then its label padded with blanks. F10Quit fills
  // seven, and Row drops the blank in column 80.
  EXPECT_EQ(Row(25),
            "F1Help  F2UnwrapF3      F4Hex   F5GoTo  F6      F7SearchF8      F9      F10Quit");
  // The colours of the default colour set: text, status line, key names and labels.
  EXPECT_EQ(run->Attr(2, 1), 0x1B);
  EXPECT_EQ(run->Attr(1, 1), 0x70);
  // Column 1 lies in the key name "F1", column 3 is the first letter of its label "Help".
  EXPECT_EQ(run->Attr(25, 1), 0x74);
  EXPECT_EQ(run->Attr(25, 3), 0x70);
  EXPECT_FALSE(run->CursorVisible());

  run->Type("<f10>");
  ASSERT_TRUE(run->WaitExit());
  EXPECT_EQ(run->ExitCode(), 0);
  // The normal screen comes back as it was: nothing of the view is printed on it.
  const std::string& out = run->Output();
  // Only what follows the last switch back to the normal screen counts, since "alpha" was rightly
  // written before it.
  size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_EQ(out.find("alpha", left), std::string::npos);
}

TEST_F(QxvFixture, ShowsUtf8AsItsCharactersAndEverythingElseAsCp437Glyphs) {
  // A hex escape swallows every hex digit after it, so the literals are split where an "e" or "bc"
  // follows one. The bar closing each line keeps its end visible, as Row trims blanks.
  Start(Write("utf8.txt",
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x80\x93 ok|\n"  // Grüße 日本語 – ok|
              "cafe\xCC\x81|\n"                                            // e + combining acute
              "\xFF\xFE\x82|\n"                                            // no UTF-8: CP437 glyphs
              "\x1B[31mred\x07|\n"                                         // controls as glyphs
              "a\xE2\x80\xAE"
              "bc|\n"));  // a bidi override
  EXPECT_EQ(Row(2),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x80\x93 ok|");
  EXPECT_EQ(Row(3), "cafe\xCC\x81|");
  EXPECT_EQ(Row(4), " \xE2\x96\xA0\xC3\xA9|")
      << "0xFF as a blank, 0xFE as a square, 0x82 as e-acute";
  EXPECT_EQ(Row(5), "\xE2\x86\x90[31mred\xE2\x80\xA2|");
  EXPECT_EQ(Row(6), "a?bc|");
  // The file's 0x07 byte reached the terminal as a bullet glyph, not as a control character.
  EXPECT_EQ(run->Bells(), 0);
  // Moving on redraws what changed without shifting anything.
  Keys("<down><up>");
  EXPECT_EQ(Row(2),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x80\x93 ok|");
}

TEST_F(QxvFixture, HexModeShowsSixteenBytesARowWithTheirGlyphs) {
  // The length is given because the bytes hold a NUL, where a plain C string would end. The 19
  // bytes make one full row of 16 and a second of three.
  Start(Write("data.bin", std::string("Hello, hex world\x01\x00\xFF", 19)));
  Keys("<f4>");
  EXPECT_EQ(Row(2),
            "0000000000  48 65 6C 6C 6F 2C 20 68\xE2\x94\x82"
            "65 78 20 77 6F 72 6C 64  Hello, hex world");
  // The glyph column starts after 61 columns: 10 for the offset, 2 blanks, 47 for sixteen bytes
  // and 2 blanks. This row's bytes end after 20, which leaves 41 blanks. The glyphs of 00 and FF
  // are blank and are trimmed.
  EXPECT_EQ(Row(3), "0000000010  01 00 FF" + std::string(41, ' ') + "\xE2\x98\xBA");
  EXPECT_NE(Row(1).find("Offset 0000000000  100%  Hex"), std::string::npos) << Row(1);
  EXPECT_NE(Row(25).find("F4Text"), std::string::npos);
  Keys("<f4>");
  EXPECT_EQ(Row(2).substr(0, 16), "Hello, hex world");
}

TEST_F(QxvFixture, SearchesForwardsAndBackwardsAndSaysWhenNothingIsFound) {
  std::string text =
      Lines(1, 299) + "the Needle here\n" + Lines(301, 599) + "a needle again\n" + Lines(601, 700);
  Start(Write("hay.txt", text));
  Keys("<f7>NEEDLE<enter>");
  EXPECT_TRUE(run->ScreenContains("the Needle here"));
  EXPECT_NE(Row(1).find("Line 294"), std::string::npos) << Row(1);  // six rows above the match
  int row = 0;
  for (int r = 2; r <= 24; ++r)
    if (Row(r) == "the Needle here") row = r;
  ASSERT_GT(row, 0);
  // "the " fills columns 1 to 4, so column 5 is the first letter of the match and column 1 lies
  // outside it.
  EXPECT_EQ(run->Attr(row, 5), 0x20);  // the match in the cursor bar colour
  EXPECT_EQ(run->Attr(row, 1), 0x1B);
  Keys("<s-f7>");
  EXPECT_TRUE(run->ScreenContains("a needle again"));
  EXPECT_FALSE(run->ScreenContains("the Needle here"));
  Keys("<a-f7>");
  EXPECT_TRUE(run->ScreenContains("the Needle here"));
  Keys("<f7><c-t>haystack<enter>");
  EXPECT_TRUE(run->ScreenContains("Unable to find \"haystack\"")) << run->ScreenText();
  Keys("<esc>");
  EXPECT_TRUE(run->ScreenContains("the Needle here"));
}

TEST_F(QxvFixture, GoesToALineAnOffsetOrAPercentage) {
  Start(Write("lines.txt", Lines(1, 1000)));
  Keys("<f5>500<enter>");
  EXPECT_EQ(Row(2), "line 500");
  EXPECT_NE(Row(1).find("Line 500"), std::string::npos);
  Keys("<f5>0x10<enter>");
  EXPECT_EQ(Row(2), "line 3");  // offset 16 is inside line 3
  Keys("<f5>100%<enter>");
  EXPECT_EQ(Row(24), "line 1000");
  Keys("<f5>seven<enter>");
  EXPECT_TRUE(run->ScreenContains("Not a line number: seven"));
  Keys("<esc>");
  Keys("<home>");
  EXPECT_EQ(Row(2), "line 1");
  Keys("<end>");
  EXPECT_EQ(Row(24), "line 1000");
  EXPECT_NE(Row(1).find("Line 978"), std::string::npos) << Row(1);
}

TEST_F(QxvFixture, NamesTheLineAfterAJumpOnceTheCountGetsThere) {
  // 40 MiB of numbered lines of 8 bytes: too far to count at once, counted while idle.
  std::string text;
  // 40 << 17 is 5,242,880 lines, which still fits the seven digits; at 8 bytes each that makes 40
  // MiB. Each line's text is its own number, so the status line can be checked against the row.
  const int lines = 40 << 17;
  text.reserve(static_cast<size_t>(lines) * 8);
  char buf[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(buf, sizeof buf, "%07d\n", i);
    text += buf;
  }
  Start(Write("many.txt", text));
  run->Type("<end>");
  ASSERT_TRUE(run->WaitFor("5242880"));
  // The last line shows before its number is known, hence the separate, longer wait. The top row
  // is 5,242,880 - 22 = 5,242,858.
  ASSERT_TRUE(run->WaitFor("Line 5,242,858  100%", 20000)) << Row(1);
  EXPECT_EQ(Row(2), "5242858");
  Keys("<up>");
  EXPECT_NE(Row(1).find("Line 5,242,857"), std::string::npos) << Row(1);
}

TEST_F(QxvFixture, WrapsLongLinesOrCutsThemAndScrollsSideways) {
  std::string longLine(100, 'a');
  longLine += "END";
  Start(Write("long.txt", longLine + "\nnext\n"));
  EXPECT_EQ(Row(2), std::string(80, 'a'));
  EXPECT_EQ(Row(3), std::string(20, 'a') + "END");
  EXPECT_EQ(Row(4), "next");
  Keys("<f2>");
  EXPECT_EQ(Row(2), std::string(80, 'a'));
  EXPECT_EQ(Row(3), "next");
  EXPECT_NE(Row(1).find("Col 1"), std::string::npos);
  // The label names what the key would do next: "Wrap" while lines are cut, "Unwrap" while they
  // are wrapped.
  EXPECT_NE(Row(25).find("F2Wrap  "), std::string::npos);
  // The three keys move the view 41 columns, from Col 1 to Col 42. Of the 100 letters 59 remain,
  // followed by END.
  Keys("<c-right><c-right><right>");
  EXPECT_EQ(Row(2), std::string(59, 'a') + "END");
  EXPECT_NE(Row(1).find("Col 42"), std::string::npos) << Row(1);
}

TEST_F(QxvFixture, OpensTheEndOfATenGigabyteSparseFileAtOnce) {
  std::string path = (files / "huge.img").string();
  {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The shift must be done in off_t, as 10 << 30 does not fit a 32-bit int.
    const off_t size = off_t{10} << 30;
    // Sets the size without writing data; the hole reads as zero bytes and takes next to no disk
    // space.
    ASSERT_EQ(ftruncate(fd, size), 0);
    // The leading newline ends the huge run of zeros, so THE END is a line of its own. The sizeof
    // - 1 below leaves out the closing NUL, and the write ends exactly at the file's size.
    const char tail[] = "\nTHE END\n";
    ASSERT_EQ(pwrite(fd, tail, sizeof tail - 1, size - static_cast<off_t>(sizeof tail - 1)),
              static_cast<ssize_t>(sizeof tail - 1));
    close(fd);
  }
  Start(path);
  EXPECT_EQ(Row(2), "");
  Keys("<end>");
  EXPECT_EQ(Row(24), "THE END");
  EXPECT_NE(Row(1).find("100%"), std::string::npos) << Row(1);
  // Hex mode's last row can take a moment on a loaded machine: wait for it, not for quiet.
  run->Type("<pgup><f4><end>");
  // 10 GiB is 0x280000000, so the last row of 16 bytes starts at 0x27FFFFFF0; half of the size,
  // checked below, is 0x140000000.
  EXPECT_TRUE(run->WaitFor("027FFFFFF0 "));
  ASSERT_TRUE(run->WaitIdle());
  EXPECT_EQ(Row(24).substr(0, 11), "027FFFFFF0 ");
  Keys("<f5>50%<enter>");
  EXPECT_NE(Row(1).find("Offset 0140000000"), std::string::npos) << Row(1);
}

TEST_F(QxvFixture, TakesTheColoursOfTheConfiguration) {
  config::Settings st;
  config::SetDefaultSettings(st, "PELLMAR", 1);
  st.ColorMode = 1;
  // The configuration has to lie beside the copied program before Start runs it.
  std::ofstream(prog / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);
  Start(Write("note.txt", "alpha\n"));
  EXPECT_EQ(run->Attr(2, 1), 0x0B);  // slot 3 of set 1
  EXPECT_EQ(run->Attr(1, 1), 0x70);
}

TEST_F(QxvFixture, OpensAnEmptyFileAndADosPathThroughTheDriveMap) {
  Start(Write("empty.txt", ""));
  EXPECT_NE(Row(1).find("Line 1  100%"), std::string::npos) << Row(1);
  // With no line to move to, these keys must leave the view usable, and the search must still end
  // in its message.
  Keys("<end><pgdn><down><f7>x<enter>");
  EXPECT_TRUE(run->ScreenContains("Unable to find \"x\""));
  Keys("<esc>");
  Keys("<f4><end><f7>zz<enter>");
  // In hex mode the search box takes hex bytes or a quoted text, and zz is neither.
  EXPECT_TRUE(run->ScreenContains("Not hex bytes or a \"text\": zz"));
  Keys("<esc>");
  Keys("<f10>");
  ASSERT_TRUE(run->WaitExit());
  EXPECT_EQ(run->ExitCode(), 0);

  Write("Long Name.txt", "reached by its alias\n");
  // The alias drops the blank, keeps six letters and adds ~1, so Long Name.txt becomes
  // LONGNA~1.TXT.
  Start("C:\\FILES\\LONGNA~1.TXT");
  EXPECT_EQ(Row(2), "reached by its alias");
  run->Type("<f10>");
  ASSERT_TRUE(run->WaitExit());
  // A DOS name relative to the current directory, in the case DOS names are typed.
  Write("readme.txt", "found without regard to case\n");
  // Start sets no working directory, which a relative name needs, so the runner is built here.
  run = std::make_unique<PtyRunner>((prog / "qxv").string(),
                                    PtyRunner::Options{.Args = {"README.TXT"},
                                                       .Env = {"PELLMAR_DRIVES=C:" + dir.Path},
                                                       .WorkDir = files.string()});
  ASSERT_TRUE(run->WaitFor("found without regard to case"));
}

struct Refused {
  const char* what;
  std::string arg;
  const char* says;
};

TEST_F(QxvFixture, RefusesWhatItCannotShowWithAClearMessage) {
  fs::create_directories(files / "dir");
  std::string fifo = (files / "pipe").string();
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here; a program
  // that just opened it would never reach its exit.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Refused cases[] = {
      {"missing", (files / "nothing.txt").string(), "No such file or directory"},
      {"directory", (files / "dir").string(), "is a directory"},
      {"fifo", fifo, "not a regular file"},
  };
  for (const auto& c : cases) {
    // Start would wait for a key bar that a refused file never brings up, so each case has a
    // runner of its own.
    PtyRunner r((prog / "qxv").string(), {.Args = {c.arg}});
    ASSERT_TRUE(r.WaitExit()) << c.what;
    EXPECT_EQ(r.ExitCode(), 1) << c.what;
    EXPECT_TRUE(r.ScreenContains(c.says)) << c.what << ": " << r.ScreenText();
  }
  PtyRunner none((prog / "qxv").string(), {});
  ASSERT_TRUE(none.WaitExit());
  // A wrong call gives 2, a file that cannot be shown gives 1.
  EXPECT_EQ(none.ExitCode(), 2);
  EXPECT_TRUE(none.ScreenContains("Usage: qxv FILE"));
}

}  // namespace
}  // namespace pellmar::e2e
