// Network mode in the running program: the set-up file, the user name prompt and the
// per-user files, the shared log under its lock, the notice of a changed log, a log that
// changes while it is edited, and the to-do file.
#include "lists/network_log.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "lists/lists_fixture.hpp"
#include "platform/scripted_console.hpp"

namespace pellmar::testing {
namespace {

using namespace std::chrono_literals;

// Drive C: is the installation, H: this user's home, S: the directory all users share.
class NetworkTest : public ListsTest {
 protected:
  // The base constructor has already made the temporary root with drive C: and moved into it, so
  // the home and shared directories only need adding. They must exist before a run, because a
  // set-up file that names a missing user directory leaves the program in single-user operation.
  NetworkTest() {
    MakeDir("home/pell");
    MakeDir("shared");
  }
  // The first line names the user's own directory and the second the shared one. The default text
  // mixes lower and upper case and ends both paths with a backslash; another test gives them
  // without it. A later call replaces the file, which the tests with loops rely on.
  void NetworkSetup(const std::string& text = "h:\\pell\\\r\nS:\\\r\n") {
    MakeFile("c/PELLMAR.NET", text);
  }
  // Blocks until the script is used up, so all keys and checks must be queued before the call. The
  // checks may use `s`, as Run creates the session before it starts the program.
  int RunNetwork() { return Run("H:" + Host("home").string() + ";S:" + Host("shared").string()); }
  // Holds an exclusive lock on a host file, as another user's Pellmar does.
  struct HeldLock {
    // A missing file is created, and the lock is tried without waiting, so a lock held elsewhere
    // shows as Held() being false instead of hanging the test. flock belongs to the open file, not
    // to the process, so this second open conflicts with the program's own lock even though both
    // run in one process.
    explicit HeldLock(const fs::path& p) : fd(open(p.c_str(), O_RDONLY | O_CREAT, 0644)) {
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) Release();
    }
    ~HeldLock() { Release(); }
    // Closing the descriptor drops the lock but leaves the file on disk. Setting fd to -1 makes a
    // second call harmless, such as the destructor's after a failed lock.
    void Release() {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    bool Held() const { return fd >= 0; }
    int fd;
  };
  // Takes the lock and gives it back on return. It creates the file when there is none, so a test
  // that also wants to know whether the file exists has to check that first.
  static bool Lockable(const fs::path& p) {
    HeldLock l(p);
    return l.Held();
  }
};

TEST_F(NetworkTest, NewUserIsAskedForANameAndGetsTheInstallationsSettingsInOwnDirectory) {
  NetworkSetup();
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) {
    // Three question marks count as no name yet and bring up the prompt; the next test shows that
    // an empty name does too.
    st.NetworkUserName = "???";
    st.ScreenSaverMinutes = 7;
  });
  console.Check([&] {
    EXPECT_TRUE(ScreenHas(" Pellmar Network User Name ")) << Screen();
    EXPECT_TRUE(ScreenHas("network logon ID"));
  });
  console.Keys("<enter>");  // an empty name is refused with a beep
  console.Keys("bob<enter>");
  console.Check([&] {
    EXPECT_TRUE(s->network.NetworkMode);
    EXPECT_EQ(s->prog.UserFileStem, "H:\\PELL\\PELLMAR");
    EXPECT_EQ(console.Count(platform::Sound::ErrorBuzz), 1);
  });
  // The to-do file lives with the user's other files.
  console.Keys("<c-t>");
  console.Check([&] { EXPECT_TRUE(ScreenHas(" PERSONAL TODO FILE")) << Screen(); });
  console.Keys("-buy milk<f2><esc>");
  // Up to here the keys and checks were only queued; the whole session happens in this call, and
  // the files are examined after it.
  RunNetwork();
  config::Settings mine = ReadConfig("home/pell/PELLMAR.INI");
  EXPECT_EQ(mine.NetworkUserName, "bob");
  EXPECT_EQ(mine.ScreenSaverMinutes, 7) << "copied from the installation";
  EXPECT_EQ(ReadConfig("c/PELLMAR.INI").NetworkUserName, "???") << "the installation's stays";
  EXPECT_EQ(ReadFile("home/pell/pellmar.tod"), "-buy milk");
  EXPECT_FALSE(fs::exists(Host("c/pellmar.tod")));
}

TEST_F(NetworkTest, EscAtTheUserNamePromptEndsTheProgram) {
  NetworkSetup();
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) { st.NetworkUserName = ""; });
  console.Keys("<esc>");
  // These keys stay in the script to catch a program that goes on after Esc: they would then be
  // typed as a name.
  console.Keys("never read");
  EXPECT_EQ(RunNetwork(), 0);
  // Passes when no user file was written or when it holds another name. The file is read only if
  // it exists.
  EXPECT_FALSE(fs::exists(Host("home/pell/PELLMAR.INI")) &&
               ReadConfig("home/pell/PELLMAR.INI").NetworkUserName == "never read");
}

TEST_F(NetworkTest, DamagedOrUnusableSetUpFilesMeanSingleUserOperation) {
  // The first text needs its explicit length because it begins with a zero byte, which would
  // otherwise end it at once. The others are an overlong line, a drive that is not mapped, a
  // directory that does not exist with no second line, and an empty first line before a valid
  // shared directory.
  const std::string cases[] = {
      std::string("\0\xFF\x1A garbage\r\nS:\\\r\n", 17),
      std::string(300, '\xDB') + "\r\n",
      "Q:\\NO\\SUCH\\DRIVE\r\nS:\\\r\n",
      "H:\\PELL\\MISSING\r\n",
      "\r\nS:\\\r\n",
  };
  // The passes share one fixture: each run uses up its script and builds a new session, and both
  // files are written afresh. The name is the one that would bring up the prompt in network mode,
  // so its absence from the screen means something.
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    NetworkSetup(text);
    WriteConfig("c/PELLMAR.INI", [](config::Settings& st) { st.NetworkUserName = "???"; });
    console.Check([&] {
      EXPECT_FALSE(s->network.NetworkMode);
      EXPECT_EQ(s->prog.UserFileStem, "C:\\PELLMAR");
      EXPECT_FALSE(ScreenHas("Network User Name")) << Screen();
    });
    EXPECT_EQ(RunNetwork(), 0);
  }
}

TEST_F(NetworkTest, LogOpensBelowATimeStampUnderItsLockAndReadingItStoresTheStamp) {
  NetworkSetup();
  // The user's own file exists and holds the name ALICE from WriteConfig, so no prompt comes first
  // and Ctrl+N goes straight to the log.
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings&) {});
  console.Keys("<c-n>");
  console.Check([&] {
    EXPECT_TRUE(ScreenHas(" NETWORK LOG FILE")) << Screen();
    EXPECT_TRUE(ScreenHas("Pellmar log started on 06-01-24"));
    EXPECT_TRUE(ScreenHas("[06-01 12:00 ALICE]"));
    EXPECT_TRUE(fs::exists(Host("shared/pellmar.$$$")));
    EXPECT_FALSE(Lockable(Host("shared/pellmar.$$$"))) << "held while the log is edited";
  });
  console.Keys("hello all<f2><esc>");
  console.Check([&] {
    EXPECT_FALSE(fs::exists(Host("shared/pellmar.$$$")));
    EXPECT_FALSE(ScreenHas(" NETWORK LOG FILE"));
  });
  RunNetwork();
  std::string log = ReadFile("shared/pellmar.log");
  // The log did not exist before, and a new one is written with bare line feeds. A log that
  // already has CR LF keeps them, as the test of the log changed while edited shows.
  EXPECT_NE(log.find("Pellmar log started on 06-01-24\n\n[06-01 12:00 ALICE]\nhello all"),
            std::string::npos)
      << log;
  config::Settings mine = ReadConfig("home/pell/PELLMAR.INI");
  EXPECT_NE(mine.LastLogStamp, 0);
  // The stamp saved for this user is the one the session holds for the log after the save, so the
  // user's own change is not news at the next start.
  EXPECT_EQ(mine.LastLogStamp, s->network.CurrentLogStamp);
}

TEST_F(NetworkTest, LogHeldByAnotherUserIsRefusedAndALeftoverLockFileIsTaken) {
  NetworkSetup();
  // With notifications on, the unread log would bring up the question at the start, and it would
  // take the Ctrl+N meant for the panels.
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings& st) { st.LogNotifications = false; });
  MakeFile("shared/PELLMAR.LOG", "old notes\r\n");
  // Kept behind a pointer so that a check can let go of the lock in the middle of the script,
  // between the two attempts to open the log.
  auto other = std::make_unique<HeldLock>(Host("shared/PELLMAR.$$$"));
  ASSERT_TRUE(other->Held());
  console.Keys("<c-n>");
  console.Check([&] {
    EXPECT_TRUE(ScreenHas("Unable to open log; in use by another Pellmar user")) << Screen();
  });
  console.Keys("<esc>");
  console.Check([&] {
    EXPECT_FALSE(ScreenHas(" NETWORK LOG FILE"));
    EXPECT_TRUE(fs::exists(Host("shared/PELLMAR.$$$"))) << "another's lock file is left alone";
    other.reset();  // that Pellmar ends (or crashes): its file stays behind, unlocked
  });
  console.Keys("<c-n>");
  console.Check([&] { EXPECT_TRUE(ScreenHas(" NETWORK LOG FILE")) << Screen(); });
  console.Keys("<esc>");
  RunNetwork();
  EXPECT_FALSE(fs::exists(Host("shared/PELLMAR.$$$")));
  // Opening puts a time stamp line below the old text on the screen only; leaving without a save
  // must not write it.
  EXPECT_EQ(ReadFile("shared/PELLMAR.LOG"), "old notes\r\n") << "opened and left unchanged";
}

TEST_F(NetworkTest, AMissingSharedDirectoryIsSaidAsSuch) {
  // Only the shared directory is missing. The user's directory is valid, so network mode stays on
  // and the failure shows when the log is opened, not at the start.
  NetworkSetup("H:\\PELL\r\nS:\\GONE\r\n");
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings&) {});
  console.Keys("<c-n>");
  console.Check(
      [&] { EXPECT_TRUE(ScreenHas("Unable to do; directory does not exist")) << Screen(); });
  console.Keys("<esc>");
  RunNetwork();
}

TEST_F(NetworkTest, ASharedDirectoryWithoutWriteRightsIsSaidAsSuch) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  NetworkSetup();
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings&) {});
  // The directory can still be read and entered, but no lock file can be created in it. The rights
  // are given back after the run, before the fixture removes the tree.
  fs::permissions(Host("shared"), fs::perms::owner_read | fs::perms::owner_exec);
  console.Keys("<c-n>");
  console.Check([&] { EXPECT_TRUE(ScreenHas("Unable to do; no write rights?")) << Screen(); });
  console.Keys("<esc>");
  RunNetwork();
  fs::permissions(Host("shared"), fs::perms::owner_all);
}

TEST_F(NetworkTest, ChangedLogIsOfferedOnceAndTheClockShowsTheCheckMark) {
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "yes" : "no");
    NetworkSetup();
    // Rewriting the user's file also clears the stamp stored by the pass before, so the same log
    // counts as changed again.
    WriteConfig("home/pell/PELLMAR.INI", [](config::Settings& st) { st.ShowClock = true; });
    MakeFile("shared/PELLMAR.LOG", "news\r\n");
    console.Check(
        [&] { EXPECT_TRUE(ScreenHas("\u221A Network log update; view it now?")) << Screen(); });
    if (!accept) {
      console.Keys("n");
      console.Idle(3s);
      console.Check([&] {
        EXPECT_FALSE(ScreenHas("Network log update")) << "offered once";
        // The check mark replaces the colon and takes three bytes in UTF-8, so the prefix is 2 + 3
        // + 2 = 7 bytes; with the plain colon below it is 5. The script advances the clock by only
        // a few seconds, so the minutes stay at 00.
        EXPECT_EQ(Row(1).substr(0, 7), "12\u221A00") << Row(1);
      });
      console.Keys("<c-n>");  // reading the log ends the check mark
      console.Keys("<esc>");
      console.Idle(1s);
      console.Check([&] { EXPECT_EQ(Row(1).substr(0, 5), "12:00") << Row(1); });
    } else {
      console.Keys("y");
      console.Check([&] { EXPECT_TRUE(ScreenHas(" NETWORK LOG FILE")) << Screen(); });
      console.Keys("<esc>");
    }
    RunNetwork();
    EXPECT_NE(ReadConfig("home/pell/PELLMAR.INI").LastLogStamp, 0);
    // Ends this session before the next pass; the assignment in Run would otherwise build the new
    // one while the old one still exists.
    s.reset();
  }
}

TEST_F(NetworkTest, TheNoticeWaitsUntilTheUserNameIsGiven) {
  NetworkSetup();
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) { st.NetworkUserName = "???"; });
  MakeFile("shared/PELLMAR.LOG", "news\r\n");
  // Gives the program two seconds of waits in which the notice could wrongly appear over the
  // prompt.
  console.Idle(2s);
  console.Check([&] {
    EXPECT_TRUE(ScreenHas("Pellmar Network User Name"));
    EXPECT_FALSE(ScreenHas("Network log update")) << Screen();
  });
  console.Keys("carol<enter>");
  console.Check([&] { EXPECT_TRUE(ScreenHas("Network log update; view it now?")) << Screen(); });
  console.Keys("y");
  console.Check([&] { EXPECT_TRUE(ScreenHas("[06-01 12:00 carol]")) << Screen(); });
  console.Keys("<esc>");
  RunNetwork();
}

TEST_F(NetworkTest, NotificationsOffShowOnlyTheCheckMark) {
  NetworkSetup();
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings& st) {
    // The clock has to be on, as the check mark is shown inside it.
    st.ShowClock = true;
    st.LogNotifications = false;
  });
  MakeFile("shared/PELLMAR.LOG", "news\r\n");
  console.Idle(2s);
  console.Check([&] {
    EXPECT_FALSE(ScreenHas("Network log update"));
    EXPECT_EQ(Row(1).substr(0, 7), "12\u221A00") << Row(1);
  });
  RunNetwork();
}

TEST_F(NetworkTest, LogChangedWhileEditedKeepsBothSidesOrAsksBeforeOverwriting) {
  NetworkSetup();
  WriteConfig("home/pell/PELLMAR.INI", [](config::Settings& st) { st.LogNotifications = false; });
  MakeFile("shared/PELLMAR.LOG", "first\r\n");
  console.Keys("<c-n>");
  // Someone adds to the log without taking the lock.
  console.Check([&] { std::ofstream(Host("shared/PELLMAR.LOG"), std::ios::app) << "theirs\r\n"; });
  // The file still begins with the text that was opened and has only grown at its end, so the save
  // can put both sides together: the old line, the other user's line, then the stamp and the line
  // typed here.
  console.Keys("mine<f2>");
  console.Check([&] { EXPECT_TRUE(ScreenHas("your lines follow the new ones")) << Screen(); });
  console.Keys("<esc>");
  console.Check([&] {
    std::string log = ReadFile("shared/PELLMAR.LOG");
    EXPECT_EQ(log.find("first\r\ntheirs\r\n"), 0u) << log;
    EXPECT_NE(log.find("ALICE]\r\nmine"), std::string::npos) << log;
    EXPECT_TRUE(ScreenHas("theirs")) << "the text on the screen is what was written";
    // Now the log is rewritten under the user's hands: no merge, a question.
    std::ofstream(Host("shared/PELLMAR.LOG"), std::ios::binary) << "REWRITTEN\r\n";
  });
  // Typing continues at the cursor, which has to stand behind "mine" after the merged text was
  // taken over; otherwise "mine more" would not be found below.
  console.Keys(" more<f2>");
  console.Check(
      [&] { EXPECT_TRUE(ScreenHas("Log changed meanwhile; overwrite it?")) << Screen(); });
  console.Keys("n");
  console.Check([&] {
    EXPECT_EQ(ReadFile("shared/PELLMAR.LOG"), "REWRITTEN\r\n");
    EXPECT_TRUE(ScreenHas(" NETWORK LOG FILE")) << "still editing, nothing lost";
    EXPECT_TRUE(ScreenHas("mine more"));
  });
  // The refusal wrote nothing, so a second save meets the same question. With yes, the text on the
  // screen replaces the whole file.
  console.Keys("<f2>y<esc>");
  RunNetwork();
  std::string log = ReadFile("shared/PELLMAR.LOG");
  EXPECT_NE(log.find("mine more"), std::string::npos) << log;
  EXPECT_EQ(log.find("REWRITTEN"), std::string::npos) << log;
}

// Each step changes one field and keeps the earlier ones, so the order matters. The result ends in
// a backslash whether or not the field it came from did.
TEST(NetworkLogDirectory, SharedDirectoryInNetworkModeElseTheProgramDirectory) {
  platform::ScriptedConsole console;
  Session s(console, "C:/tmp");
  s.prog.ProgramDirectory = "C:\\PELL";
  EXPECT_EQ(lists::LogDirectory(s), "C:\\PELL\\");
  s.network.NetworkSharedDirectory = "S:\\LOGS";
  EXPECT_EQ(lists::LogDirectory(s), "C:\\PELL\\") << "only in network mode";
  s.prog.UserFileStem = "D:\\HOME\\PELLMAR";
  EXPECT_EQ(lists::LogDirectory(s), "D:\\HOME\\") << "with the user's own files";
  s.network.NetworkMode = true;
  EXPECT_EQ(lists::LogDirectory(s), "S:\\LOGS\\");
  // Without a shared directory, network mode falls back to the program's directory, not to the
  // user's, although UserFileStem is still set.
  s.network.NetworkSharedDirectory.clear();
  EXPECT_EQ(lists::LogDirectory(s), "C:\\PELL\\");
}

}  // namespace
}  // namespace pellmar::testing
