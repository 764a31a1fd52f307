// qxe on the real binary: the user's editor gets every file name as exactly one argument,
// whatever characters it holds, from VISUAL before EDITOR, with the editor's own
// arguments first; with no editor set, Pellmar's own edits the files one after the other;
// a missing editor and a file off the drives are said plainly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

struct QxeFixture : ::testing::Test {
  TempDir dir;
  fs::path tools = fs::path(dir.Path) / "tools";
  fs::path blankDir = fs::path(dir.Path) / "tool dir";
  fs::path record = fs::path(dir.Path) / "args";

  void SetUp() override {
    // The editor: writes each argument it got, ended by a NUL byte; a second copy lies in
    // a directory whose name has a blank.
    for (const fs::path& d : {tools, blankDir}) {
      fs::create_directories(d);
      fs::path script = d / "record";
      std::ofstream(script)
          << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$ARGS_OUT\"\n";
      fs::permissions(script, fs::perms::owner_all);
    }
  }
  std::string Script() const { return (tools / "record").string(); }
  // Runs qxe with args and the environment entries; returns its exit code.
  int Run(const std::vector<std::string>& args, std::vector<std::string> env,
          std::string* screen = nullptr) {
    env.push_back("ARGS_OUT=" + record.string());
    PtyRunner run(QXE_BINARY, {.Args = args, .Env = env, .WorkDir = dir.Path});
    EXPECT_TRUE(run.WaitExit());
    if (screen) *screen = run.ScreenText();
    return run.ExitCode();
  }
  std::vector<std::string> Recorded() const {
    std::ifstream in(record, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    std::vector<std::string> out;
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\0', at);
      if (end == std::string::npos) break;
      out.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
};

TEST_F(QxeFixture, EveryNameReachesTheEditorAsOneArgumentUnchanged) {
  const std::vector<std::string> names = {
      "plain.txt",     "two words.txt", "it's \"quoted\".txt", "$HOME;rm -rf x`id`.txt",
      "new\nline.txt", "*.c",
  };
  std::vector<std::string> args = {"/n"};
  args.insert(args.end(), names.begin(), names.end());
  args.push_back("-dash.txt");
  EXPECT_EQ(Run(args, {"EDITOR=" + Script(), "VISUAL"}), 0);
  std::vector<std::string> expected = names;
  expected.push_back("./-dash.txt");  // never taken for an option
  EXPECT_EQ(Recorded(), expected);
}

struct EditorCase {
  const char* what;
  std::vector<std::string>
      env;  // {{SCRIPT}} stands for the recording script, {{BLANK}} for the copy under a blank
  std::vector<std::string> expected;
};

TEST_F(QxeFixture, TheEditorSettingMayHoldArgumentsAndShellQuoting) {
  const EditorCase cases[] = {
      {"arguments of its own", {"EDITOR={{SCRIPT}} --wait -n"}, {"--wait", "-n", "f.txt"}},
      {"VISUAL before EDITOR",
       {"VISUAL={{SCRIPT}} --visual", "EDITOR={{SCRIPT}} --editor"},
       {"--visual", "f.txt"}},
      {"a quoted path with a blank", {"EDITOR='{{BLANK}}' 'one arg'"}, {"one arg", "f.txt"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env;
    for (std::string e : c.env) {
      if (size_t at = e.find("{{SCRIPT}}"); at != std::string::npos) e.replace(at, 10, Script());
      if (size_t at = e.find("{{BLANK}}"); at != std::string::npos)
        e.replace(at, 9, (blankDir / "record").string());
      env.push_back(e);
    }
    fs::remove(record);
    std::string screen;
    EXPECT_EQ(Run({"f.txt"}, env, &screen), 0) << c.what << ": " << screen;
    EXPECT_EQ(Recorded(), c.expected) << c.what;
  }
}

TEST_F(QxeFixture, WithoutAnEditorSetPellmarsOwnEditsEachFileInTurn) {
  fs::path one = fs::path(dir.Path) / "one.txt", two = fs::path(dir.Path) / "Two Words.txt";
  std::ofstream(one) << "first\n";
  std::ofstream(two) << "second\n";
  // An editor setting that names qxe itself would call it for ever: it counts as none.
  PtyRunner run(QXE_BINARY, {.Args = {"/n", one.string(), two.string()},
                             .Env = {"EDITOR=qxe /n", "VISUAL", "PELLMAR_DRIVES=C:" + dir.Path},
                             .WorkDir = dir.Path});
  ASSERT_TRUE(run.WaitFor("ONE.TXT"));
  ASSERT_TRUE(run.WaitIdle());
  EXPECT_TRUE(run.ScreenContains("first"));
  run.Type("new <f2>");
  ASSERT_TRUE(run.WaitIdle());
  run.Type("<f10>");
  ASSERT_TRUE(run.WaitFor("second"));  // the second file, under its alias
  ASSERT_TRUE(run.WaitIdle());
  run.Type("<f10>");
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 0);
  std::ifstream in(one);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "new first");
}

TEST_F(QxeFixture, SaysPlainlyWhatItCannotDo) {
  std::string screen;
  EXPECT_EQ(Run({"f.txt"}, {"EDITOR=" + (tools / "missing").string()}, &screen), 127);
  EXPECT_NE(screen.find("cannot run the editor"), std::string::npos) << screen;
  // Pellmar's own editor reaches only files on mapped drives.
  EXPECT_EQ(
      Run({"/etc/hostname"}, {"EDITOR", "VISUAL", "PELLMAR_DRIVES=C:" + (tools).string()}, &screen),
      1);
  EXPECT_NE(screen.find("/etc/hostname: not on a drive"), std::string::npos) << screen;
  EXPECT_EQ(Run({}, {"EDITOR=" + Script()}, &screen), 2);
  EXPECT_NE(screen.find("Usage: qxe"), std::string::npos);
  EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace pellmar::e2e
