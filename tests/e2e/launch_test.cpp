// The command lists and launching on the real program in a pseudo-terminal: the history
// kept across two runs (the file checked), a defined command, an association with "!" on
// a name full of shell syntax, a user menu entry, a hotkey, and the batch builder with
// both kinds of file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "config/settings.hpp"
#include "e2e/program_start.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

using testing::ReadHost;

// The file of that name in dir, whatever the letter case it was created in.
fs::path FindFile(const fs::path& dir, const std::string& upperName) {
  for (auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == upperName) return e.path();
  }
  return {};
}

class Launch : public ::testing::Test {
 protected:
  // Starts the program on drive C:, in its root, with /bin/sh as the shell and no COMSPEC.
  void Start(const std::function<void(config::Settings&)>& edit = {}) {
    run_ = StartProgram({.ProgramDir = prog_.Path,
                         .Configure = edit,
                         .Drives = {drive_.Map('C')},
                         .WorkDir = drive_.Path,
                         .Env = {"SHELL=/bin/sh", "COMSPEC"}});
  }
  void Quit() {
    run_->Type("<f10>");
    ASSERT_TRUE(run_->WaitFor("Quit Pellmar?"));
    run_->Type("<enter>");
    ASSERT_TRUE(run_->WaitExit());
    run_.reset();
  }
  // Types keys and waits until the text shows.
  void Expect(const std::string& keys, const std::string& text) {
    run_->Type(keys);
    EXPECT_TRUE(run_->WaitFor(text)) << keys << "\n" << run_->ScreenText();
    run_->WaitIdle();
  }
  void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path C(const std::string& name) const { return fs::path(drive_.Path) / name; }
  fs::path Prog(const std::string& name) const { return fs::path(prog_.Path) / name; }

  TempDir drive_, prog_;
  std::unique_ptr<PtyRunner> run_;
};

TEST_F(Launch, HistoryAcrossTwoRuns) {
  Start();
  Expect("echo first-$((40+2))<enter>", "first-42");
  Expect("echo second-$((50+5))<enter>", "second-55");
  Quit();
  fs::path his = FindFile(prog_.Path, "PELLMAR.HIS");
  ASSERT_FALSE(his.empty());
  EXPECT_EQ(ReadHost(his), "echo first-$((40+2))\necho second-$((50+5))\n" + std::string(22, '\n'));

  // The next run offers them: the history menu opens on the newest, "A" runs the oldest;
  // Ctrl+E recalls the newest into the line.
  Start();
  Expect("`", "DOS command history");
  EXPECT_TRUE(run_->ScreenContains("echo second-$((50+5))"));
  Expect("a", "first-42");
  Expect("<c-e><c-e><enter>", "second-55");
  Quit();
  EXPECT_EQ(ReadHost(his),
            "echo first-$((40+2))\necho second-$((50+5))\necho first-$((40+2))\n"
            "echo second-$((50+5))\n" +
                std::string(20, '\n'));
}

TEST_F(Launch, DefinedCommandRunsTheTextBeforeItsComment) {
  Write(Prog("pellmar.cmd"), "echo defined-$((6*7)) ; says 42\necho other\n");
  Start();
  Expect("~", "Defined DOS commands");
  EXPECT_TRUE(run_->ScreenContains("says 42"));
  Expect("a", "defined-42");
  EXPECT_FALSE(run_->ScreenContains("says 42")) << run_->ScreenText();
}

TEST_F(Launch, AssociationWithBangWorksOnExactlyThatFile) {
  const std::string odd = "$(touch pwned) it's; `x`\nnew\xff.dat";
  Write(C(odd), "the bytes");
  Start([](config::Settings& st) {
    st.ProgramAssociations[0] = {"DAT", "cp ! copied.out", true, false};
    st.ProgramAssociations[1] = {"LOG", "cp ! direct.out", false, false};
  });
  run_->Type("<home><enter>");
  ASSERT_TRUE(run_->WaitUntil([&] { return fs::exists(C("copied.out")); })) << run_->ScreenText();
  run_->WaitIdle(300);
  EXPECT_EQ(ReadHost(C("copied.out")), "the bytes");
  EXPECT_FALSE(fs::exists(C("pwned")));
  EXPECT_FALSE(fs::exists(C("x")));

  // Without the swap flag the program runs at once, and the panels come back.
  fs::remove(C(odd));
  Write(C("it's direct.log"), "direct bytes");
  run_->Type("<c-r>");
  run_->WaitIdle();
  run_->Type("<end><enter>");
  ASSERT_TRUE(run_->WaitUntil([&] { return fs::exists(C("direct.out")); })) << run_->ScreenText();
  run_->WaitIdle(300);
  EXPECT_EQ(ReadHost(C("direct.out")), "direct bytes");
  EXPECT_TRUE(run_->ScreenContains("\u2554\u2550")) << run_->ScreenText();
}

TEST_F(Launch, MenuEntryAndHotkey) {
  Write(C("report.txt"), "r");
  Write(Prog("pellmar.mnu"), "A  Count the file  ~ wc -c !\nB  Other  ~ echo other\n");
  Start([](config::Settings& st) { st.HotkeyCommands[0] = {"Hi", "echo hotkey-$((3*3))", true}; });
  Expect("=", "User Main Menu");
  Expect("A", "1 report.txt");
  // The output stays on the DOS screen below the panels once they are back.
  ASSERT_TRUE(run_->WaitFor("F1Help"));
  run_->WaitIdle(300);
  EXPECT_TRUE(run_->ScreenContains("1 report.txt")) << run_->ScreenText();
  Expect("<f11>", "hotkey-9");
  ASSERT_TRUE(run_->WaitFor("F1Help"));
  run_->WaitIdle(300);
  EXPECT_TRUE(run_->ScreenContains("hotkey-9")) << run_->ScreenText();
}

TEST_F(Launch, BatchBuilderRunsTheTemporaryFileAndWritesAListFile) {
  Write(C("a.txt"), "a");
  Write(C("b.txt"), "b");
  fs::create_directory(C("copies"));
  Start();
  run_->Type("<end><ins><up><ins>");
  run_->WaitIdle();
  // Default name: the batch file runs at once and is gone afterwards.
  Expect("<c-f5>", "Build Batch/List File");
  run_->Type("<tab>cp<tab>f<tab>copies<f2>");
  ASSERT_TRUE(run_->WaitUntil([&] {
    return fs::exists(C("copies/a.txt")) && fs::exists(C("copies/b.txt")) &&
           FindFile(drive_.Path, "~PELLMAR.BAT").empty();
  })) << run_->ScreenText();
  ASSERT_TRUE(run_->WaitFor("C:\\\u25BA"));
  run_->WaitIdle(300);

  // Another name: the file is written and nothing runs.
  run_->Type("<end><ins><up><ins>");
  run_->WaitIdle();
  Expect("<c-f5>", "Build Batch/List File");
  run_->Type("LIST.TXT<f2>");
  ASSERT_TRUE(run_->WaitUntil([&] { return !FindFile(drive_.Path, "LIST.TXT").empty(); }));
  run_->WaitIdle();
  EXPECT_EQ(ReadHost(FindFile(drive_.Path, "LIST.TXT")),
            "cp a.txt        copies\ncp b.txt        copies\n");
}

}  // namespace
}  // namespace pellmar::e2e
