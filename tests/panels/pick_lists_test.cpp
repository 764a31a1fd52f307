// The drive menu and the found-files list: the menus the panels build on the choice menu,
// with their own function keys and, for the found files, the list file.
#include "panels/drive_menu.hpp"
#include "panels/found_list.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen_fixture.hpp"

namespace pellmar::panels {
namespace {

namespace key = ui::key;

class PickListsTest : public testing::ScreenTest {};

TEST(PickListsDrives, DriveMenuLines) {
  testing::TempDrive a, c, d;
  std::filesystem::create_directory(d.Root() / "sub");
  platform::ScriptedConsole console;
  Session s(console, "A:" + a.Root().string() + ";C:" + c.Root().string() +
                         "=MYDISK;D:" + d.Root().string());
  ASSERT_EQ(s.dos.ChDir("D:\\SUB"), 0);
  EXPECT_EQ(DriveLabel(s, 'C'), "MYDISK");
  EXPECT_EQ(DriveLabel(s, 'D'), "");

  ui::AllocMenuLines(s, 27);
  BuildDriveMenu(s);
  EXPECT_EQ(s.screen.MenuLines[0], "A ?{floppy}");
  EXPECT_EQ(s.screen.MenuLines[1], "C MYDISK");
  EXPECT_EQ(s.screen.MenuLines[2], "D ");
  EXPECT_EQ(s.screen.MenuLines[3], "");
  s.panels.ShowCurrentDirs = true;
  BuildDriveMenu(s);
  EXPECT_EQ(s.screen.MenuLines[0], "A:?{floppy}");
  EXPECT_EQ(s.screen.MenuLines[1], "C:\\");
  EXPECT_EQ(s.screen.MenuLines[2], "D:\\SUB");
  ui::FreeMenuLines(s);
}

TEST_F(PickListsTest, DriveMenuSwitchesWhatItShowsAndChoosesTheRoot) {
  s->panels.ExistingDrives = "C";
  console.Push(key::F3);
  console.Push(key::F2);
  DriveChoice choice = DriveMenu(*s, 'C', ui::Placement::LeftHalf, ui::Help::None);
  EXPECT_EQ(choice.drive, 'C');
  EXPECT_TRUE(choice.rootChosen);
  EXPECT_TRUE(s->panels.ShowCurrentDirs);
  ASSERT_EQ(console.shots.size(), 2u);
  // maxW 16 at the least: x1 = (37 - 16) div 2 over the left half.
  const int x1 = (37 - 16) / 2;
  int row = ShotFindRow(0, " C ");
  ASSERT_GT(row, 0);
  EXPECT_EQ(ShotText(0, row, x1 + 2, 3), " C ");
  EXPECT_EQ(ShotText(1, row, x1 + 2, 4), " C:\\");
  EXPECT_EQ(ShotText(0, row + 1, x1 + 2, 6), "F1Help");
  EXPECT_EQ(ShotText(0, row + 1, x1 + 8, 12), "F2RootF3Show");

  console.Push(key::Enter);  // Enter: the drive's current directory
  choice = DriveMenu(*s, 'C', ui::Placement::LeftHalf, ui::Help::None);
  EXPECT_EQ(choice.drive, 'C');
  EXPECT_FALSE(choice.rootChosen);
  console.Push(key::Esc);
  EXPECT_EQ(DriveMenu(*s, 'C', ui::Placement::LeftHalf, ui::Help::None).drive, 0);
}

TEST_F(PickListsTest, FoundFilesListShowsTheSearchAndWritesTheListFile) {
  ui::AllocMenuLines(*s, 25);
  for (int i = 1; i <= 20; ++i)
    s->screen.MenuLines[static_cast<size_t>(i - 1)] =
        std::string("C:\\DIR\\FILE") + (i < 10 ? "0" : "") + std::to_string(i);
  s->panels.FoundSearchText = "abc";
  s->screen.RememberedItem = 18;
  console.Push(key::Down);
  console.Push(key::AltF4);  // Alt+F4: edit with the other editor
  FoundChoice choice = FoundFilesMenu(*s, ui::Help::None);
  EXPECT_EQ(choice.item, 19);
  EXPECT_EQ(choice.request, FoundRequest::AltEdit);
  ASSERT_FALSE(console.shots.empty());
  EXPECT_NE(ShotRow(0, 4).find(" \"abc\" "), std::string::npos);
  EXPECT_EQ(ShotText(0, 21, 35, 10),
            "F3/\x92"
            "F3View");
  EXPECT_EQ(ShotText(0, 21, 45, 10),
            "F4/\x92"
            "F4Edit");

  // The list file: the remembered position, then the items without their prefix.
  int h = 0;
  ASSERT_EQ(s->dos.Open("C:\\PELLMAR.LST", platform::OpenRead, h), 0);
  std::string text(4096, '\0');
  size_t done = 0;
  EXPECT_EQ(s->dos.Read(h, text.data(), text.size(), done), platform::DosOk);
  EXPECT_EQ(s->dos.Close(h), platform::DosOk);
  text.resize(done);
  EXPECT_EQ(text.substr(0, 40), "19\r\nC:\\DIR\\FILE01\r\nC:\\DIR\\FILE02\r\nC:\\DIR");
  EXPECT_NE(text.find("\r\nC:\\DIR\\FILE20\r\n"), std::string::npos);

  // In browse mode the function keys mean nothing and no labels show for them.
  s->panels.BrowseMode = true;
  console.shots.clear();
  console.ClearSounds();
  console.Push(key::F3);
  console.Push(key::Enter);
  choice = FoundFilesMenu(*s, ui::Help::None);
  EXPECT_EQ(choice.request, FoundRequest::Go);
  EXPECT_EQ(choice.item, 19);
  EXPECT_EQ(console.Sounds(), std::vector<platform::Sound>{platform::Sound::Click});
  EXPECT_EQ(ShotFindRow(0, "View"), 0);
  ui::FreeMenuLines(*s);
}

}  // namespace
}  // namespace pellmar::panels
