// Network mode and the screen saver with the real program: two users of one installation,
// each with a home directory of their own mapped as H:, share the log directory S:; the
// screen saver started by Ctrl+Alt held (kitty keyboard protocol) and ended by its password.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_file.hpp"
#include "e2e/program_start.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file of a directory whose name is `lower` in any letter case.
fs::path FindFile(const fs::path& dir, const std::string& lower) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == lower) return e.path();
  }
  return {};
}

void WriteInstallationConfig(const fs::path& file, void (*change)(config::Settings&)) {
  config::Settings st;
  config::SetDefaultSettings(st, "PELLMAR", 2);
  st.StatusPanelShown = false;
  st.ScreenSaverMinutes = 0;
  change(st);
  std::ofstream(file, std::ios::binary) << config::FormatConfigText(st, true);
}

// The installation in base/prog started for the user whose home directory is base/home,
// mapped as H:, with the shared log directory base/shared as S: and base/work as C:. The
// test waits for the first screen itself: it may be the user name prompt.
std::unique_ptr<PtyRunner> StartUser(const fs::path& base, const std::string& home) {
  return StartProgram({.ProgramDir = (base / "prog").string(),
                       .WriteConfig = false,
                       .Drives = {"C:" + (base / "work").string(), "H:" + (base / home).string(),
                                  "S:" + (base / "shared").string()},
                       .WorkDir = (base / "work").string(),
                       .FirstScreen = ""});
}

TEST(E2eNetwork, TwoUsersShareTheLogOneAtATime) {
  TempDir root;
  fs::path base = root.Path;
  for (const char* d : {"prog", "home1/PELLMAR", "home2/PELLMAR", "shared", "work"})
    fs::create_directories(base / d);
  std::ofstream(base / "prog" / "PELLMAR.NET", std::ios::binary) << "H:\\PELLMAR\r\nS:\\\r\n";
  WriteInstallationConfig(base / "prog" / "PELLMAR.INI",
                          [](config::Settings& st) { st.NetworkUserName = "???"; });

  auto alice = StartUser(base, "home1");
  ASSERT_TRUE(alice->WaitFor("Pellmar Network User Name")) << alice->ScreenText();
  alice->Type("alice<enter>");
  ASSERT_TRUE(alice->WaitFor("F10Quit"));
  auto bob = StartUser(base, "home2");
  ASSERT_TRUE(bob->WaitFor("Pellmar Network User Name")) << bob->ScreenText();
  bob->Type("bob<enter>");
  ASSERT_TRUE(bob->WaitFor("F10Quit"));
  EXPECT_TRUE(bob->ScreenContains("bob\u2502C:\\")) << "the prompt names the user";

  alice->Type("<c-n>");
  ASSERT_TRUE(alice->WaitFor("NETWORK LOG FILE")) << alice->ScreenText();
  EXPECT_TRUE(alice->ScreenContains("alice]"));

  // While Alice edits, Bob's Pellmar, another process, is refused.
  bob->Type("<c-n>");
  ASSERT_TRUE(bob->WaitFor("Unable to open log; in use by another Pellmar user"))
      << bob->ScreenText();
  bob->Type("<esc>");
  bob->WaitIdle();
  EXPECT_FALSE(bob->ScreenContains("NETWORK LOG FILE"));

  alice->Type("lunch at noon<f2><esc>");
  alice->WaitIdle();
  EXPECT_FALSE(alice->ScreenContains("NETWORK LOG FILE"));
  EXPECT_TRUE(FindFile(base / "shared", "pellmar.$$$").empty()) << "the lock is gone";

  // Bob's next command sees the new log and offers it.
  bob->Type("<esc>");
  ASSERT_TRUE(bob->WaitFor("Network log update; view it now?")) << bob->ScreenText();
  bob->Type("y");
  ASSERT_TRUE(bob->WaitFor("NETWORK LOG FILE")) << bob->ScreenText();
  EXPECT_TRUE(bob->ScreenContains("lunch at noon")) << bob->ScreenText();
  EXPECT_TRUE(bob->ScreenContains("bob]"));
  bob->Type("<esc>");
  bob->WaitIdle();
  EXPECT_FALSE(bob->ScreenContains("NETWORK LOG FILE"));

  for (auto* run : {alice.get(), bob.get()}) {
    run->Type("<f10>");
    ASSERT_TRUE(run->WaitFor("Quit Pellmar?")) << run->ScreenText();
    run->Type("y");
    ASSERT_TRUE(run->WaitExit());
    EXPECT_EQ(run->ExitCode(), 0);
  }

  // Each user's settings are in that user's own directory; the installation's stay as
  // they were.
  struct User {
    const char* home;
    const char* name;
  };
  for (User u : {User{"home1/PELLMAR", "alice"}, User{"home2/PELLMAR", "bob"}}) {
    fs::path ini = FindFile(base / u.home, "pellmar.ini");
    ASSERT_FALSE(ini.empty()) << u.home;
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    config::ParseConfigText(Slurp(ini), st, config::LoadStartUp);
    EXPECT_EQ(st.NetworkUserName, u.name);
    EXPECT_NE(st.LastLogStamp, 0) << u.name << " has read the log";
  }
  config::Settings installed;
  config::SetDefaultSettings(installed, "PELLMAR", 2);
  config::ParseConfigText(Slurp(base / "prog" / "PELLMAR.INI"), installed, config::LoadStartUp);
  EXPECT_EQ(installed.NetworkUserName, "???");
  EXPECT_NE(Slurp(FindFile(base / "shared", "pellmar.log")).find("lunch at noon"),
            std::string::npos);
}

// Esc at the user name prompt ends the program; the terminal then holds the session's own
// output, as after F10, and no picture of the panels or of the prompt.
TEST(E2eNetwork, EscAtTheUserNamePromptLeavesOnlyTheSessionsOutput) {
  TempDir root;
  fs::path base = root.Path;
  for (const char* d : {"prog", "home1/PELLMAR", "shared", "work"})
    fs::create_directories(base / d);
  std::ofstream(base / "prog" / "PELLMAR.NET", std::ios::binary) << "H:\\PELLMAR\r\nS:\\\r\n";
  WriteInstallationConfig(base / "prog" / "PELLMAR.INI",
                          [](config::Settings& st) { st.NetworkUserName = "???"; });
  auto run = StartUser(base, "home1");
  ASSERT_TRUE(run->WaitFor("Pellmar Network User Name")) << run->ScreenText();
  run->Type("<esc>");
  ASSERT_TRUE(run->WaitExit());
  EXPECT_EQ(run->ExitCode(), 0);
  std::string screen = run->ScreenText();
  EXPECT_NE(screen.find("Pellmar 4.0"), std::string::npos) << screen;
  for (const char* gone : {"Network User Name", "Username", "F10Quit", "\u2550", "\u2551"})
    EXPECT_EQ(screen.find(gone), std::string::npos) << gone << "\n" << screen;
}

// A Pellmar killed while its user edits the log leaves the lock file behind; the lock
// itself died with it, so the next user simply takes it.
TEST(E2eNetwork, ALockFileLeftByAKilledPellmarIsTakenByTheNextUser) {
  TempDir root;
  fs::path base = root.Path;
  for (const char* d : {"prog", "home1", "home2", "shared", "work"})
    fs::create_directories(base / d);
  std::ofstream(base / "prog" / "PELLMAR.NET", std::ios::binary) << "H:\\\r\nS:\\\r\n";
  WriteInstallationConfig(base / "prog" / "PELLMAR.INI", [](config::Settings& st) {
    st.LogNotifications = false;
    st.NetworkUserName = "SAM";
  });
  auto first = StartUser(base, "home1");
  ASSERT_TRUE(first->WaitFor("F10Quit")) << first->ScreenText();
  first->Type("<c-n>");
  ASSERT_TRUE(first->WaitFor("NETWORK LOG FILE"));
  first->Signal(SIGKILL);
  ASSERT_TRUE(first->WaitExit());
  EXPECT_FALSE(FindFile(base / "shared", "pellmar.$$$").empty()) << "left behind";

  auto next = StartUser(base, "home2");
  ASSERT_TRUE(next->WaitFor("F10Quit")) << next->ScreenText();
  next->Type("<c-n>");
  ASSERT_TRUE(next->WaitFor("NETWORK LOG FILE")) << next->ScreenText();
  next->Type("<esc>");
  next->WaitIdle();
  EXPECT_TRUE(FindFile(base / "shared", "pellmar.$$$").empty());
}

// kitty's key events: a modifier key pressed (type 1) or released (type 3).
std::string KittyKey(int code, int mods, int type) {
  return "\x1b[" + std::to_string(code) + ";" + std::to_string(1 + mods) + ":" +
         std::to_string(type) + "u";
}

TEST(E2eScreenSaver, CtrlAltHeldStartsItAndOnlyItsPasswordEndsIt) {
  TempDir root;
  fs::path base = root.Path;
  fs::create_directories(base / "prog");
  fs::create_directories(base / "work");
  WriteInstallationConfig(base / "prog" / "PELLMAR.INI",
                          [](config::Settings& st) { st.ScreenSaverPassword = "SECRET"; });
  std::unique_ptr<PtyRunner> started;
  ASSERT_NO_FATAL_FAILURE(started = StartProgram({.ProgramDir = (base / "prog").string(),
                                                  .WriteConfig = false,
                                                  .Drives = {"C:" + (base / "work").string()},
                                                  .WorkDir = (base / "work").string(),
                                                  .KittyKeyboard = true,
                                                  .FirstScreen = "F10Quit"}));
  PtyRunner& run = *started;
  const int ctrl = 57442, alt = 57443;
  run.Send(KittyKey(ctrl, 4, 1) + KittyKey(alt, 6, 1));
  run.WaitIdle(150, 1000);  // the stars never stop: a second is enough
  run.Send(KittyKey(ctrl, 6, 3) + KittyKey(alt, 2, 3));
  run.WaitIdle(150, 1000);
  EXPECT_FALSE(run.ScreenContains("F10Quit")) << run.ScreenText();
  EXPECT_FALSE(run.CursorVisible());

  run.Type("x");
  ASSERT_TRUE(run.WaitFor(" Password ")) << run.ScreenText();
  run.Type("sec");
  ASSERT_TRUE(run.WaitFor("***"));
  EXPECT_TRUE(run.ScreenContains("***"));
  EXPECT_FALSE(run.ScreenContains("SEC"));
  EXPECT_FALSE(run.ScreenContains("sec"));
  run.Type("ret!<enter>");  // wrong: the stars again
  run.WaitIdle(150, 1000);
  EXPECT_FALSE(run.ScreenContains(" Password "));
  EXPECT_FALSE(run.ScreenContains("F10Quit"));

  run.Type("x");
  ASSERT_TRUE(run.WaitFor(" Password "));
  run.Type("secret<enter>");
  ASSERT_TRUE(run.WaitFor("F10Quit")) << run.ScreenText();
  EXPECT_FALSE(run.ScreenContains("x")) << "the waking key is not typed";
  EXPECT_EQ(run.Output().find("SECRET"), std::string::npos) << "never sent to the terminal";
}

}  // namespace
}  // namespace pellmar::e2e
