// Panel drawing: entry lines, titles and frame, information line, colours, status and quick view.
#include <gtest/gtest.h>

#include "panels/panel_modes.hpp"
#include "panels/quick_view.hpp"
#include "panels/status_panel.hpp"
#include "panels_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::testing {
namespace {

using PanelsDisplay = PanelsTest;

// A full-mode line is 38 columns wide: 12 for the name, 10 for the size, 8 for the date and 5 for
// the time, with one \xB3 between fields. Entry n stands on screen row n + 2, so DATA.BIN, the
// third entry, is read from row 5.
TEST_F(PanelsDisplay, EntryLinesShowSizeDateAndTimeRules) {
  MakeDir("SUB/DIR");
  MakeFile("SUB/EMPTY.DAT");
  MakeFile("SUB/DATA.BIN", std::string(5000, 'x'));
  Show(1, "C:\\SUB\\");
  ASSERT_EQ(Names(1), (std::vector<std::string>{"..", "DIR", "DATA.BIN", "EMPTY.DAT"}));
  const platform::DosDateTime when{1994, 3, 7, 9, 5, 0};
  ASSERT_EQ(s->dos.SetPathTime("C:\\SUB\\DATA.BIN", platform::PackTime(when)), 0);
  // The first listing was read before the stamp was set, so the directory has to be listed again
  // for the entry to carry the new time.
  Show(1, "C:\\SUB\\");

  // ".." has neither size nor date; a directory has no size; 0 bytes shows "0".
  EXPECT_EQ(Text(3, 2, 38), "..          \xB3          \xB3        \xB3     ");
  EXPECT_EQ(Text(4, 2, 23), "DIR         \xB3          ");
  // The extension starts at the tenth column whatever the length of the name, so DATA is padded to
  // eight and followed by one more blank. Size and hour are right-aligned, and the month has no
  // leading zero.
  EXPECT_EQ(Text(5, 2, 38), "DATA     BIN\xB3      5000\xB3 3-07-94\xB3 9:05");
  EXPECT_EQ(Text(6, 2, 23), "EMPTY    DAT\xB3         0");

  // A date from 2044 on fills the top bit of the stamp and is still a date.
  ASSERT_EQ(s->dos.SetPathTime("C:\\SUB\\DATA.BIN", platform::PackTime({2050, 12, 31, 23, 58, 0})),
            0);
  // DOS keeps the year as an offset from 1980 in the top seven bits of the date. 2050 gives 70,
  // which is above 63 and so sets the highest bit; a stamp held as a signed number would be
  // negative here.
  Show(1, "C:\\SUB\\");
  // The literal is split after each \xB3 because a hex escape takes in every hex digit that
  // follows it: "\xB312" would be read as one character that is out of range.
  EXPECT_EQ(Text(5, 2, 38),
            "DATA     BIN\xB3      5000\xB3"
            "12-31-50\xB3"
            "23:58");
  // Puts the 1994 stamp back, as the attribute display below still shows the date column and
  // expects 3-07-94.
  ASSERT_EQ(s->dos.SetPathTime("C:\\SUB\\DATA.BIN", platform::PackTime(when)), 0);
  Show(1, "C:\\SUB\\");

  // Attribute display: kilobytes with "K" and the attribute letters.
  panels::ToggleData(*s, 1);
  // Kilobytes are rounded down: 5000 / 1024 is 4.88 and shows as 4K. The letters take the five
  // columns that held the time.
  EXPECT_EQ(Text(5, 2, 38), "DATA     BIN\xB3        4K\xB3 3-07-94\xB3.A...");
  EXPECT_EQ(Text(2, 2, 38), "Filename Ext    Size      Date    Attr");
}

// The root has no ".." entry, so ONE.TXT is entry 1 on row 3 and TWO.TXT is entry 2 on row 4. The
// mark goes into the ninth column, the one between name and extension, and so takes no room from
// either.
TEST_F(PanelsDisplay, TaggedEntryInBriefModeShowsTheMark) {
  MakeFile("ONE.TXT", "1");
  MakeFile("TWO.TXT", "22");
  Show(1, "C:\\");
  panels::ToggleWidth(*s, 1);
  // Setting the flag directly changes only the entry; the screen follows with the redraw on the
  // next line.
  panels::EntryAt(P(1), 2).Tagged = true;
  panels::RedrawPanel(*s, 1);
  EXPECT_EQ(Text(4, 2, 12), "TWO     \xB3TXT");
  EXPECT_EQ(Attr(4, 2), Slot(ui::Slot::Tagged));
  EXPECT_EQ(Text(3, 2, 12), "ONE      TXT");
  // The information line counts the tagged files in the tag colour.
  EXPECT_EQ(Text(23, 2, 29), "1 File     " + std::string(11, ' ') + "2 Bytes");
  EXPECT_EQ(Attr(23, 2), Slot(ui::Slot::Tagged));
  // The brief header row shows the cursor entry's full line.
  Place(1);
  // In brief mode row 2 has no fixed headings. It follows the cursor, which is still on entry 1,
  // so it names ONE and not the tagged TWO.
  EXPECT_EQ(Text(2, 2, 12), "ONE      TXT");
}

// Going from full to brief mode and back changes how many entries a window holds, so the window
// has to be worked out anew around the cursor. The list has 60 files and the cursor is on 45, well
// beyond the first 20 rows, so a width change that reset the window or the cursor would show up
// here.
TEST_F(PanelsDisplay, WidthKeepsTheCursorOnItsEntry) {
  MakeFiles("", 60);
  Show(1, "C:\\");
  panels::MoveCursorTo(*s, 1, 45);
  Place(1);
  panels::ToggleWidth(*s, 1);
  Place(1);
  EXPECT_FALSE(P(1).FullMode);
  EXPECT_EQ(P(1).Current, 45);
  EXPECT_EQ(panels::CurrentIndex(P(1)), 45);
  panels::ToggleWidth(*s, 1);
  Place(1);
  EXPECT_EQ(P(1).Current, 45);
  // The column headings are back on row 2, which tells full mode from brief mode, where that row
  // shows the cursor entry.
  EXPECT_EQ(Text(2, 2, 8), "Filename");
}

// The information line fills all 38 columns: 11 for the file count, 18 for the right-aligned byte
// count and 9 for the directories. An empty directory still gets its zeros, in the plain panel
// colour as nothing is tagged.
TEST_F(PanelsDisplay, InfoLineOfAnEmptyRoot) {
  Show(1, "C:\\");
  EXPECT_EQ(Text(23, 2, 38), "0 Files    " + std::string(11, ' ') + "0 Bytes" + "   0 Dirs");
  EXPECT_EQ(Attr(23, 2), Slot(ui::Slot::PanelText));
  s->settings.ExpertMode = true;
  panels::DrawInfoLine(*s, 1);
  // Column 13 is the first blank after the 11-column file count, so the letter overwrites no text.
  // It is H while the ghost attribute is at its default and R once GhostReadOnly is set, as the
  // entry colour test shows.
  EXPECT_EQ(Text(23, 13, 1), "H");
  EXPECT_EQ(Attr(23, 13), Slot(ui::Slot::Ghost));
}

// The marked ranges are the fields of the entry line counted from 0, so the date at offset 24 with
// 8 columns covers screen columns 26 to 33. Every one of the 38 columns is compared, which also
// catches a mark that runs on into a separator.
TEST_F(PanelsDisplay, HeaderMarksFollowTheSortKey) {
  MakeFile("A.TXT");
  struct Case {
    char key;
    // A count of 0 means that no heading is marked. Key 'A' has a heading only while the attribute
    // column is displayed, and 'U' has none at all.
    bool attrMode;
    int from, count;
  } cases[] = {{'F', false, 0, 8}, {'E', false, 9, 3}, {'S', false, 13, 10}, {'D', false, 24, 8},
               {'A', true, 33, 5}, {'A', false, 0, 0}, {'U', false, 0, 0}};
  for (const Case& c : cases) {
    P(1).SortKey = c.key;
    P(1).AttrMode = c.attrMode;
    Show(1, "C:\\");
    for (int col = 0; col < 38; ++col) {
      const bool marked = col >= c.from && col < c.from + c.count;
      EXPECT_EQ(Attr(2, 2 + col),
                marked ? Slot(ui::Slot::PanelHighlight) : Slot(ui::Slot::PanelText))
          << c.key << " column " << col;
    }
  }
}

TEST_F(PanelsDisplay, TitleAndFrame) {
  MakeDir("WORK");
  Show(1, "C:\\WORK\\");
  // Panel 1 covers columns 1 to 40 with its frame, so the first and last characters of this text
  // are the two corners. The title drops the closing backslash of a path, except for a root, where
  // "C:\\" keeps it.
  const std::string top = Text(1, 1, 40);
  EXPECT_EQ(top.front(), '\xC9');
  EXPECT_EQ(top.back(), '\xBB');
  EXPECT_NE(top.find(" C:\\WORK "), std::string::npos) << top;
  EXPECT_EQ(Attr(1, 1), Slot(ui::Slot::ActiveFrame));
  // A long path keeps its first three characters and its end.
  MakeDir("WORK/AVERYLON/GDIRECTO/RYNAMEFO/RTHETITL");
  // The clock narrows the room for the title. The path has 43 characters without its closing
  // backslash and is cut to 28: "C:\\", two dots and the last 23 characters. Both blanks around it
  // stay.
  s->settings.ShowClock = true;
  Show(1, "C:\\WORK\\AVERYLON\\GDIRECTO\\RYNAMEFO\\RTHETITL\\");
  EXPECT_NE(Text(1, 1, 40).find(" C:\\..RECTO\\RYNAMEFO\\RTHETITL "), std::string::npos)
      << Text(1, 1, 40);
  // The other panel's frame is drawn in slot 1.
  Show(2, "C:\\");
  EXPECT_EQ(Attr(1, 41), Slot(ui::Slot::PanelText));
  EXPECT_NE(Text(1, 41, 40).find(" C:\\ "), std::string::npos);
}

TEST_F(PanelsDisplay, VolumeLabelInTheActiveTitle) {
  // The drive specification is the letter, the host directory and, after "=", the volume label.
  // The drive is opened anew here to give it one.
  Open("C:" + root_.string() + "=WORKDISK");
  Show(1, "C:\\");
  EXPECT_EQ(P(1).VolumeLabel, "WORKDISK");
  const std::string top = Text(1, 1, 40);
  // Label and path are joined by \xFF, not by a blank. The literal is split because the C of "C:"
  // is a hex digit and would become part of the escape.
  const size_t at = top.find(
      " WORKDISK\xFF"
      "C:\\ ");
  ASSERT_NE(at, std::string::npos) << top;
  // `at` counts from 0 while the text starts in column 1, so the leading blank is in column at + 1
  // and the label starts in at + 2. Eight letters and the \xFF later the path starts in at + 11.
  EXPECT_EQ(Attr(1, 2 + static_cast<int>(at)), Slot(ui::Slot::MenuItem));  // the label stands out
  EXPECT_EQ(Attr(1, 11 + static_cast<int>(at)), Slot(ui::Slot::DialogFrame));
  s->settings.ShowVolumeLabels = false;
  panels::DrawTitle(*s, 1, true, true);
  EXPECT_NE(Text(1, 1, 40).find("\xCD C:\\ \xCD"), std::string::npos) << Text(1, 1, 40);
}

// Label, path, question mark and clock compete for the same 38 columns, and the path is the part
// that gives way. The last case is the tightest: a label of 11 characters, the longest a FAT
// volume can have, together with both other extras.
TEST_F(PanelsDisplay, LongTitlesStayInsideTheFrame) {
  const std::string deep = "AVERYLON/GDIRECTO/RYNAMEFO/RTHETITL";
  const std::string dosDeep = "C:\\AVERYLON\\GDIRECTO\\RYNAMEFO\\RTHETITL\\";
  struct Case {
    const char* label;
    bool tooMany, clock;
  } cases[] = {{"", true, false},
               {"WORKDISK", false, false},
               {"WORKDISK", true, false},
               {"WORKDISK", false, true},
               {"ELEVENCHARS", true, true}};
  for (const Case& c : cases) {
    // An empty label leaves out the "=" as well, so that case runs on a drive opened without a
    // label.
    Open("C:" + root_.string() + (*c.label ? std::string("=") + c.label : std::string()));
    MakeDir(deep);
    s->settings.ShowVolumeLabels = true;
    s->settings.ShowClock = c.clock;
    // The right panel is drawn first, so its corner is already in column 41 when the left title is
    // drawn and a title that is too long would overwrite it.
    Show(2, "C:\\");
    Show(1, dosDeep);
    // The directory is empty and would not raise the flag by itself. It is set after the listing,
    // and the title alone is drawn again.
    P(1).TooManyFiles = c.tooMany;
    panels::DrawTitle(*s, 1, true, true);
    const std::string top = Text(1, 1, 41);
    SCOPED_TRACE(top);
    EXPECT_EQ(top[0], '\xC9');
    EXPECT_EQ(top[39], '\xBB');
    EXPECT_EQ(top[40], '\xC9');  // the right panel's corner
    EXPECT_NE(top.find("RTHETITL "), std::string::npos);
    if (*c.label)
      EXPECT_NE(top.find(std::string(c.label) + "\xFF"
                                                "C:\\.."),
                std::string::npos);
    if (c.tooMany) EXPECT_NE(top.find("RTHETITL ? "), std::string::npos);
    // The clock's corner (columns 2 to 5) stays free.
    if (c.clock) EXPECT_EQ(Text(1, 2, 4), "\xCD\xCD\xCD\xCD");
  }
}

// The kilobytes come from the sum and not from the single files: 3000 + 2000 = 5000 bytes give 4,
// while rounding each file down first would give 2 + 1 = 3.
TEST_F(PanelsDisplay, InfoLineLabelsAndKilobytes) {
  MakeFile("RUN.EXE", std::string(3000, 'x'));
  MakeFile("GO.BAT", std::string(2000, 'x'));
  MakeFile("A.TXT");
  // "\xFF" as the filter kind means that the panel filters by the class in FilterClass, here 'E'
  // for programs. That class also supplies the word "Execs" in place of "Files".
  P(1).FilterKind = "\xFF";
  s->panels.FilterClass = 'E';
  P(1).AttrMode = true;
  Show(1, "C:\\");
  EXPECT_EQ(Names(1), (std::vector<std::string>{"GO.BAT", "RUN.EXE"}));
  EXPECT_EQ(Text(23, 2, 38), "2 Execs    " + std::string(10, ' ') + "4 KBytes" + "   0 Dirs");
}

// An association pairs an extension pattern with an index into the file palette: "TXT" takes
// colour 6 and "E*" catches EXE with colour 2. ZZZ matches neither and falls back to the plain
// entry slot.
TEST_F(PanelsDisplay, EntryColoursByExtensionAndGhost) {
  MakeFile("PROG.EXE");
  MakeFile("NOTE.TXT");
  MakeFile("PLAIN.ZZZ");
  s->settings.ColorAssociations[0] = {"TXT", 6};
  s->settings.ColorAssociations[1] = {"E*", 2};
  Show(1, "C:\\");
  ASSERT_EQ(Names(1), (std::vector<std::string>{"NOTE.TXT", "PLAIN.ZZZ", "PROG.EXE"}));
  const auto& palette = config::BuiltInFilePalette(2);
  EXPECT_EQ(panels::EntryColor(*s, 1, 1), palette[6]);
  EXPECT_EQ(panels::EntryColor(*s, 1, 2), Slot(ui::Slot::Entry));
  EXPECT_EQ(panels::EntryColor(*s, 1, 3), palette[2]);
  EXPECT_EQ(Attr(4, 2), Slot(ui::Slot::Entry));  // row of PLAIN.ZZZ
  EXPECT_EQ(Attr(5, 2), palette[2]);

  // Read-only files take the ghost colour once the ghost attribute is read-only.
  fs::permissions(Host("NOTE.TXT"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The write permissions were taken away on the host, so the directory has to be listed again
  // before the entry carries its read-only attribute.
  s->settings.ExpertMode = true;
  Show(1, "C:\\");
  // Read-only alone changes nothing yet; the association colour stays until the ghost attribute is
  // switched over.
  EXPECT_EQ(panels::EntryColor(*s, 1, 1), palette[6]);
  panels::ToggleGhost(*s);
  EXPECT_TRUE(s->panels.GhostReadOnly);
  EXPECT_EQ(panels::EntryColor(*s, 1, 1), Slot(ui::Slot::Ghost));
  EXPECT_EQ(Text(23, 13, 1), "R");
  // Without file colours everything is slot 3 and the ghost key only beeps.
  s->settings.ShowFileColors = false;
  EXPECT_EQ(panels::EntryColor(*s, 1, 1), Slot(ui::Slot::Entry));
  panels::ToggleGhost(*s);
  EXPECT_TRUE(s->panels.GhostReadOnly);
  EXPECT_TRUE(Beeped(platform::Sound::Click));
}

TEST_F(PanelsDisplay, StatusPanelRows) {
  // The byte \x07 inside the first line must not reach the screen, so the row below is expected to
  // read "the test drive" with no gap.
  MakeFile("PELLMAR.DAT", "Drive C: the \x07test drive\r\nsecond line\r\n");
  MakeDir("PROJ");
  MakeFile("PROJ/DIRINFO", "Project notes\r\nline two\r\n");
  Show(1, "C:\\");
  Show(2, "C:\\");
  panels::ToggleStatus(*s);
  ASSERT_TRUE(s->panels.StatusMode);
  const int b = 43;  // LeftColumn + 2 of the right panel
  EXPECT_NE(Text(1, 41, 40).find(" Status "), std::string::npos);
  EXPECT_EQ(Text(4, b + 1, 34), "Last swap was (swap not tried yet)");
  EXPECT_EQ(Attr(4, b + 1), Slot(ui::Slot::PanelHighlight));
  EXPECT_EQ(Text(5, b, 36), std::string(36, '\xC4'));
  EXPECT_EQ(Text(6, b, 5), "DOS: ");
  // Only the words are compared on this row, as the figures are not what this test is about.
  EXPECT_NE(Text(6, b + 6, 14).find("total"), std::string::npos);
  EXPECT_NE(Text(6, b + 22, 14).find("avail"), std::string::npos);
  EXPECT_EQ(Text(7, b, 5), "EXT: ");
  // The row is 36 columns wide, like the rule on row 5. The amount is right-aligned in offsets 6
  // to 10, so its last digit is at b + 10 and the unit starts at b + 12.
  EXPECT_EQ(Text(8, b, 36),
            "XMS: " + std::string(" ") + "    0 KB total" + "  " + "    0 KB avail");
  EXPECT_EQ(Attr(8, b + 10), Slot(ui::Slot::ActiveFrame));  // the number
  EXPECT_EQ(Attr(8, b + 12), Slot(ui::Slot::PanelText));    // its unit
  EXPECT_EQ(Text(9, b, 36),
            "EMS: " + std::string(" ") + "    0 KB total" + "  " + "    0 KB avail");
  EXPECT_EQ(Text(11, b + 2, 3), "C: ");
  EXPECT_EQ(Text(12, b + 2, 24), "Drive C: the test drive ");
  // The root's own description file is also its local one.
  EXPECT_EQ(Text(14, b + 2, 24), "Drive C: the test drive ");
  EXPECT_EQ(Text(15, b + 2, 12), "second line ");

  // A directory with a DIRINFO file shows its lines; one without shows the hint.
  Show(1, "C:\\PROJ\\");
  EXPECT_FALSE(s->panels.StatusRefresh);  // the cursor bar brought it up to date
  EXPECT_EQ(Text(14, b + 2, 14), "Project notes ");
  EXPECT_EQ(Text(15, b + 2, 9), "line two ");
  MakeDir("BARE");
  Show(1, "C:\\BARE\\");
  EXPECT_EQ(Text(14, b + 2, 34), "{Tab to make a local dirinfo file}");
  EXPECT_EQ(Attr(14, b + 2), Slot(ui::Slot::PanelText));
  // "line two" of the directory shown before stood on this row, so the hint has to clear the rest
  // of the local block as well.
  EXPECT_EQ(Text(15, b + 2, 9), std::string(9, ' '));
}

// MemoryText takes kilobytes and DiskText takes bytes. Small figures are padded to nine characters
// and larger ones make the text longer, as "40,000 MB " does with ten. Disk sizes change to
// megabytes just above 1440 KB, so 1441 KB already shows as 1 MB, rounded down.
TEST_F(PanelsDisplay, FigureFormats) {
  EXPECT_EQ(panels::MemoryText(640), "  640 KB ");
  EXPECT_EQ(panels::MemoryText(9999), " 9999 KB ");
  EXPECT_EQ(panels::MemoryText(16384), "   16 MB ");
  EXPECT_EQ(panels::DiskText(1440 * 1024), "1,440 KB ");
  EXPECT_EQ(panels::DiskText(1441 * 1024), "    1 MB ");
  EXPECT_EQ(panels::DiskText(int64_t(40000) * 1024 * 1024), "40,000 MB ");
  EXPECT_EQ(panels::DiskText(int64_t(2000) * 1024 * 1024 * 1024), "2,048,000 MB ");
}

// The drive's row of the status panel stays within the frame: small figures in their
// fields, today's drives in MB one after the other, drives of terabytes in GB.
TEST_F(PanelsDisplay, DiskFiguresFitTheStatusPanel) {
  constexpr int64_t MB = 1024 * 1024;
  struct Case {
    int64_t total, free;
    std::string line;
  };
  // Both figures change to GB together, and only when the line in MB would be too long. 257,024 MB
  // total with 78,041 MB avail takes exactly 32 columns and stays. With 257,000 MB avail it would
  // take 33, so it becomes 257024 / 1024 = 251 and 257000 / 1024 = 250, both rounded down.
  const Case cases[] = {
      {1440 * 1024, 512 * 1024, " 1,440 KB total    512 KB avail "},
      {4000 * MB, 1234 * MB, " 4,000 MB total  1,234 MB avail "},
      {40000 * MB, 1234 * MB, "40,000 MB total 1,234 MB avail  "},
      {257024 * MB, 78041 * MB, "257,024 MB total 78,041 MB avail"},
      {257024 * MB, 257000 * MB, "251 GB total 250 GB avail       "},
      {int64_t(1907729) * MB, 12345 * MB, "1,863 GB total 12 GB avail      "},
  };
  for (const Case& c : cases) {
    std::string line = panels::DiskLine(c.total, c.free);
    // The \x01 bytes in the line take up no column on the screen, so they are removed before text
    // and width are compared.
    std::erase(line, '\x01');
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 32u);  // B + 5 up to the frame
  }
}

TEST_F(PanelsDisplay, QuickViewOfATextFile) {
  // The tab and the \x01 are left out of the display. The line of 50 characters is wider than the
  // 38 columns inside the frame and has to be cut, not wrapped.
  MakeFile("NOTES.TXT", "first line\r\n\tsecond\x01 line\r\n" + std::string(50, 'x') + "\r\n");
  MakeFile("RUN.EXE", "MZ");
  MakeDir("DIR");
  Show(2, "C:\\");
  Show(1, "C:\\");
  ASSERT_EQ(Names(1), (std::vector<std::string>{"DIR", "NOTES.TXT", "RUN.EXE"}));
  panels::ToggleViewer(*s);
  ASSERT_TRUE(s->panels.ViewerMode);
  EXPECT_NE(Text(1, 41, 40).find(" Viewer "), std::string::npos);
  EXPECT_EQ(Text(8, 55, 11), "{Directory}");  // the cursor is on DIR

  // A frame character is put into column 80 of every row by hand, so that a view that writes one
  // column too far is noticed below.
  for (int row = 1; row <= 24; ++row) s->video.At(row, 80).Ch = 0xBA;  // the frame
  panels::MoveCursorTo(*s, 1, 2);
  Place(1);
  EXPECT_EQ(Text(2, 42, 12), "first line  ");
  EXPECT_EQ(Text(3, 42, 12), "second line ");
  EXPECT_EQ(Text(4, 42, 38), std::string(38, 'x'));
  EXPECT_EQ(Text(4, 80, 1), "\xBA");  // the frame stays
  EXPECT_EQ(Text(23, 80, 1), "\xBA");
  // The view replaces the notice of the entry before it; a left-over "{Directory}" would stand in
  // the middle of the text.
  EXPECT_EQ(Text(8, 55, 11), std::string(11, ' '));

  panels::MoveCursorTo(*s, 1, 3);
  Place(1);
  EXPECT_EQ(Text(8, 54, 13), "{DOS program}");
  // The other way round, the lines of NOTES.TXT must be gone once the cursor is on a file that
  // gets only a notice.
  EXPECT_EQ(Text(2, 42, 10), std::string(10, ' '));

  // Switching status on switches the viewer off; switching it off rescans the other panel.
  panels::ToggleStatus(*s);
  EXPECT_FALSE(s->panels.ViewerMode);
  EXPECT_TRUE(s->panels.StatusMode);
  panels::ToggleStatus(*s);
  EXPECT_FALSE(s->panels.StatusMode);
  EXPECT_TRUE(s->loop.ReloadOther);
  EXPECT_TRUE(s->loop.EndRequest);
}

// When a mode cannot start at once, the toggle leaves the mode flag alone and queues two
// keystrokes: the first removes the obstacle, the second asks for the mode again.
TEST_F(PanelsDisplay, ModesNeedTheOtherPanelAndLeaveBrowseFirst) {
  Show(1, "C:\\");
  P(2).Visible = false;
  panels::ToggleViewer(*s);
  EXPECT_FALSE(s->panels.ViewerMode);
  EXPECT_EQ(StuffedKeys(), "<c-p><c-v>");
  // Empties the queue so that the next comparison sees only the keys of the second toggle.
  s->input.Stuffed.clear();

  P(2).Visible = true;
  s->panels.BrowseMode = true;
  panels::ToggleStatus(*s);
  EXPECT_FALSE(s->panels.StatusMode);
  EXPECT_EQ(StuffedKeys(), "<c-b><c-l>");
}

TEST_F(PanelsDisplay, BrowsePartnerListsTheDirectoryUnderTheCursor) {
  MakeDir("ALPHA");
  MakeFile("ALPHA/INSIDE.TXT");
  MakeFile("TOP.TXT");
  Show(2, "C:\\");
  Show(1, "C:\\");
  // The toggle only sets the mode and asks for a reload; the list itself changes when the
  // directory is shown again below.
  panels::ToggleBrowse(*s);
  EXPECT_TRUE(s->panels.BrowseMode);
  EXPECT_TRUE(s->loop.ReloadActive);
  s->loop.FirstLoad = true;  // the main loop's reload of the active panel
  Show(1, "C:\\");
  EXPECT_EQ(Names(1), std::vector<std::string>{"ALPHA"});  // files are left out
  EXPECT_EQ(Text(23, 2, 38), std::string(38, ' '));        // and so are their counts
  // The cursor is on ALPHA, the only entry left, so panel 2 moves from the root into that
  // directory and lists its files as usual.
  panels::UpdateBrowsePartner(*s);
  EXPECT_EQ(P(2).Path, "C:\\ALPHA\\");
  EXPECT_EQ(Names(2), (std::vector<std::string>{"..", "INSIDE.TXT"}));
  EXPECT_NE(Text(1, 41, 40).find(" Browse "), std::string::npos);
  // A directory under the cursor blinks in browse mode.
  EXPECT_EQ(Attr(3, 2), Slot(ui::Slot::CursorBar) + 0x80);
  // Listing ALPHA for the partner must not move the DOS current directory, which still belongs to
  // the active panel.
  std::string cur;
  EXPECT_EQ(s->dos.GetCurDir(0, cur), platform::DosOk);
  EXPECT_EQ(cur, "C:\\");
}

}  // namespace
}  // namespace pellmar::testing
