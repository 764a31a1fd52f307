// The end-to-end runner itself: what a program prints, typed keys, key names as xterm bytes.
#include <gtest/gtest.h>

#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

// Runs small shell scripts in a pseudo-terminal and checks the screen the runner builds from their
// output. Each test waits for text before reading cells, then waits for the exit before asking for
// its code.
TEST(E2eRunner, ShowsWhatAProgramPrintsAndItsExit) {
  PtyRunner run("/bin/sh",
                {.Args = {"-c", "printf 'hello\\033[91;44mX\\033[0m'; sleep 1; exit 3"}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("helloX"));
  EXPECT_TRUE(run.WaitIdle());
  EXPECT_EQ(run.Row(1).substr(0, 7), "helloX ");
  EXPECT_EQ(run.Row(1).size(), 80u);
  EXPECT_EQ(run.Attr(1, 1), 0x07);
  // SGR 91 gives foreground 0xC and 44 gives background 1, so the attribute is 1 * 16 + 12 = 0x1C.
  EXPECT_EQ(run.Attr(1, 6), 0x1C);  // bright red on blue
  EXPECT_EQ(run.CursorRow(), 1);
  EXPECT_EQ(run.CursorColumn(), 7);
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 3);
}

TEST(E2eRunner, TypedKeysReachTheProgramAndTheEnvironmentIsSet) {
  TempDir dir;
  PtyRunner run("/bin/sh",
                {.Args = {"-c",
                          "echo \"drives=$PELLMAR_DRIVES term=$TERM bell=$PELLMAR_BELL\"; "
                          "read line; echo \"got:$line\""},
                 .Env = {"PELLMAR_DRIVES=C:" + dir.Path},
                 .Rows = 30,
                 .Columns = 100});
  // bell is printed last, so the fields before it have already arrived.
  ASSERT_TRUE(run.WaitFor("bell=0"));
  EXPECT_NE(run.Row(1).find("drives=C:" + dir.Path + " term=xterm-256color"), std::string::npos);
  run.Type("a<lt>b<enter>");
  // The prefix tells the script's answer from the terminal's echo of the typed keys.
  ASSERT_TRUE(run.WaitFor("got:a<b"));
  ASSERT_TRUE(run.WaitExit());
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.Row(30).size(), 100u);
}

}  // namespace
}  // namespace pellmar::e2e
