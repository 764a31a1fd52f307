// Running commands: the split of a command, the file substitution, the refusal of the
// program's own name, the companion tools, the swap line, batch files as scripts, the
// shell quoting of host names (checked by a real /bin/sh), and whole runs on a scripted
// console, where the child runs without a terminal to read keys from.
#include "exec/run_command.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "core/core_fixture.hpp"
#include "platform/child_process.hpp"
#include "platform/keys.hpp"
#include "platform/shell_quote.hpp"

namespace pellmar::testing {
namespace {

class RunCommandTest : public CoreTest {
 protected:
  void SetUp() override {
    WriteConfig();
    Run();  // no keys: start-up only, then the program ends; the session stays
  }
};

TEST_F(RunCommandTest, SplitCommand) {
  struct Case {
    const char* command;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"DIR/W", "DIR", " /W"},     {"copy a b", "copy", " a b"},
      {"PROG", "PROG", ""},        {"ls -l /tmp", "ls", " -l /tmp"},
      {"/bin/ls", "", " /bin/ls"}, {"PELLMARZ x", "PELLMARZ", " x /QX215"},
  };
  for (const auto& c : cases) {
    exec::SplitResult r = exec::SplitCommand(*s, c.command);
    EXPECT_EQ(r.Program, c.program) << c.command;
    EXPECT_EQ(r.Arguments, c.arguments) << c.command;
  }
}

TEST_F(RunCommandTest, SubstituteFileAndRunMarker) {
  EXPECT_EQ(exec::SubstituteFile("EDIT ! /X", "A.TXT"), "EDIT A.TXT /X");
  EXPECT_EQ(exec::SubstituteFile("EDIT", "A.TXT"), "EDIT A.TXT");
  EXPECT_EQ(exec::SubstituteFile("VIEW !", "'a b'"),
            "VIEW  'a b'");  // the "!" goes, its blank stays
  EXPECT_EQ(exec::SubstituteFile("X ! Y ! Z", "F"), "X F Y ! Z");
  EXPECT_EQ(exec::StripRunMarker("&qxv"), "qxv");
  EXPECT_EQ(exec::StripRunMarker("qxv"), "qxv");
}

TEST_F(RunCommandTest, OwnProgramIsRecognised) {
  for (const char* yes :
       {"PELLMAR", "pellmar.exe", "C:\\UTIL\\PELLMAR.EXE", "./pellmar", "/usr/bin/pellmar"})
    EXPECT_TRUE(exec::IsOwnProgram(*s, yes)) << yes;
  for (const char* no : {"PELLMARA", "pellmar2", "xpellmar", "PELL"})
    EXPECT_FALSE(exec::IsOwnProgram(*s, no)) << no;
}

TEST_F(RunCommandTest, CompanionToolsRunOverThePanelsWhenIntegrated) {
  s->settings.UtilsIntegrated = true;
  exec::CheckCompanion(*s, "pellmarv");
  EXPECT_FALSE(s->exec.ClearScreen);
  EXPECT_FALSE(s->exec.StuffRefresh);
  exec::CheckCompanion(*s, "PELLMARZ");
  EXPECT_FALSE(s->exec.ClearScreen);
  EXPECT_TRUE(s->exec.StuffRefresh);
  s->exec.StuffRefresh = false;
  exec::CheckCompanion(*s, "qxv");
  EXPECT_TRUE(s->exec.ClearScreen);
  s->settings.UtilsIntegrated = false;
  exec::CheckCompanion(*s, "PELLMARV");
  EXPECT_TRUE(s->exec.ClearScreen);
}

TEST_F(RunCommandTest, SwapLine) {
  exec::ExecState x;
  EXPECT_EQ(exec::LastSwapText(x, 'C'), "Last swap was (swap not tried yet)");
  x.LastSwapKind = exec::SwapKind::NotNeeded;
  EXPECT_EQ(exec::LastSwapText(x, 'C'), "Last swap was (not needed on Linux)");
  x.LastSwapKind = exec::SwapKind::Unable;
  EXPECT_EQ(exec::LastSwapText(x, 'C'), "Last swap was <<<unable to swap>>>");
  x.LastSwapKind = exec::SwapKind::Disk;
  x.SwapSize = 2048 * 1024;
  EXPECT_EQ(exec::LastSwapText(x, 'D'), "Last swap was 2,048 KB to root of D:");
}

TEST(BatchScript, EchoOffAndAtSignsGoCrLfBecomesLf) {
  EXPECT_EQ(platform::BatchToScript("@echo off\r\n@echo one\r\necho two\r\n"),
            "echo one\necho two\n");
  EXPECT_EQ(platform::BatchToScript("  @ECHO OFF  \nls"), "ls\n");
  EXPECT_EQ(platform::BatchToScript("echo first\n  @date\n"), "echo first\n  date\n");
  EXPECT_EQ(platform::BatchToScript("echo a@b\n@echo off\n"), "echo a@b\necho off\n");
}

// What /bin/sh makes of `printf %s <word>`.
std::string ShellPrints(const std::string& word) {
  std::string command = "printf %s " + word;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(ShellQuote, EveryNameComesBackExactly) {
  EXPECT_EQ(platform::ShellQuote("plain-name_1.txt"), "plain-name_1.txt");
  EXPECT_EQ(platform::ShellQuote("a b"), "'a b'");
  for (std::string name : {"a b", "it's", "$(touch x)", "`x`", "a;b&c|d", "new\nline", "tab\there",
                           "-n", "", "\xff\xfe", "caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "\xc3",
                           "'", "''\\\"", "*?[a]", "~user", "a\x1b[31mred",
                           "\xce\xb2"
                           "eta"}) {
    std::string word = platform::CommandToHost(platform::ShellQuote(name));
    EXPECT_EQ(ShellPrints(word + " " + word), name + name) << name << " as " << word;
  }
}

TEST(ShellQuote, CommandLineFormIsCp437) {
  // A character of the code page shows as itself on the command line; the rest as escapes.
  EXPECT_EQ(platform::ShellQuote("caf\xc3\xa9"), "'caf\x82'");
  EXPECT_EQ(platform::ShellQuote("x\xff"), "'x'\"$(printf '\\377')\"");
}

TEST_F(RunCommandTest, EchoAndBlankLineRules) {
  // A generated command is echoed; a typed one (its line already on the screen) only
  // gets the line end it asked for.
  exec::RunCommand(*s, "echo gen-$((1+1))", true, true);
  s->exec.BlankLinePending = true;
  exec::RunCommand(*s, "echo typed-$((2+2))", true, false);
  std::string screen;
  for (int r = 1; r <= s->video.Rows; ++r) {
    std::string row = Row(r);
    screen += row.erase(row.find_last_not_of(' ') + 1) + "\n";
  }
  EXPECT_NE(screen.find("echo gen-$((1+1))\ngen-2\n\n\ntyped-4\n\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("echo typed"), std::string::npos) << screen;
}

TEST_F(RunCommandTest, ADeepDirectoryLeavesTheCommandLineRoomToType) {
  // Short names let a directory go deeper than DOS's 64 characters: the prompt is then
  // shortened in its middle, so the command line still has columns of its own.
  std::string deep = "C:\\DEEP", host = "deep";
  for (char c = 'a'; c <= 'h'; ++c) {
    host += "/" + std::string(8, c);
    deep += "\\" + std::string(8, static_cast<char>(c - 'a' + 'A'));
  }
  MakeDir(host);
  ASSERT_EQ(s->dos.ChDir(deep), platform::DosOk);
  s->video.CursorRow = s->prog.PanelBottomRow + 1;
  s->video.CursorColumn = 1;
  std::string prompt = exec::BuildPrompt(*s);
  EXPECT_EQ(prompt, "C:\\.." + deep.substr(deep.size() - 62) + "\x10");
  EXPECT_EQ(s->video.CursorColumn, 69);
  // A prompt that fits is left whole.
  ASSERT_EQ(s->dos.ChDir("C:\\DEEP\\AAAAAAAA"), platform::DosOk);
  s->video.CursorColumn = 1;
  EXPECT_EQ(exec::BuildPrompt(*s), "C:\\DEEP\\AAAAAAAA\x10");
}

bool Buzzed(const platform::ScriptedConsole& c) {
  for (auto snd : c.Sounds())
    if (snd == platform::Sound::ErrorBuzz) return true;
  return false;
}

TEST_F(RunCommandTest, DirectRunsReportWhatWentWrongAndKeepTheScreen) {
  MakeFile("TOOL.SH", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/tool.out\"\n");
  fs::permissions(Host("TOOL.SH"), fs::perms::owner_all);
  const std::vector<platform::Cell> before = s->video.Cells;

  // A program given with its drive runs itself, with the file for "!".
  exec::RunDirect(*s, "&C:\\TOOL.SH ! --flag", "'a b'");
  EXPECT_FALSE(s->exec.RunFailed);
  EXPECT_FALSE(s->exec.BadCommand);
  std::ifstream out(Host("tool.out"));
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, "a b");
  EXPECT_EQ(s->video.Cells, before);  // the screen it ran on is put back
  EXPECT_FALSE(Buzzed(console));

  exec::RunDirect(*s, "C:\\MISSING.EXE", "x");  // error 2
  EXPECT_TRUE(s->exec.RunFailed);
  EXPECT_TRUE(Buzzed(console));
  console.ClearSounds();

  exec::RunDirect(*s, "no-such-program-anywhere", "x");  // error 11
  EXPECT_TRUE(s->exec.BadCommand);
  EXPECT_TRUE(Buzzed(console));
  EXPECT_EQ(s->video.Cells, before);
}

TEST_F(CoreTest, CommandRunsOnAScriptedConsoleAndCdCarriesOver) {
  MakeDir("SUB");
  MakeFile("SUB/inner.txt");
  WriteConfig();
  Text("echo out-$((20+22))");
  Key(key::Enter);
  Text("cd SUB");
  Key(key::Enter);
  Run();
  EXPECT_NE(Screen().find("out-42"), std::string::npos) << Screen();
  std::string dir;
  ASSERT_EQ(s->dos.GetCurDir(0, dir), platform::DosOk);
  EXPECT_EQ(dir, "C:\\SUB");
  EXPECT_EQ(s->exec.LastSwapKind, exec::SwapKind::NotNeeded);
}

}  // namespace
}  // namespace pellmar::testing
