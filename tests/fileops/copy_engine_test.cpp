// The copy and move engine on real files: bytes, time stamps and attributes after a
// copy, the overwrite and read-only questions, the stop question, copies onto the source
// itself, and moves across host file systems.
#include "fileops/copy_engine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "fileops/file_commands.hpp"
#include "fileops/progress_window.hpp"
#include "fileops_fixture.hpp"
#include "platform/dos.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::fileops_test {
namespace {

using namespace pellmar::fileops;
namespace key = ui::key;
using platform::Sound;

using CopyEngineTest = FileOpsTest;

const uint32_t OldStamp = platform::PackTime({1999, 12, 31, 23, 59, 58});

TEST_F(CopyEngineTest, CopyCarriesBytesTimeAndAttributes) {
  struct Case {
    size_t size;
    uint8_t attr;
  } cases[] = {
      {0, 0x20},                        // empty: the first read ends the copy
      {1, 0x21},                        // read-only source gives a read-only copy
      {CopyBufferSize, 0x20},           // exactly one block
      {CopyBufferSize + 1, 0x22},       // hidden, a second block of one byte
      {3 * CopyBufferSize + 17, 0x24},  // system, several blocks
  };
  fs::create_directories(H("out"));
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i));
    std::string name = "F" + std::to_string(i++) + ".BIN";
    std::string data = Pattern(c.size, static_cast<unsigned>(i));
    WriteHost(H(name), data);
    std::string src = "C:\\" + name, dst = "C:\\OUT\\" + name;
    ASSERT_EQ(s->dos.SetPathTime(src, OldStamp), 0);
    ASSERT_EQ(s->dos.SetAttr(src, c.attr), 0);

    ASSERT_EQ(CopyOneFile(*s, *dialogs, src, dst, true, false), Outcome::Done);
    EXPECT_EQ(ReadHost(H("out/" + name)), data);
    EXPECT_EQ(Time(dst), OldStamp);
    EXPECT_EQ(Attr(dst), c.attr);
    EXPECT_EQ(ReadHost(H(name)), data);
  }
}

TEST_F(CopyEngineTest, ProgressWindowShowsNameSizeTargetAndBar) {
  auto row = [&](int r) {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(s->video.At(r, c).Ch);
    return text;
  };
  s->prog.PanelBottomRow = 20;
  auto before = s->video.Cells;
  ProgressWindow w;
  OpenProgress(*s, w, "C:\\DOCS\\README.TXT", "C:\\OUT\\README.TXT", 12345, true);
  EXPECT_EQ(w.Y1, 15);
  EXPECT_NE(row(15).find(" Copying README.TXT (12,345 Bytes) "), std::string::npos) << row(15);
  std::string to = " To C:\\OUT\\README.TXT ";
  EXPECT_EQ(row(17).substr(41 - to.size() / 2 - 1, to.size()), to);
  EXPECT_EQ(row(16).substr(15, 50), std::string(50, '\xB0'));
  UpdateProgress(*s, w, 12345 / 2, false);
  EXPECT_EQ(row(16).substr(15, 50), std::string(24, '\xDB') + std::string(26, '\xB0'));
  UpdateProgress(*s, w, 12345, true);
  EXPECT_EQ(row(16).substr(15, 50), std::string(50, '\xDB'));
  CloseProgress(*s, w);
  EXPECT_TRUE(s->video.Cells == before) << "the screen beneath the window is restored";

  // In attribute mode the size is shown in KB; a move says "Moving".
  s->ActiveP().AttrMode = true;
  OpenProgress(*s, w, "C:\\README.TXT", "D:\\" + std::string(60, 'X'), 12345, false);
  EXPECT_NE(row(15).find(" Moving README.TXT (12 KBytes) "), std::string::npos) << row(15);
  EXPECT_NE(row(17).find(" To D:\\.." + std::string(42, 'X') + " "), std::string::npos) << row(17);
  CloseProgress(*s, w);

  // A copy draws and takes the window away again.
  WriteHost(H("README.TXT"), Pattern(3 * CopyBufferSize));
  ASSERT_EQ(CopyOneFile(*s, *dialogs, "C:\\README.TXT", "C:\\COPY.TXT", true, false),
            Outcome::Done);
  EXPECT_TRUE(s->video.Cells == before);
}

// The overwrite question of a panel copy, answered each way.
TEST_F(CopyEngineTest, OverwriteQuestionAnswers) {
  using A = OverwriteAnswer;
  struct Case {
    OverwriteAnswer answer;
    Outcome outcome;
    bool overwriteAll;
  } cases[] = {
      {A::Overwrite, Outcome::Done, false},
      {A::Skip, Outcome::Skipped, false},
      {A::All, Outcome::Done, true},
      {A::Cancel, Outcome::Stopped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    WriteHost(H("A.TXT"), "new contents");
    WriteHost(H("out/A.TXT"), "old");
    SetPanel("C:\\", {"A.TXT"});
    s->ActiveP().Entries[0].Tagged = true;
    s->fileops.flags = FileOpFlags{};
    script = {};
    script.overwrite = {c.answer};

    EXPECT_EQ(CopyPanelEntry(*s, script, 1, "C:\\OUT\\A.TXT", true), c.outcome);
    EXPECT_EQ(script.asked, std::vector<std::string>{"overwrite"});
    bool copied = c.outcome == Outcome::Done;
    EXPECT_EQ(ReadHost(H("out/A.TXT")), copied ? "new contents" : "old");
    EXPECT_EQ(s->ActiveP().Entries[0].Tagged, !copied);
    EXPECT_EQ(s->fileops.flags.overwriteAll, c.overwriteAll);
  }
  // After "All files processed" the next existing target is overwritten without asking.
  s->fileops.flags.overwriteAll = true;
  WriteHost(H("out/A.TXT"), "old");
  script = {};
  EXPECT_EQ(CopyPanelEntry(*s, script, 1, "C:\\OUT\\A.TXT", true), Outcome::Done);
  EXPECT_TRUE(script.asked.empty());
  EXPECT_EQ(ReadHost(H("out/A.TXT")), "new contents");

  // The program's own question, answered on the keyboard.
  WriteHost(H("out/A.TXT"), "old");
  s->fileops.flags = FileOpFlags{};
  console.Push('S');
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\OUT\\A.TXT", true), Outcome::Skipped);
  EXPECT_TRUE(console.Asked("File exists!"));
  EXPECT_FALSE(Sounded(Sound::ErrorBuzz)) << "a skip shows no message";
}

TEST_F(CopyEngineTest, ReadOnlyTarget) {
  struct Case {
    bool expert, silent;
    int answer;  // -1: no question expected, else 1 yes, 0 no
    std::vector<std::string> asked;
  } cases[] = {
      {true, false, 1, {"readonly"}},    {true, false, 0, {"readonly"}},   {true, true, -1, {}},
      {false, false, -1, {"notexpert"}}, {false, true, -1, {"notexpert"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.expert) + std::to_string(c.silent) + std::to_string(c.answer));
    WriteHost(H("SRC.TXT"), "fresh");
    (void)s->dos.SetAttr("C:\\DST.TXT", 0x20);  // absent the first time round
    WriteHost(H("DST.TXT"), "kept");
    ASSERT_EQ(s->dos.SetAttr("C:\\DST.TXT", 0x21), 0);
    s->settings.ExpertMode = c.expert;
    script = {};
    if (c.answer >= 0) script.readOnly = {c.answer == 1};

    bool overwritten = c.answer == 1 || (c.expert && c.silent);
    EXPECT_EQ(CopyOneFile(*s, script, "C:\\SRC.TXT", "C:\\DST.TXT", true, c.silent),
              overwritten ? Outcome::Done : Outcome::Declined);
    EXPECT_EQ(ReadHost(H("DST.TXT")), overwritten ? "fresh" : "kept");
    EXPECT_EQ(script.asked, c.asked);
  }
  // The program's own question and message.
  s->settings.ExpertMode = false;
  console.Push(key::Enter);
  EXPECT_EQ(CopyOneFile(*s, *dialogs, "C:\\SRC.TXT", "C:\\DST.TXT", true, false),
            Outcome::Declined);
  EXPECT_TRUE(Sounded(Sound::ErrorBuzz));
  s->settings.ExpertMode = true;
  console.Push('N');
  EXPECT_EQ(CopyOneFile(*s, *dialogs, "C:\\SRC.TXT", "C:\\DST.TXT", true, false),
            Outcome::Declined);
  EXPECT_TRUE(console.Asked("Readonly! Continue?"));
  EXPECT_EQ(console.Pending(), 0u);
}

TEST_F(CopyEngineTest, HiddenOrSystemTargetIsOverwrittenWithoutAQuestion) {
  for (uint8_t attr : {uint8_t(0x22), uint8_t(0x24), uint8_t(0x26)}) {
    WriteHost(H("SRC.TXT"), "fresh");
    WriteHost(H("DST.TXT"), "stale");
    ASSERT_EQ(s->dos.SetAttr("C:\\DST.TXT", attr), 0);
    console.shots.clear();
    EXPECT_EQ(CopyOneFile(*s, *dialogs, "C:\\SRC.TXT", "C:\\DST.TXT", true, false), Outcome::Done);
    EXPECT_TRUE(console.shots.empty());
    EXPECT_EQ(ReadHost(H("DST.TXT")), "fresh");
    EXPECT_EQ(Attr("C:\\DST.TXT"), Attr("C:\\SRC.TXT"));
  }
}

TEST_F(CopyEngineTest, MoveByCopyKeepsSourceWhenReadOnlyTargetIsDeclined) {
  WriteHost(H("SRC.TXT"), "only copy");
  WriteHost(H("out/SRC.TXT"), "kept");
  ASSERT_EQ(s->dos.SetAttr("C:\\OUT\\SRC.TXT", 0x21), 0);
  s->settings.ExpertMode = true;
  SetPanel("C:\\", {"SRC.TXT"});
  script.overwrite = {OverwriteAnswer::Overwrite};
  script.readOnly = {false};
  EXPECT_EQ(CopyPanelEntry(*s, script, 1, "C:\\OUT\\SRC.TXT", false), Outcome::Declined);
  EXPECT_EQ(script.asked, (std::vector<std::string>{"overwrite", "readonly"}));
  EXPECT_FALSE(Sounded(Sound::ErrorBuzz));
  EXPECT_EQ(ReadHost(H("SRC.TXT")), "only copy");
  EXPECT_EQ(ReadHost(H("out/SRC.TXT")), "kept");
}

TEST_F(CopyEngineTest, StopQuestionOnlyAfterEsc) {
  // No key waiting: nothing asked.
  EXPECT_FALSE(AskStopProcess(*s));
  // A letter is thrown away with a click and no question.
  console.PushTyped('x');
  EXPECT_FALSE(AskStopProcess(*s));
  EXPECT_TRUE(Sounded(Sound::Click));
  EXPECT_FALSE(console.Asked("Stop process?"));
  // Esc asks; Yes stops, No and Esc go on (Esc there does not cancel the command).
  struct Case {
    uint8_t answer;
    bool stop;
  } cases[] = {{'Y', true}, {'N', false}, {key::Esc, false}, {key::Enter, true}};
  for (const auto& c : cases) {
    console.shots.clear();
    console.PushTyped(key::Esc);
    console.Push(c.answer);
    EXPECT_EQ(AskStopProcess(*s), c.stop);
    EXPECT_TRUE(console.Asked("Stop process?"));
    EXPECT_FALSE(s->input.Cancelled);
    EXPECT_EQ(console.Pending(), 0u);
  }
}

TEST_F(CopyEngineTest, EscDuringALongFileStopsWithoutAPartialTarget) {
  s->fileops.BlockPollInterval = std::chrono::milliseconds(0);
  std::string data = Pattern(4 * CopyBufferSize);
  WriteHost(H("BIG.BIN"), data);
  WriteHost(H("out/KEEP.TXT"), "k");
  SetPanel("C:\\", {"BIG.BIN"});
  // "No" goes on with the copy; "Yes" stops it.
  console.PushTyped(key::Esc);
  console.Push('N');
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\OUT\\BIG.BIN", true), Outcome::Done);
  EXPECT_EQ(ReadHost(H("out/BIG.BIN")), data);
  console.PushTyped(key::Esc);
  console.Push('Y');
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\OUT\\COPY.BIN", true), Outcome::Stopped);
  EXPECT_TRUE(console.Asked("Stop process?"));
  EXPECT_FALSE(Sounded(Sound::ErrorBuzz)) << "a stop is no failure";
  EXPECT_EQ(Listing(H("out")).size(), 2u) << "no partial copy";
  EXPECT_EQ(ReadHost(H("BIG.BIN")), data);
  // Stopped while overwriting a read-only file: the old file stays whole, bit and all.
  WriteHost(H("out/OLD.BIN"), "old bytes");
  ASSERT_EQ(s->dos.SetAttr("C:\\OUT\\OLD.BIN", platform::AttrReadOnly), 0);
  s->settings.ExpertMode = true;
  console.Push('O');  // "File exists!"
  console.Push('Y');  // "Readonly! Continue?"
  console.PushTyped(key::Esc);
  console.Push('Y');
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\OUT\\OLD.BIN", true), Outcome::Stopped);
  EXPECT_EQ(ReadHost(H("out/OLD.BIN")), "old bytes");
  EXPECT_EQ(Attr("C:\\OUT\\OLD.BIN") & platform::AttrReadOnly, platform::AttrReadOnly);
  EXPECT_EQ(Listing(H("out")).size(), 3u) << "no temporary left";
}

// F5 of tagged files stopped inside a large one: the files before it are copied and
// untagged, the stopped one and the rest stay tagged, and its old target is whole.
TEST_F(CopyEngineTest, EscInsideALargeFileOfATaggedCopyLeavesTheRestTagged) {
  s->fileops.BlockPollInterval = std::chrono::milliseconds(0);
  std::string big = Pattern(4 * CopyBufferSize);
  WriteHost(H("A.TXT"), "a");
  WriteHost(H("BIG.BIN"), big);
  WriteHost(H("C.TXT"), "c");
  WriteHost(H("out/BIG.BIN"), "old");
  SetPanel("C:\\", {"A.TXT", "BIG.BIN", "C.TXT"});
  for (auto& e : s->ActiveP().Entries) e.Tagged = true;
  s->panel[2].Path = "C:\\OUT\\";
  console.Push(key::Enter);     // the offered target, the other panel's directory
  console.Push('O');            // "File exists!" about BIG.BIN
  console.PushTyped(key::Esc);  // during its copy
  console.Push('Y');            // "Stop process?"
  CopyCommand(*s);
  EXPECT_TRUE(console.Asked("Stop process?"));
  const auto& entries = s->ActiveP().Entries;
  EXPECT_FALSE(entries[0].Tagged);
  EXPECT_TRUE(entries[1].Tagged);
  EXPECT_TRUE(entries[2].Tagged);
  EXPECT_EQ(Listing(H("out")),
            (std::vector<std::pair<std::string, std::string>>{{"A.TXT", "a"}, {"BIG.BIN", "old"}}));
  EXPECT_EQ(ReadHost(H("BIG.BIN")), big);
}

// A long file is polled for a stop only once the poll interval has passed on the
// session's clock: here every block takes 40 ms, so every third block is followed by a poll.
TEST_F(CopyEngineTest, StopPollFollowsTheClock) {
  platform::ManualClock clock;
  Session t(console, "C:" + root.string(), clock);
  WriteHost(H("BIG.BIN"), Pattern(9 * CopyBufferSize + 5));
  script.onProgress = [&] { clock.Advance(std::chrono::milliseconds(40)); };
  ASSERT_EQ(CopyOneFile(t, script, "C:\\BIG.BIN", "C:\\COPY.BIN", true, true), Outcome::Done);
  EXPECT_EQ(script.polls, 3);
  EXPECT_EQ(ReadHost(H("copy.bin")), ReadHost(H("BIG.BIN")));
  // The poll that answers "stop" ends the copy, and no part of the target stays.
  script = {};
  script.onProgress = [&] { clock.Advance(std::chrono::milliseconds(40)); };
  script.stopAfterPolls = 1;
  EXPECT_EQ(CopyOneFile(t, script, "C:\\BIG.BIN", "C:\\STOP.BIN", true, true), Outcome::Stopped);
  EXPECT_FALSE(fs::exists(H("stop.bin")));
}

// A slow disk: every poll between two blocks takes a few milliseconds, and each poll
// finds a key typed ahead (thrown away with a click), at which the screen is recorded.
// The terminal updates are timed.
class SlowDiskConsole : public platform::ScriptedConsole {
 public:
  SlowDiskConsole() { typeAhead = false; }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    bool got = ScriptedConsole::ReadKey(key, timeoutMs);
    if (got) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return got;
  }
  void Present(const platform::VideoBuffer& v) override {
    ScriptedConsole::Present(v);
    presentTimes.push_back(std::chrono::steady_clock::now());
  }
  std::vector<std::chrono::steady_clock::time_point> presentTimes;
};

TEST_F(CopyEngineTest, BarDrawnAfterEveryBlockTerminalUpdatedAtMostEvery30ms) {
  SlowDiskConsole slow;
  Session t(slow, "C:" + root.string());
  DialogUi tdialogs(t);
  slow.video = &t.video;
  t.prog.PanelBottomRow = 20;  // the bar on row 16, columns 16 to 65
  t.fileops.BlockPollInterval = std::chrono::milliseconds(0);
  const size_t blocks = 60, size = blocks * CopyBufferSize + 1000;
  WriteHost(H("BIG.BIN"), Pattern(size));
  for (size_t i = 0; i < blocks; ++i) slow.PushTyped('x');

  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(CopyOneFile(t, tdialogs, "C:\\BIG.BIN", "C:\\COPY.BIN", true, false), Outcome::Done);
  auto elapsed = std::chrono::steady_clock::now() - start;

  // One poll after each full block; the screen then shows the bar for that block.
  ASSERT_EQ(slow.shots.size(), blocks);
  for (size_t i = 0; i < blocks; ++i) {
    std::string bar = slow.RowAtKey(i + 1, 16).substr(15, 50);
    size_t full = (i + 1) * CopyBufferSize * 100 / size / 2;
    EXPECT_EQ(bar, std::string(full, '\xDB') + std::string(50 - full, '\xB0')) << "block " << i + 1;
  }
  // The terminal is brought up to date at most every 30 ms, the window's first drawing
  // included.
  auto spacedOut = [&](size_t from) {
    for (size_t i = from + 1; i < slow.presentTimes.size(); ++i) {
      EXPECT_GE(slow.presentTimes[i] - slow.presentTimes[i - 1], std::chrono::milliseconds(29))
          << i;
    }
  };
  ASSERT_GE(slow.presentTimes.size(), 2u);
  spacedOut(0);
  EXPECT_LE(slow.presentTimes.size(),
            1 + static_cast<size_t>(elapsed / std::chrono::milliseconds(30)));
  EXPECT_TRUE(ReadHost(H("copy.bin")) == ReadHost(H("BIG.BIN")));

  // Many small files in a row: one window each, and still no more terminal updates.
  size_t before = slow.presentTimes.size();
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 40; ++i) {
    WriteHost(H("S" + std::to_string(i) + ".TXT"), "small");
    ASSERT_EQ(
        CopyOneFile(t, tdialogs, "C:\\S" + std::to_string(i) + ".TXT", "C:\\COPY.TXT", true, true),
        Outcome::Done);
  }
  elapsed = std::chrono::steady_clock::now() - start;
  spacedOut(before - 1);
  EXPECT_LE(slow.presentTimes.size() - before,
            1 + static_cast<size_t>(elapsed / std::chrono::milliseconds(30)));
}

// Keys typed ahead are seen only from the given poll on (the polls before find none).
class LatePollConsole : public platform::ScriptedConsole {
 public:
  explicit LatePollConsole(int skip) : skip_(skip) { typeAhead = false; }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    if (timeoutMs == 0 && skip_ > 0) {
      --skip_;
      return false;
    }
    return ScriptedConsole::ReadKey(key, timeoutMs);
  }

 private:
  int skip_;
};

TEST_F(CopyEngineTest, StopDuringAMoveToAnotherDriveEndsTheMove) {
  fs::create_directories(H("d"));
  LatePollConsole late(1);  // the poll before the first file finds nothing
  s = std::make_unique<Session>(late, "C:" + root.string() + ";D:" + H("d").string());
  dialogs = std::make_unique<DialogUi>(*s);
  late.video = &s->video;
  s->prog.ActivePanel = 1;
  s->prog.OtherPanel = 2;
  s->fileops.BlockPollInterval = std::chrono::milliseconds(0);
  std::string a = Pattern(4 * CopyBufferSize, 1), b = Pattern(4 * CopyBufferSize, 2);
  WriteHost(H("A.BIN"), a);
  WriteHost(H("B.BIN"), b);
  SetPanel("C:\\", {"A.BIN", "B.BIN"});
  for (auto& e : s->ActiveP().Entries) e.Tagged = true;
  s->OtherP().Path = "D:\\";
  late.Push(key::Enter);     // " Move files to where ": the other panel's directory
  late.PushTyped(key::Esc);  // during the first file
  late.Push('Y');            // "Stop process?"
  RenMovCommand(*s);
  EXPECT_TRUE(late.Asked("Stop process?"));
  EXPECT_TRUE(ReadHost(H("A.BIN")) == a);
  EXPECT_TRUE(ReadHost(H("B.BIN")) == b) << "the second file is not moved after the stop";
  EXPECT_TRUE(fs::is_empty(H("d")));
  s.reset();
}

TEST_F(CopyEngineTest, CopyOntoItselfIsRefused) {
  std::string data = Pattern(100000);
  WriteHost(H("LongFileName.txt"), data);
  fs::create_symlink(H("LongFileName.txt"), H("LINK.TXT"));
  fs::create_hard_link(H("LongFileName.txt"), H("HARD.TXT"));
  platform::SearchRec rec;
  ASSERT_EQ(s->dos.FindFirst("C:\\LONGFI*.TXT", 0x27, rec), 0);
  std::string alias = "C:\\" + rec.Name;
  for (std::string target : {alias, std::string("C:\\LINK.TXT"), std::string("C:\\HARD.TXT"),
                             std::string("c:\\.\\") + rec.Name}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(CopyOneFile(*s, *dialogs, alias, target, true, false), Outcome::Failed);
    EXPECT_EQ(ReadHost(H("LongFileName.txt")), data);
    // A move onto itself changes nothing and loses nothing.
    EXPECT_EQ(RenameFile(*s, *dialogs, alias, target, target, false, true, false), Outcome::Done);
    EXPECT_EQ(ReadHost(H("LongFileName.txt")), data);
  }
  EXPECT_TRUE(fs::is_symlink(H("LINK.TXT")));
  // Through a panel copy the refusal is reported as a copy error.
  SetPanel("C:\\", {rec.Name});
  console.Push(key::Enter);  // the error box
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\LINK.TXT", true), Outcome::Failed);
  EXPECT_TRUE(Sounded(Sound::ErrorBuzz));
  EXPECT_FALSE(console.Asked("File exists!")) << "refused before the overwrite question";
  EXPECT_EQ(console.Pending(), 0u);
  EXPECT_EQ(ReadHost(H("LongFileName.txt")), data);
}

TEST_F(CopyEngineTest, FailedCopiesLeaveNothingBehind) {
  std::string data = Pattern(70000);
  WriteHost(H("SRC.BIN"), data);
  fs::create_directories(H("ro"));
  // Source missing, target directory missing, target directory not writable, target is
  // a directory, source is a FIFO.
  ASSERT_EQ(mkfifo(H("PIPE").c_str(), 0600), 0);
  fs::create_directories(H("ADIR"));
  fs::permissions(H("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string src, dst;
  } cases[] = {
      {"C:\\NONE.BIN", "C:\\T1.BIN"},
      {"C:\\SRC.BIN", "C:\\NODIR\\T2.BIN"},
      {"C:\\SRC.BIN", "C:\\ADIR"},
      {"C:\\PIPE", "C:\\T3.BIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src + " -> " + c.dst);
    EXPECT_EQ(CopyOneFile(*s, *dialogs, c.src, c.dst, true, false), Outcome::Failed);
  }
  if (geteuid() != 0) {
    EXPECT_EQ(CopyOneFile(*s, *dialogs, "C:\\SRC.BIN", "C:\\RO\\T4.BIN", true, false),
              Outcome::Failed);
  }
  EXPECT_EQ(ReadHost(H("SRC.BIN")), data);
  EXPECT_FALSE(fs::exists(H("T1.BIN")));
  EXPECT_FALSE(fs::exists(H("T3.BIN")));
  EXPECT_TRUE(fs::is_directory(H("ADIR")));
  EXPECT_TRUE(fs::is_empty(H("ADIR")));
  EXPECT_TRUE(fs::is_empty(H("ro")));
  // A path too long to be held is refused, never cut to some other name.
  std::string longTarget = "C:\\" + std::string(8, 'D') + "\\" + std::string(75, 'N');
  EXPECT_EQ(CopyOneFile(*s, *dialogs, "C:\\SRC.BIN", longTarget.substr(0, 81), true, false),
            Outcome::Failed);
}

TEST_F(CopyEngineTest, RenameQuestionsAndAttributes) {
  // Overwrite through the rename path; the source keeps its read-only bit under its new
  // name, and the old target is replaced.
  WriteHost(H("A.TXT"), "a");
  WriteHost(H("B.TXT"), "b");
  ASSERT_EQ(s->dos.SetAttr("C:\\A.TXT", 0x21), 0);
  console.Push('O');
  EXPECT_EQ(RenameFile(*s, *dialogs, "C:\\A.TXT", "C:\\B.TXT", "C:\\B.TXT", false, true, false),
            Outcome::Done);
  EXPECT_EQ(ReadHost(H("B.TXT")), "a");
  EXPECT_FALSE(fs::exists(H("A.TXT")));
  EXPECT_EQ(Attr("C:\\B.TXT"), 0x21);

  // Esc stops the command; Skip keeps both.
  WriteHost(H("C.TXT"), "c");
  for (auto [answer, outcome] : {std::pair{OverwriteAnswer::Skip, Outcome::Skipped},
                                 std::pair{OverwriteAnswer::Cancel, Outcome::Stopped}}) {
    s->fileops.flags = FileOpFlags{};
    script = {};
    script.overwrite = {answer};
    EXPECT_EQ(RenameFile(*s, script, "C:\\C.TXT", "C:\\B.TXT", "C:\\B.TXT", false, true, false),
              outcome);
    EXPECT_EQ(ReadHost(H("C.TXT")), "c");
    EXPECT_EQ(ReadHost(H("B.TXT")), "a");
  }

  // A read-only target that cannot be deleted (its directory is immutable, or read-only
  // for an ordinary user) keeps its bit when the overwrite fails.
  WriteHost(H("LOCK/B.TXT"), "locked");
  ASSERT_EQ(s->dos.SetAttr("C:\\LOCK\\B.TXT", platform::AttrReadOnly), 0);
  const std::string lock = H("LOCK").string();
  if (geteuid() == 0 ? std::system(("chattr +i '" + lock + "' 2>/dev/null").c_str()) == 0
                     : chmod(lock.c_str(), 0555) == 0) {
    WriteHost(H("D.TXT"), "d");
    s->settings.ExpertMode = true;
    s->fileops.flags.overwriteAllMoves = true;
    EXPECT_EQ(RenameFile(*s, *dialogs, "C:\\D.TXT", "C:\\LOCK\\B.TXT", "C:\\LOCK\\B.TXT", false,
                         true, true),
              Outcome::Failed);
    if (geteuid() == 0) (void)std::system(("chattr -i '" + lock + "'").c_str());
    chmod(lock.c_str(), 0755);
    EXPECT_EQ(Attr("C:\\LOCK\\B.TXT") & platform::AttrReadOnly, platform::AttrReadOnly);
    EXPECT_EQ(ReadHost(H("LOCK/B.TXT")), "locked");
    EXPECT_EQ(ReadHost(H("D.TXT")), "d");
    s->fileops.flags.overwriteAllMoves = false;
  }

  // A source that cannot leave its directory (immutable, or read-only for an ordinary
  // user) stays, and so does the target it was to replace: that is replaced in one step,
  // never deleted first.
  WriteHost(H("HOLD/E.TXT"), "e");
  WriteHost(H("F.TXT"), "f");
  const std::string hold = H("HOLD").string();
  if (geteuid() == 0 ? std::system(("chattr +i '" + hold + "' 2>/dev/null").c_str()) == 0
                     : chmod(hold.c_str(), 0555) == 0) {
    s->fileops.flags.overwriteAllMoves = true;
    EXPECT_EQ(
        RenameFile(*s, *dialogs, "C:\\HOLD\\E.TXT", "C:\\F.TXT", "C:\\F.TXT", false, true, true),
        Outcome::Failed);
    if (geteuid() == 0) (void)std::system(("chattr -i '" + hold + "'").c_str());
    chmod(hold.c_str(), 0755);
    EXPECT_EQ(ReadHost(H("F.TXT")), "f");
    EXPECT_EQ(ReadHost(H("HOLD/E.TXT")), "e");
    s->fileops.flags.overwriteAllMoves = false;
  }

  // A failed rename puts the source's attributes back.
  ASSERT_EQ(s->dos.SetAttr("C:\\C.TXT", 0x21), 0);
  EXPECT_EQ(RenameFile(*s, *dialogs, "C:\\C.TXT", "C:\\NODIR\\C.TXT", "C:\\NODIR\\C.TXT", true,
                       true, false),
            Outcome::Failed);
  EXPECT_EQ(Attr("C:\\C.TXT"), 0x21);
}

TEST_F(CopyEngineTest, MovesAcrossHostFileSystems) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm on this host";
  fs::path shm = ExtraDir("fileops", "/dev/shm");
  // A link inside drive C: reaches the other file system.
  fs::create_directory_symlink(shm, H("SHM"));
  std::string data = Pattern(3 * CopyBufferSize);
  WriteHost(H("BIG.BIN"), data);
  ASSERT_EQ(s->dos.SetPathTime("C:\\BIG.BIN", OldStamp), 0);
  ASSERT_EQ(RenameFile(*s, *dialogs, "C:\\BIG.BIN", "C:\\SHM\\BIG.BIN", "C:\\SHM\\BIG.BIN", true,
                       true, false),
            Outcome::Done);
  EXPECT_EQ(ReadHost(shm / "big.bin").size() + ReadHost(shm / "BIG.BIN").size(), data.size());
  EXPECT_FALSE(fs::exists(H("BIG.BIN")));
  EXPECT_EQ(Time("C:\\SHM\\BIG.BIN"), OldStamp);

  // A move that copies shows the progress window and can be stopped between its blocks:
  // the source stays whole and nothing is left on the other side.
  WriteHost(H("BIG2.BIN"), data);
  script.stopAfterPolls = 1;
  s->fileops.BlockPollInterval = std::chrono::milliseconds(0);
  EXPECT_EQ(RenameFile(*s, script, "C:\\BIG2.BIN", "C:\\SHM\\BIG2.BIN", "C:\\SHM\\BIG2.BIN", true,
                       true, false),
            Outcome::Stopped);
  EXPECT_EQ(script.copies, 1) << "the progress window opened";
  EXPECT_EQ(ReadHost(H("BIG2.BIN")), data);
  EXPECT_EQ(std::distance(fs::directory_iterator(shm), fs::directory_iterator()), 1);

  // Over an existing file there: stopped, the old file and the source stay whole; let
  // run, the old file is replaced whole.
  WriteHost(shm / "OLD.BIN", "old");
  script = {};
  script.stopAfterPolls = 1;
  s->fileops.flags.overwriteAllMoves = true;
  EXPECT_EQ(RenameFile(*s, script, "C:\\BIG2.BIN", "C:\\SHM\\OLD.BIN", "C:\\SHM\\OLD.BIN", false,
                       true, true),
            Outcome::Stopped);
  EXPECT_EQ(ReadHost(shm / "OLD.BIN"), "old");
  EXPECT_EQ(ReadHost(H("BIG2.BIN")), data);
  script = {};
  EXPECT_EQ(RenameFile(*s, script, "C:\\BIG2.BIN", "C:\\SHM\\OLD.BIN", "C:\\SHM\\OLD.BIN", false,
                       true, true),
            Outcome::Done);
  EXPECT_EQ(ReadHost(shm / "OLD.BIN"), data);
  EXPECT_FALSE(fs::exists(H("BIG2.BIN")));
  s->fileops.flags.overwriteAllMoves = false;

  // And as a second drive: a move by copy between drives.
  MakeSession("C:" + root.string() + ";D:" + shm.string());
  WriteHost(H("ONE.TXT"), "one");
  SetPanel("C:\\", {"ONE.TXT"});
  ASSERT_EQ(CopyPanelEntry(*s, *dialogs, 1, "D:\\ONE.TXT", false), Outcome::Done);
  EXPECT_EQ(ReadHost(H("ONE.TXT")), "one") << "the engine never deletes a source itself";
}

// A disk that fills up: drive C: is a tmpfs of 1 MB, mounted in a private mount
// namespace. The test binary runs itself again inside `unshare` for that.
using CopyEngineDiskFull = FileOpsTest;

TEST_F(CopyEngineDiskFull, NoPartialTargetAndSourceUntouched) {
  fs::path disk;
  SmallDiskOrRunChild("CopyEngineDiskFull.*", disk);
  if (disk.empty()) return;
  MakeSession("C:" + disk.string() + ";D:" + root.string());
  std::string big = Pattern(2 << 20, 7), part = Pattern(400 << 10, 8);
  WriteHost(H("BIG.BIN"), big);
  WriteHost(H("PART.BIN"), part);

  // A copy that fits, then one that does not: the first stays whole, the second leaves
  // nothing.
  ASSERT_EQ(CopyOneFile(*s, *dialogs, "D:\\PART.BIN", "C:\\PART.BIN", true, false), Outcome::Done);
  EXPECT_EQ(CopyOneFile(*s, *dialogs, "D:\\BIG.BIN", "C:\\BIG.BIN", true, false), Outcome::Failed);
  EXPECT_EQ(ReadHost(disk / "PART.BIN").size() + ReadHost(disk / "part.bin").size(), part.size());
  EXPECT_EQ(ReadHost(H("BIG.BIN")), big);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);

  // A move by copy of the panel entry: error 7, the source stays.
  SetPanel("D:\\", {"BIG.BIN"});
  console.Push(key::Enter);  // the error box
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\BIG.BIN", false), Outcome::Failed);
  EXPECT_TRUE(Sounded(Sound::ErrorBuzz));
  EXPECT_EQ(ReadHost(H("BIG.BIN")), big);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);

  // Overwriting a 400 KB file with the 2 MB one on the 1 MB disk: the copy was written
  // to the side, so the old file is whole, with the error, and nothing else is left.
  auto onDisk = [&] {
    std::string names;
    for (auto& e : fs::directory_iterator(disk)) names += e.path().filename().string() + " ";
    return names;
  };
  console.Push('O');
  console.Push(key::Enter);
  SetPanel("D:\\", {"BIG.BIN"});
  EXPECT_EQ(CopyPanelEntry(*s, *dialogs, 1, "C:\\PART.BIN", true), Outcome::Failed);
  EXPECT_TRUE(console.Asked("Unable to copy file"));
  EXPECT_EQ(ReadHost(H("BIG.BIN")), big);
  EXPECT_EQ(ReadHost(disk / "PART.BIN") + ReadHost(disk / "part.bin"), part);
  EXPECT_EQ(onDisk().find(".pellmar-"), std::string::npos) << onDisk();
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1) << onDisk();

  // A move inside one drive onto another host file system that fills up: the rename
  // fails, nothing is left on the small disk, and the source is whole.
  MakeSession("C:" + root.string());
  fs::create_directory_symlink(disk, H("SMALL"));
  EXPECT_EQ(RenameFile(*s, *dialogs, "C:\\BIG.BIN", "C:\\SMALL\\BIG.BIN", "C:\\SMALL\\BIG.BIN",
                       false, true, false),
            Outcome::Failed);
  EXPECT_TRUE(ReadHost(H("BIG.BIN")) == big);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1) << onDisk();
}

}  // namespace
}  // namespace pellmar::fileops_test
