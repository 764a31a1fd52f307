// The pieces of Find files below the walk: the 8.3 form of a pattern, the text search in
// one file (case, block seams, files that must not be opened) and the found-files list
// file read back, also when it is damaged.
#include "panels/file_search.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "fileops/fileops_fixture.hpp"
#include "panels/found_list.hpp"
#include "ui/text_lines.hpp"

namespace pellmar::panels {
namespace {

using fileops_test::FileOpsTest;
using testing::WriteHost;
namespace fs = std::filesystem;

// Name and extension are cut separately, to eight and three characters, and blanks around the
// extension are dropped. A pattern that already fits comes back unchanged, including a final dot
// with nothing after it.
TEST(FindPattern, ShortenedToEightDotThree) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"LONGFILENAME.TEXT", "LONGFILE.TEX"}, {"*.BAK", "*.BAK"},  {"ABCDEFGHIJ", "ABCDEFGH"},
      {"ABCDEFGHI. X ", "ABCDEFGH.X"},       {"A.HTML", "A.HTM"}, {"*.", "*."}};
  for (const Case& c : cases) EXPECT_EQ(ShortenPattern(c.in), c.out) << c.in;
  // Drive letters and paths are refused, as a pattern may name files only.
  EXPECT_TRUE(BadFindPattern("C:*.*"));
  EXPECT_TRUE(BadFindPattern("\\*.H"));
  EXPECT_FALSE(BadFindPattern("*.H"));
}

TEST(TextSearchInMemory, FindsExactBytesOnly) {
  TextSearch abc("abc");
  EXPECT_TRUE(abc.Find("xxabc", 5));
  EXPECT_FALSE(abc.Find("xxABC", 5));
  EXPECT_FALSE(abc.Find("ab", 2));
  // The length is given explicitly because the pattern contains a zero byte. Taken as a C string
  // it would end after \xE4 and wrongly match the single byte searched below.
  TextSearch high(std::string_view("\xE4\x00z", 3));
  EXPECT_FALSE(high.Find("\xE4", 1));
}

using FileSearchTest = FileOpsTest;

// The text is 25 bytes long, more than the smallest block of 16, so one match can lie across three
// blocks: starting at offset 14 it ends at offset 38.
TEST_F(FileSearchTest, MatchesOnEveryBlockSeamAndAtTheEnds) {
  const std::string text = "needle-of-26-characters!!";
  for (size_t block : {size_t{16}, size_t{64}, size_t{4096}}) {
    TextSearch search(text, block);
    // A match starting at every offset around the first seams.
    for (size_t at = 0; at < 3 * block; at += 7) {
      std::string bytes(at, 'x');
      bytes += text;
      bytes += std::string(5, 'y');
      WriteHost(H("F.TXT"), bytes);
      EXPECT_EQ(search.FileContains(*s, "C:\\F.TXT"), Contains::Yes) << block << " " << at;
    }
    // The filler repeats the first letter of the text, so each byte looks like a start, and the
    // file ends after 20 of the 25 bytes. Neither the false starts nor the unfinished match may
    // count.
    WriteHost(H("F.TXT"), std::string(3 * block, 'n') + text.substr(0, 20));
    EXPECT_EQ(search.FileContains(*s, "C:\\F.TXT"), Contains::No);
  }
  TextSearch search(text, 16);
  WriteHost(H("E.TXT"), "");
  EXPECT_EQ(search.FileContains(*s, "C:\\E.TXT"), Contains::No);
  // A file that does not exist gives the same answer as one without the text, so the caller needs
  // no separate error case.
  EXPECT_EQ(search.FileContains(*s, "C:\\NONE.TXT"), Contains::No);
  // A stop between blocks ends the search of the file.
  WriteHost(H("L.TXT"), std::string(1000, 'x') + text);
  // The match stands after 1000 bytes, many blocks of 16 away, and the callback asks for a stop
  // each time. The search must therefore report the interruption before it gets to the match.
  EXPECT_EQ(search.FileContains(*s, "C:\\L.TXT", [] { return true; }), Contains::Interrupted);
}

TEST_F(FileSearchTest, FifosSocketsAndDevicesAreNeverOpened) {
  ASSERT_EQ(mkfifo(H("PIPE").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sp = H("SOCK").string();
  // The path must be shorter than sun_path so that the copy fits and the zero-filled structure
  // still supplies the terminator.
  ASSERT_LT(sp.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sp.c_str(), sp.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The link leads to an endless device, so the check has to look at the target and not at the
  // link itself.
  fs::create_symlink("/dev/zero", H("ZERO"));
  TextSearch search("x");
  // Each would block or read for ever if it were opened.
  EXPECT_EQ(search.FileContains(*s, "C:\\PIPE"), Contains::No);
  EXPECT_EQ(search.FileContains(*s, "C:\\SOCK"), Contains::No);
  EXPECT_EQ(search.FileContains(*s, "C:\\ZERO"), Contains::No);
  close(sock);
}

TEST(TextLines, LineEndsLimitsAndLongLines) {
  ui::TextLines t = ui::SplitTextLines("a\r\nb\nc", 10, 80);
  EXPECT_EQ(t.Lines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(t.Cut);
  // The arguments after the text are the limits for lines and for characters per line. What goes
  // beyond 80 characters is dropped up to the line end, so "next" is the second line and not the
  // 126th.
  t = ui::SplitTextLines(std::string(10000, 'x') + "\r\nnext\r\n", 10, 80);
  ASSERT_EQ(t.Lines.size(), 2u);
  EXPECT_EQ(t.Lines[0], std::string(80, 'x'));
  EXPECT_EQ(t.Lines[1], "next");
  t = ui::SplitTextLines(std::string(80, 'x') + "\r\n", 10, 80);
  EXPECT_EQ(t.Lines[0], std::string(80, 'x'));
  t = ui::SplitTextLines("1\n2\n3\n", 2, 80);
  EXPECT_EQ(t.Lines.size(), 2u);
  EXPECT_TRUE(t.Cut);
  // Two lines with a limit of two are not cut: the final line end does not begin a third line.
  EXPECT_FALSE(ui::SplitTextLines("1\n2\n", 2, 80).Cut);
}

// Swap drive and base name together give C:\PELLMAR.LST, the file that the cases below write.
TEST_F(FileSearchTest, FoundListFileReadBackAndDamaged) {
  s->settings.SwapDrive = 'C';
  s->prog.BaseName = "PELLMAR";
  struct Case {
    std::string bytes;
    // The position is returned as it was read and not fitted to the list: the third case has
    // position 3 with a single path. Text that is not a number gives 0, but the lines after it are
    // still read.
    int position;
    size_t paths;
  } cases[] = {
      {"2\r\nC:\\A.TXT\r\nC:\\B\\C.TXT\r\n", 2, 2},
      {"x\r\nC:\\A.TXT\r\n", 0, 1},                      // no number: no list
      {"3\nC:\\A\n\nC:\\AFTER\n", 3, 1},                 // an empty line ends the list
      {"1\r\n" + std::string(500, 'P') + "\r\n", 1, 1},  // cut to a menu line
      {std::string("\x00\xFF\x1A", 3), 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    WriteHost(H("PELLMAR.LST"), c.bytes);
    FoundListFile f = ReadFoundList(*s, 1000);
    EXPECT_EQ(f.Position, c.position);
    ASSERT_EQ(f.Paths.size(), c.paths);
    for (const auto& p : f.Paths) EXPECT_LE(p.size(), MaxFoundLine);
  }
  // The file holds 1500 paths and the limit is 1000, so the rest is left out and Cut tells the
  // caller so.
  std::string many = "5\r\n";
  for (int i = 0; i < 1500; ++i) many += "C:\\F" + std::to_string(i) + "\r\n";
  WriteHost(H("PELLMAR.LST"), many);
  FoundListFile f = ReadFoundList(*s, 1000);
  EXPECT_EQ(f.Paths.size(), 1000u);
  EXPECT_TRUE(f.Cut);
  fs::remove(H("PELLMAR.LST"));
  EXPECT_EQ(ReadFoundList(*s, 1000).Position, 0);
}

}  // namespace
}  // namespace pellmar::panels
