// DOS names of host files: plain 8.3 names, aliases for everything else, their order
// and stability, and resolving DOS paths back to host paths.
#include <gtest/gtest.h>

#include <map>

#include "platform/dos_fixture.hpp"
#include "platform/names.hpp"

using namespace pellmar::platform;
using dostest::FindAll;
using dostest::FindSet;
using dostest::TempTree;

namespace {

// DOS name of every host name in the root of a fresh drive.
std::map<std::string, std::string> NamesOf(const TempTree& t) {
  Dos dos(t.DriveMap());
  std::map<std::string, std::string> hostToDos;
  for (const std::string& name : FindAll(dos, "C:\\*.*")) {
    std::string host = dos.HostPathOf("C:\\" + name);
    hostToDos[host.substr(t.Root().size() + 1)] = name;
  }
  return hostToDos;
}

}  // namespace

TEST(DosNames, OddHostNamesGetTheExpectedNames) {
  struct Case {
    const char* host;
    const char* dos;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"Makefile", "MAKEFILE"},
      {"LongFileName.txt", "LONGFI~1.TXT"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {".bashrc", "BASHRC~1"},
      {"my file.doc", "MYFILE~1.DOC"},
      {"tab\there", "TABHER~1"},
      {"new\nline", "NEWLIN~1"},
      {"bad\xff\xfe.txt", "BAD~1.TXT"},
      {"caf\xc3\xa9.txt", "CAF\x90.TXT"},           // é has a CP437 form: plain, upper case
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "_~1.TXT"},  // no CP437 form at all
      {"a+b.c", "AB~1.C"},
      {"page.html", "PAGE~1.HTM"},
      {"con.txt", "CON~1.TXT"},  // a device name cannot be a file name
      {"trail.", "TRAIL~1"},
      {"\xcf\x83x.txt", "_X~1.TXT"},  // sigma is 0xE5 in CP437, the deleted-entry marker
      {"Name~1.txt", "NAME~1.TXT"},   // a plain name that looks like an alias keeps it ...
      {"na me.txt", "NAME~2.TXT"},    // ... and its number is skipped
      {"DATA.TXT", "DATA.TXT"},       // case clash: the first in byte order keeps the name
      {"Data.txt", "DATA~1.TXT"},
      {"data.txt", "DATA~2.TXT"},
  };
  TempTree t;
  for (const Case& c : cases) t.Write(c.host, c.host);
  auto names = NamesOf(t);
  ASSERT_EQ(names.size(), std::size(cases));
  for (const Case& c : cases) EXPECT_EQ(names[c.host], c.dos) << "host name " << c.host;
}

// The host name behind an alias, for the screen: in CP437, "?" for what has no form there.
TEST(DosNames, AliasedHostNameShowsWhatTheAliasStandsFor) {
  struct Case {
    const char* host;
    const char* dos;
    const char* shown;  // empty: shown under its own name
  };
  const Case cases[] = {
      {"LongFileName.txt", "LONGFI~1.TXT", "LongFileName.txt"},
      {"Name~1.txt", "NAME~1.TXT", ""},  // a plain name with a tilde
      {"DATA.TXT", "DATA.TXT", ""},
      {"Data.txt", "DATA~1.TXT", "Data.txt"},
      {"bad\xff\xfe.txt", "BAD~1.TXT", "bad??.txt"},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "_~1.TXT", "??.txt"},
      {"caf\xc3\xa9 au lait.txt",
       "CAF\x90"
       "AU~1.TXT",
       "caf\x82 au lait.txt"},
  };
  TempTree t;
  for (const Case& c : cases) t.Write(c.host, c.host);
  Dos dos(t.DriveMap());
  for (const Case& c : cases) {
    EXPECT_EQ(dos.AliasedHostName(std::string("C:\\") + c.dos), c.shown) << c.host;
  }
  EXPECT_EQ(dos.AliasedHostName("C:\\NOSUCH~1.TXT"), "");
  EXPECT_EQ(dos.AliasedHostName("C:\\"), "");
}

TEST(DosNames, AliasesDependOnNamesNotOnCreationOrder) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 12; ++i) hosts.push_back("LongFileName" + std::to_string(i) + ".text");
  TempTree a, b;
  for (const auto& h : hosts) a.Write(h);
  for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) b.Write(*it);
  auto na = NamesOf(a), nb = NamesOf(b);
  EXPECT_EQ(na, nb);
  EXPECT_EQ(NamesOf(a), na);  // a second fresh listing agrees
  // Sorted host order: LongFileName0, 1, 10, 11, 2, ...; two-digit numbers shorten the base.
  EXPECT_EQ(na["LongFileName0.text"], "LONGFI~1.TEX");
  EXPECT_EQ(na["LongFileName10.text"], "LONGFI~3.TEX");
  EXPECT_EQ(na["LongFileName7.text"], "LONGF~10.TEX");
  EXPECT_EQ(na["LongFileName9.text"], "LONGF~12.TEX");
}

TEST(DosNames, NamesThatShareALongBeginningNumberInByteOrder) {
  // Beyond the first eight bytes, and names that run on past the end of others.
  const std::string stem = "A long file name number ";
  const char* tails[] = {"1 ",  "1",   "10",
                         "100", "10a", "2"};  // byte order of stem + tail + ".text"
  TempTree t;
  for (int i = 5; i >= 0; --i) t.Write(stem + tails[i] + ".text");
  auto names = NamesOf(t);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(names[stem + tails[i] + ".text"], "ALONGF~" + std::to_string(i + 1) + ".TEX")
        << tails[i];
}

TEST(DosNames, StemsThatShareTheShortenedBaseShareNumbers) {
  // ABCDEF... and ABCDEG... number apart while the base keeps six characters; from ~10 on
  // both show as ABCDE~nn, so the numbers go on from one count.
  TempTree t;
  for (char x : {'f', 'g'})
    for (int i = 1; i <= 12; ++i)
      t.Write(std::string("abcde") + x + "x" + std::to_string(100 + i) + ".text");
  auto names = NamesOf(t);
  std::set<std::string> dos;
  for (auto& [host, name] : names) dos.insert(name);
  EXPECT_EQ(dos.size(), 24u);
  EXPECT_EQ(names["abcdefx101.text"], "ABCDEF~1.TEX");
  EXPECT_EQ(names["abcdefx112.text"], "ABCDE~12.TEX");
  EXPECT_EQ(names["abcdegx101.text"], "ABCDEG~1.TEX");
  EXPECT_EQ(names["abcdegx110.text"], "ABCDE~13.TEX");
  EXPECT_EQ(names["abcdegx112.text"], "ABCDE~15.TEX");
}

TEST(DosNames, NamesHandedOutStayWithTheirFilesWhileTheDirectoryChanges) {
  TempTree t;
  t.Write("LongNameB.txt", "b");
  t.Write("LongNameC.txt", "c");
  Dos dos(t.DriveMap());
  EXPECT_EQ(FindSet(dos, "C:\\*.*"), (std::set<std::string>{"LONGNA~1.TXT", "LONGNA~2.TXT"}));
  std::string c = dos.HostPathOf("C:\\LONGNA~2.TXT");
  ASSERT_EQ(c, t.Path("LongNameC.txt"));
  // Another program adds a name that sorts first and removes the first one.
  t.Write("LongNameA.txt", "a");
  std::filesystem::remove(t.Path("LongNameB.txt"));
  auto after = FindSet(dos, "C:\\*.*");
  EXPECT_EQ(dos.HostPathOf("C:\\LONGNA~2.TXT"), c);
  EXPECT_EQ(after.count("LONGNA~1.TXT"), 0u) << "the alias of a vanished file is not reused";
  EXPECT_EQ(after.size(), 2u);
  EXPECT_EQ(dos.HostPathOf("C:\\LONGNA~3.TXT"), t.Path("LongNameA.txt"));
}

TEST(DosNames, PathsResolveCaseInsensitivelyThroughAliases) {
  TempTree t;
  t.MkDir("Source Files/sub");
  t.Write("Source Files/sub/Main.cpp", "main");
  Dos dos(t.DriveMap());
  EXPECT_EQ(dos.HostPathOf("c:\\source~1\\SUB\\main.cpp"), t.Path("Source Files/sub/Main.cpp"));
  EXPECT_EQ(dos.HostPathOf("C:/SOURCE~1/sub/../SUB/./MAIN.CPP"),
            t.Path("Source Files/sub/Main.cpp"));
  EXPECT_EQ(dos.DosPathOf(t.Path("Source Files/sub/Main.cpp")), "C:\\SOURCE~1\\SUB\\MAIN.CPP");
  EXPECT_EQ(dos.DosPathOf("/definitely/not/mapped"), "");
  t.Write("Source Files/caf\xc3\xa9.txt");
  EXPECT_EQ(dos.HostPathOf("C:\\SOURCE~1\\CAF\x82.TXT"), t.Path("Source Files/caf\xc3\xa9.txt"))
      << "CP437 names match without regard to case";
  uint8_t attr;
  EXPECT_EQ(dos.GetAttr("C:\\SOURCE~1\\NOPE\\MAIN.CPP", attr), ErrPathNotFound);
  EXPECT_EQ(dos.GetAttr("C:\\SOURCE~1\\SUB\\NOPE.CPP", attr), ErrFileNotFound);
  EXPECT_EQ(dos.GetAttr("Q:\\X", attr), ErrInvalidDrive);
}

TEST(DosNames, FullPathExpandsAndCutsLikeDos) {
  TempTree t;
  t.MkDir("dir");
  Dos dos(t.DriveMap());
  EXPECT_EQ(dos.FullPath("c:\\dir\\..\\Dir\\.\\file.txt"), "C:\\DIR\\FILE.TXT");
  EXPECT_EQ(dos.FullPath("longfilename.text"), "C:\\LONGFILE.TEX");
  ASSERT_EQ(dos.ChDir("C:\\DIR"), DosOk);
  EXPECT_EQ(dos.FullPath("x.y"), "C:\\DIR\\X.Y");
  EXPECT_EQ(dos.FullPath("C:x.y"), "C:\\DIR\\X.Y");
  EXPECT_EQ(dos.FullPath("\\x.y"), "C:\\X.Y");
  EXPECT_EQ(dos.FullPath("C:"), "C:\\DIR");
  EXPECT_EQ(dos.FullPath("Q:\\x"), "");
}

TEST(DosNames, PathsLongerThanDosAllowsAreRefused) {
  TempTree t;
  Dos dos(t.DriveMap());
  std::string path = "C:";
  while (path.size() < 78) path += "\\ABCDEFGH";
  int h;
  EXPECT_EQ(dos.Create(path, 0, h), ErrPathNotFound);
  EXPECT_EQ(dos.MkDir("C:\\A\\B.C.D"), ErrPathNotFound) << "two dots";
  EXPECT_EQ(dos.Create("C:\\BAD|NAME", 0, h), ErrPathNotFound);
  EXPECT_EQ(dos.Create("C:\\*.TXT", 0, h), ErrPathNotFound);
}

TEST(DosNamesText, Cp437AndFolding) {
  EXPECT_EQ(HostToCp437("caf\xc3\xa9").text, "caf\x82");
  EXPECT_TRUE(HostToCp437("caf\xc3\xa9").exact);
  EXPECT_FALSE(HostToCp437("\xc3").exact);          // cut sequence
  EXPECT_FALSE(HostToCp437("\xc0\xaf").exact);      // overlong
  EXPECT_FALSE(HostToCp437("\xed\xa0\x80").exact);  // surrogate
  EXPECT_EQ(Cp437ToUtf8("CAF\x90"), "CAF\xc3\x89");
  EXPECT_EQ(DosUpper("caf\x82"), "CAF\x90");
  EXPECT_EQ(DosLower("CAF\x90.TXT"), "caf\x82.txt");
  EXPECT_EQ(FoldHostName("Stra\xc3\x9f"
                         "E.TXT"),
            "stra\xc3\x9f"
            "e.txt");
  EXPECT_EQ(FoldHostName("\xc3\x89t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
}
