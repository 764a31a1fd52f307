// The file commands run through the whole program on a scripted console: where the
// cursor lands after a command, that both panels are read again, that the key bar follows
// the tags the command cleared, and that a structure walk cut short leaves the panel in
// its own directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/core_fixture.hpp"
#include "panels/scan.hpp"

namespace pellmar::testing {
namespace {

namespace k = ui::key;
using ::testing::HasSubstr;
using ::testing::Not;

using FileOpsProgram = CoreTest;

std::string CurrentName(Session& s) {
  auto& p = s.ActiveP();
  if (p.Current < 1 || p.Current > static_cast<int>(p.Entries.size())) return "?";
  return panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]);
}

std::vector<std::string> Names(const panels::PanelState& p) {
  std::vector<std::string> out;
  for (const auto& e : p.Entries) out.push_back(panels::PlainName(e));
  return out;
}

TEST_F(FileOpsProgram, CommandsPutTheCursorOnTheNewName) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("SRC/SUB");
  MakeFile("SRC/A.TXT", "alpha");
  MakeFile("SRC/M.TXT", "mike");
  MakeDir("DST");
  // The cursor starts on ".."; each case finds what the ones before it left.
  struct Case {
    std::vector<uint8_t> keys;
    std::string typed, expected;
  } cases[] = {
      {{k::F7}, "NEWDIR", "NEWDIR"},
      // "..", NEWDIR, SUB, A.TXT, M.TXT
      {{k::Down, k::Down, k::Down, k::F5}, "COPY.TXT", "COPY.TXT"},
      // "..", NEWDIR, SUB, A.TXT, COPY.TXT, M.TXT
      {{k::Down, k::Down, k::Down, k::F6}, "B.TXT", "B.TXT"},
      // "..", NEWDIR, SUB, B.TXT, COPY.TXT, M.TXT
      {{k::Down, k::Down, k::F6}, "SUB2", "SUB2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    for (uint8_t key : c.keys) Key(key);
    Text(c.typed);
    Key(k::Enter);
    Run({"C:\\SRC", "C:\\DST"});
    EXPECT_EQ(s->ActiveP().Path, "C:\\SRC\\");
    EXPECT_EQ(CurrentName(*s), c.expected) << ::testing::PrintToString(Names(s->ActiveP()));
  }
  EXPECT_TRUE(fs::is_directory(Host("SRC/newdir")));
  EXPECT_TRUE(fs::is_directory(Host("SRC/sub2")));
  EXPECT_EQ(fs::file_size(Host("SRC/copy.txt")), 5u);
}

TEST_F(FileOpsProgram, TaggedCopyReadsTheOtherPanelAgainAndTheBarFollowsTheTags) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("SRC/A.TXT", "alpha");
  MakeFile("SRC/B.TXT", "bravo");
  MakeDir("DST");
  Key(k::Down);
  Key(k::Ins);  // tags A.TXT, the cursor goes on to B.TXT
  Key(k::Ins);
  Key(k::F5);
  Key(k::Enter);  // the offered target: the other panel's directory
  Run({"C:\\SRC", "C:\\DST"});
  EXPECT_EQ(fs::file_size(Host("DST/A.TXT")) + fs::file_size(Host("DST/B.TXT")), 10u);
  EXPECT_THAT(Names(s->OtherP()), ::testing::IsSupersetOf({"A.TXT", "B.TXT"}));
  for (const auto& e : s->ActiveP().Entries) EXPECT_FALSE(e.Tagged);
  std::string bar;
  for (int r = 1; r <= s->video.Rows; ++r)
    if (Row(r).find("F1Help") != std::string::npos) bar = Row(r);
  EXPECT_THAT(bar, HasSubstr("RenMov"));
  EXPECT_THAT(bar, HasSubstr("Delete"));
}

TEST_F(FileOpsProgram, StructureCopyCutShortLeavesThePanelInItsDirectory) {
  WriteConfig([](config::Settings& st) {
    st.StatusPanelShown = false;
    st.ExpertMode = true;
  });
  MakeFile("SRC/TREE/A.TXT", "alpha");
  MakeFile("SRC/TREE/INNER/B.TXT", "bravo");
  MakeFile("SRC/Z.TXT", "zulu");
  MakeDir("DST");
  // A FIFO cannot be copied: the walk stops inside the structure.
  ASSERT_EQ(mkfifo(Host("SRC/TREE/PIPE").c_str(), 0644), 0);
  Key(k::Down);   // TREE
  Key(k::AltF5);  // Xcopy
  Key('Y');
  Key(k::Enter);  // "Unable to complete operation"
  Run({"C:\\SRC", "C:\\DST"});
  EXPECT_EQ(s->ActiveP().Path, "C:\\SRC\\");
  EXPECT_THAT(Names(s->ActiveP()), ::testing::IsSupersetOf({"TREE", "Z.TXT"}));
  EXPECT_TRUE(fs::is_directory(Host("DST/TREE")) || fs::is_directory(Host("DST/tree")));
  EXPECT_THAT(Names(s->OtherP()), ::testing::Contains("TREE"));
}

}  // namespace
}  // namespace pellmar::testing
