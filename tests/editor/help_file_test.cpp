// The help file and its source: the shipped help texts through the compiler and back,
// every topic a dialog names, the record layout, and damaged files and sources.
#include "editor/help_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/scramble.hpp"
#include "editor/help_source.hpp"
#include "ui/help_topics.hpp"

namespace pellmar::editor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<HelpTopic> ShippedTopics() {
  std::vector<HelpTopic> topics;
  HelpSourceError error;
  std::string source = ReadAll(fs::path(PELLMAR_SOURCE_DIR) / "data" / "help.txt");
  EXPECT_TRUE(ParseHelpSource(source, topics, error))
      << "line " << error.Line << ": " << error.Text;
  return topics;
}

bool Same(const HelpTopic& a, const HelpTopic& b) {
  return a.Number == b.Number && a.Title == b.Title && a.Width == b.Width && a.Lines == b.Lines;
}

// The topic numbers the dialogs and windows of the program pass.
constexpr ui::Help CallerTopics[] = {
    ui::Help::Main,
    ui::Help::MainSecond,
    ui::Help::Tree,
    ui::Help::SkipIgnored,
    ui::Help::MenuSelect,
    ui::Help::MenuEdit,
    ui::Help::FindFiles,
    ui::Help::Viewer,
    ui::Help::FullEditor,
    ui::Help::SortFiles,
    ui::Help::FilterFiles,
    ui::Help::TagPattern,
    ui::Help::DriveMenu,
    ui::Help::QuickDirectories,
    ui::Help::FoundFiles,
    ui::Help::BatchBuilder,
    ui::Help::Print,
    ui::Help::EditFileName,
    ui::Help::SetupMenu,
    ui::Help::SetupDriveColors,
    ui::Help::SetupColorAssociations,
    ui::Help::SetupProgramAssociations,
    ui::Help::SetupUtilsIntegrated,
    ui::Help::SetupViewers,
    ui::Help::SetupFilterSets,
    ui::Help::SetupHotkeys,
    ui::Help::SetupIgnored,
    ui::Help::SetupNetwork,
    ui::Help::SetupOverall,
    ui::Help::SetupSwapping,
    ui::Help::Attrib,
    ui::Help::Touch,
    ui::Help::CopyTarget,
    ui::Help::DeleteOne,
    ui::Help::DeleteTagged,
    ui::Help::History,
    ui::Help::WindowEditor,
    ui::Help::HideDirectory,
    ui::Help::MkDir,
    ui::Help::NetworkLogUpdate,
    ui::Help::NetworkLog,
    ui::Help::ReadOnly,
    ui::Help::RenameTarget,
    ui::Help::StopProcess,
    ui::Help::FileExists,
    ui::Help::Wipe,
    ui::Help::Xcopy,
    ui::Help::Ymove,
    ui::Help::DefinedCommands,
    ui::Help::DirectoryExists,
    ui::Help::TodoFile,
    ui::Help::SetupQuickDirectories,
};

TEST(HelpFileTest, ShippedTopicsFitTheirWindowsAndCoverEveryNumber) {
  std::vector<HelpTopic> topics = ShippedTopics();
  ASSERT_EQ(topics.size(), 75u);
  std::vector<bool> seen(76, false);
  for (const HelpTopic& t : topics) {
    seen[static_cast<size_t>(t.Number)] = true;
    SCOPED_TRACE("topic " + std::to_string(t.Number));
    EXPECT_FALSE(t.Lines.empty());
    EXPECT_LE(t.Height(), HelpMaxHeight);
    EXPECT_LE(t.Width, HelpMaxWidth);
    // The frame holds width - 2 characters of title between its blanks.
    EXPECT_LE(HelpVisibleLength(ExpandBaseName(t.Title, "PELLMAR", true), 0), t.Width - 2);
    for (const std::string& l : t.Lines) EXPECT_LE(HelpVisibleLength(l, 7), t.Width) << l;
  }
  for (int n = 1; n <= 75; ++n) EXPECT_TRUE(seen[static_cast<size_t>(n)]) << n;
}

TEST(HelpFileTest, EveryCallerTopicReadsFromTheBuiltFile) {
  std::string bytes = ReadAll(PELLMAR_HELP_FILE);
  ASSERT_FALSE(bytes.empty()) << "the build places the help file at " << PELLMAR_HELP_FILE;
  HelpRecordReader read = HelpBytesReader(bytes);
  for (ui::Help h : CallerTopics) {
    HelpTopic t;
    int n = static_cast<int>(h);
    ASSERT_EQ(ReadHelpTopic(read, n, t), HelpReadResult::Ok) << n;
    EXPECT_EQ(t.Number, n);
    EXPECT_FALSE(t.Title.empty()) << n;
  }
}

// Source to file and back, both through the library and through the compiler program:
// the file the build placed is the one the source gives, decompiling gives the same
// topics, and compiling the decompiled source gives the same bytes.
TEST(HelpFileTest, ShippedSourceRoundTripsThroughTheCompiler) {
  std::vector<HelpTopic> topics = ShippedTopics();
  std::string bytes, why;
  ASSERT_TRUE(BuildHelpFile(topics, bytes, why)) << why;
  EXPECT_EQ(bytes.size() % HelpRecordSize, 0u);
  EXPECT_EQ(ReadAll(PELLMAR_HELP_FILE), bytes);

  std::vector<HelpTopic> back = ReadHelpFile(bytes);
  ASSERT_EQ(back.size(), topics.size());
  for (size_t i = 0; i < back.size(); ++i)
    EXPECT_TRUE(Same(back[i], topics[i])) << topics[i].Number;

  std::vector<HelpTopic> reparsed;
  HelpSourceError error;
  ASSERT_TRUE(ParseHelpSource(FormatHelpSource(back), reparsed, error))
      << error.Line << ": " << error.Text;
  ASSERT_EQ(reparsed.size(), topics.size());
  for (size_t i = 0; i < reparsed.size(); ++i) EXPECT_TRUE(Same(reparsed[i], topics[i]));

  std::random_device rd;
  fs::path tmp = fs::temp_directory_path() / ("pellmar-help-" + std::to_string(rd()));
  fs::create_directories(tmp);
  std::string tool = PELLMAR_HELP_COMPILER;
  auto run = [&](const std::string& args) {
    return std::system((tool + " " + args + " 2>" + (tmp / "err").string()).c_str());
  };
  EXPECT_EQ(run("decompile " + std::string(PELLMAR_HELP_FILE) + " " + (tmp / "src.txt").string()),
            0);
  EXPECT_EQ(run("compile " + (tmp / "src.txt").string() + " " + (tmp / "again.hlp").string()), 0);
  EXPECT_EQ(ReadAll(tmp / "again.hlp"), bytes);
  // A fault in a source is named with its line, and no file is left behind.
  std::ofstream(tmp / "bad.txt") << "topic 3\ntitle T\n| {open\n";
  EXPECT_NE(run("compile " + (tmp / "bad.txt").string() + " " + (tmp / "bad.hlp").string()), 0);
  EXPECT_NE(ReadAll(tmp / "err").find("bad.txt:3:"), std::string::npos) << ReadAll(tmp / "err");
  EXPECT_FALSE(fs::exists(tmp / "bad.hlp"));
  std::error_code ec;
  fs::remove_all(tmp, ec);
}

// The record layout: length byte, scrambled text under the help file's own key, the
// index digits of a topic and its header.
TEST(HelpFileTest, RecordsAndIndexFollowTheLayout) {
  HelpTopic t{.Number = 27, .Title = "Filter sets", .Width = 40, .Lines = {"one", "two"}};
  std::string bytes, why;
  ASSERT_TRUE(BuildHelpFile({t}, bytes, why)) << why;
  ASSERT_EQ(bytes.size(), 9u * HelpRecordSize);  // 0..3, header, title, two lines, end
  auto record = [&](int r) {
    return *DecodeHelpRecord(std::string_view(bytes).substr(r * HelpRecordSize, HelpRecordSize));
  };
  // Topic 27 is the second of record 2: characters 6 to 8 hold header 4, plus one.
  EXPECT_EQ(record(2).substr(2, 6), "000005");
  EXPECT_EQ(record(1), "  " + std::string(75, '0'));
  EXPECT_EQ(record(4).substr(5, 5), "03 40");  // height at 6-7, width at 9-10
  EXPECT_EQ(record(5), "Filter sets");
  EXPECT_EQ(static_cast<uint8_t>(bytes[5 * HelpRecordSize]), 11);
  EXPECT_EQ(bytes.substr(5 * HelpRecordSize + 1, 11),
            config::ScrambleText("Filter sets", true, HelpScrambleKey));
  EXPECT_NE(HelpScrambleKey, config::ConfigScrambleKey);
}

// A file damaged in the ways a disk or a hand-made file damages one: every case reads
// as an error, never as a page of garbage.
TEST(HelpFileTest, DamagedFilesReadAsErrors) {
  HelpTopic t{.Number = 5, .Title = "Five", .Width = 20, .Lines = {"a", "b", "c"}};
  std::string good, why;
  ASSERT_TRUE(BuildHelpFile({t}, good, why));
  const size_t R = HelpRecordSize;
  auto withRecord = [&](int r, const std::string& text) {
    std::string b = good;
    b.replace(static_cast<size_t>(r) * R, R, EncodeHelpRecord(text));
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int topic;
  };
  std::string length200 = good;
  length200[6 * R] = static_cast<char>(200);  // the second line's record
  std::string indexRecord = "  " + std::string(12, '0') + "005" + std::string(60, '0');
  const Case cases[] = {
      {"cut inside a line", good.substr(0, 6 * R + 40), 5},
      {"cut before the record after the last line", good.substr(0, 8 * R), 5},
      {"cut inside the index", good.substr(0, R + 10), 5},
      {"empty", "", 5},
      {"index digits that are no number", withRecord(1, "  000000000000a05" + std::string(60, '0')),
       5},
      {"index entry 000", good, 6},
      {"topic beyond the end", withRecord(1, "  000000000000998" + std::string(60, '0')), 5},
      {"header without digits", withRecord(4, "005  xx 20"), 5},
      {"height 0", withRecord(4, "005  00 20"), 5},
      {"height beyond the end", withRecord(4, "005  40 20"), 5},
      {"a record of length 200", length200, 5},
      {"topic 0", good, 0},
      {"topic 76", good, 76},
  };
  for (const Case& c : cases) {
    HelpTopic out;
    EXPECT_EQ(ReadHelpTopic(HelpBytesReader(c.bytes), c.topic, out), HelpReadResult::ReadError)
        << c.what;
  }
  HelpTopic out;
  ASSERT_EQ(ReadHelpTopic(HelpBytesReader(withRecord(1, indexRecord)), 5, out), HelpReadResult::Ok);
  EXPECT_EQ(out.Lines, (std::vector<std::string>{"a", "b", "c"}));
}

// Marks, escapes, code page 437 and the base name survive the way through the file; the
// reader drops what trails a line, as the viewer shows it.
TEST(HelpFileTest, SourceTextFormsRoundTrip) {
  const std::string source =
      "# comment\n"
      "topic 9 width 40\n"
      "title About %%\n"
      "| {F1} help, <heading>, \\{literal\\} \\<x\\>\n"
      "|   indented, C:\\TMP and C:\\\\, a \\x03switch\\x03\n"
      "| \xE2\x97\x84\xE2\x94\x80\xE2\x94\x98 Enter   %%.INI   \n"
      "|\n"
      "| last\n";
  std::vector<HelpTopic> topics;
  HelpSourceError error;
  ASSERT_TRUE(ParseHelpSource(source, topics, error)) << error.Line << ": " << error.Text;
  ASSERT_EQ(topics.size(), 1u);
  const HelpTopic& t = topics[0];
  EXPECT_EQ(t.Title, "About %%");
  EXPECT_EQ(t.Height(), 6);
  EXPECT_EQ(t.Lines[0],
            "\x01"
            "F1\x01 help, \x02heading\x02, {literal} <x>");
  EXPECT_EQ(t.Lines[1], "  indented, C:\\TMP and C:\\, a \x03switch");  // what trails goes
  EXPECT_EQ(t.Lines[2], "\x11\xC4\xD9 Enter   %%.INI");
  EXPECT_EQ(t.Lines[3], "");

  std::string bytes, why;
  ASSERT_TRUE(BuildHelpFile(topics, bytes, why));
  std::vector<HelpTopic> back = ReadHelpFile(bytes);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(Same(back[0], t));
  std::vector<HelpTopic> again;
  ASSERT_TRUE(ParseHelpSource(FormatHelpSource(back), again, error)) << FormatHelpSource(back);
  EXPECT_TRUE(Same(again[0], t)) << FormatHelpSource(back);

  // Texts a file may hold that the source must write with escapes: a backslash before a
  // mark, a control byte or an "x", and marks in a title.
  HelpTopic odd{.Number = 3,
                .Title = "a\x01b\\",
                .Width = 30,
                .Lines = {"C:\\\x01"
                          "b\x01"
                          "c",
                          "a\\\x05z", "\\x41 \\{",
                          "\x01"
                          "a\\",
                          "\x02<\x02\x01{\x01"
                          "e"}};
  std::string f = FormatHelpSource({odd});
  std::vector<HelpTopic> oddBack;
  ASSERT_TRUE(ParseHelpSource(f, oddBack, error)) << f;
  EXPECT_TRUE(Same(oddBack[0], odd)) << f;

  EXPECT_EQ(ExpandBaseName("%% and %%", "FM", true), "FM and %%");
  EXPECT_EQ(ExpandBaseName("%% and %%", "FM", false), "FM and FM");
  EXPECT_EQ(HelpVisibleLength("\x01"
                              "ab\x01%%",
                              7),
            9);
}

TEST(HelpFileTest, SourceFaultsAreNamedWithTheirLine) {
  struct Case {
    const char* source;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"topic 3\ntitle T\n| {a <b> c}\n", 3, "nest"},
      {"topic 3\ntitle T\n| a} b\n", 3, "closes"},
      {"topic 3\ntitle T\n| {a\n", 3, "not closed"},
      {"| text\n", 1, "before the first"},
      {"topic 3\n| text\n", 1, "no title"},
      {"topic 3 width 10\ntitle T\n| this line is too wide\n", 1, "wider"},
      {"topic 3 width 75\ntitle T\n| x\n", 1, "wider than 74"},
      {"topic 3 width 10\ntitle A title too long\n| x\n", 1, "wider"},
      {"topic 3 height 5\ntitle T\n| x\n", 1, "height 5"},
      {"topic 76\ntitle T\n| x\n", 1, "1 to 75"},
      {"topic 3\ntitle T\n| x\ntopic 3\ntitle U\n| y\n", 4, "twice"},
      {"topic 3\ntitle T\nwhat\n", 3, "must be"},
      {"topic three\n", 1, "expected"},
      {"topic 3\ntitle T\n| \xE2\x82\xAC\n", 3, "code page 437"},
      {"topic 3\ntitle T\n| a\x01"
       "b\n",
       3, "control character"},
  };
  for (const Case& c : cases) {
    std::vector<HelpTopic> topics;
    HelpSourceError error;
    EXPECT_FALSE(ParseHelpSource(c.source, topics, error)) << c.source;
    EXPECT_EQ(error.Line, c.line) << c.source;
    EXPECT_NE(error.Text.find(c.says), std::string::npos) << c.source << " gave " << error.Text;
  }
  std::string many = "topic 3\ntitle T\n";
  for (int i = 0; i < 23; ++i) many += "| x\n";
  std::vector<HelpTopic> topics;
  HelpSourceError error;
  EXPECT_FALSE(ParseHelpSource(many, topics, error));
  EXPECT_NE(error.Text.find("more than 22 lines"), std::string::npos);
}

// More text than three index digits can reach is refused rather than written with
// topics that would read as errors.
TEST(HelpFileTest, TooManyRecordsAreRefused) {
  std::vector<HelpTopic> topics;
  for (int n = 1; n <= 75; ++n)
    topics.push_back(
        {.Number = n, .Title = "T", .Width = 10, .Lines = std::vector<std::string>(22, "x")});
  std::string bytes, why;
  EXPECT_FALSE(BuildHelpFile(topics, bytes, why));
  EXPECT_NE(why.find("index"), std::string::npos) << why;
}

}  // namespace
}  // namespace pellmar::editor
