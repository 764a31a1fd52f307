// Attributes and time stamps: the DOSATTRIB extended attribute (valid and hostile
// values), read-only from permissions, the defaults without the attribute, and the
// packing of DOS time stamps.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/dos_fixture.hpp"
#include "platform/dos_xattr.hpp"

using namespace pellmar::platform;
using dostest::TempTree;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(uint8_t(x));
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The fields of a record are little-endian whatever the host is: 0x11 becomes the bytes 11 00 00
// 00.
Bytes Le32(uint32_t v) {
  return B({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)});
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Samba's records: text, NUL, padding to 2, version, switch, padding to 4, record.
Bytes Record(const std::string& hex, int version, int level, uint32_t flags, uint32_t attrib,
             size_t tail) {
  // With an empty text the lone NUL is padded to 2 bytes, version and switch make it 6, padding 8,
  // and flags and attributes 16. With "0x21" the same steps give 5, 6, 10, 12 and 20. The tail
  // stands for the rest of the record, whose contents do not matter here.
  Bytes b = Text(hex);
  b.push_back(0);
  if (b.size() % 2) b.push_back(0);
  b = Cat(b, B({version & 255, version >> 8, level & 255, level >> 8}));
  while (b.size() % 4) b.push_back(0);
  return Cat(Cat(Cat(b, Le32(flags)), Le32(attrib)), Zeros(tail));
}

std::string XattrOf(const std::string& path) {
  char buf[300];
  ssize_t n = getxattr(path.c_str(), kDosAttribName, buf, sizeof buf);
  return n < 0 ? std::string("<none>") : std::string(buf, size_t(n));
}

}  // namespace

// The parser has to take the whole value or nothing. The text form is 0x with one to eight hex
// digits and at most a closing NUL. A record must have the exact length of its version, with tails
// of 36, 16 and 8 bytes for 3, 4 and 5; one byte more or less is refused. Bit 0 of the flags marks
// the attributes as valid, so flags of 0x10 are refused and 0x11 accepted.
TEST(DosAttrXattr, ParsesSambaFormsAndRejectsEverythingElse) {
  struct Case {
    const char* what;
    Bytes value;
    bool ok;
    uint32_t attrib;
  };
  const Case cases[] = {
      {"text", Text("0x22"), true, 0x22},
      {"text with NUL", Cat(Text("0x20"), B({0})), true, 0x20},
      {"upper X and digits", Text("0X7fA"), true, 0x7FA},
      {"v3 with hex text", Record("0x21", 3, 3, 1, 0x21, 36), true, 0x21},
      {"v4 without text", Record("", 4, 4, 0x11, 0x26, 16), true, 0x26},
      {"v5", Record("", 5, 5, 0x11, 0x02, 8), true, 0x02},
      {"empty", Bytes{}, false, 0},
      {"only 0x", Text("0x"), false, 0},
      {"nine digits", Text("0x123456789"), false, 0},
      {"not hex", Text("0xZZ"), false, 0},
      {"no prefix", Text("22"), false, 0},
      {"text then garbage", Cat(Text("0x22"), B({0, 'x'})), false, 0},
      {"lone NUL", B({0}), false, 0},
      {"v3 cut short", Record("0x21", 3, 3, 1, 0x21, 35), false, 0},
      {"v3 with trailing bytes", Record("0x21", 3, 3, 1, 0x21, 37), false, 0},
      {"switch differs from version", Record("", 4, 3, 1, 0x26, 16), false, 0},
      {"unknown version 2", Record("", 2, 2, 1, 0x26, 16), false, 0},
      {"version 0xFFFF", Record("", 0xFFFF, 0xFFFF, 1, 0x26, 16), false, 0},
      {"attributes not marked valid", Record("", 4, 4, 0x10, 0x26, 16), false, 0},
      {"bad hex before a record", Record("0xQ", 4, 4, 1, 0x26, 16), false, 0},
      {"nonzero padding",
       [] {
         // Byte 1 is the padding behind the lone NUL of the empty text; it has to be zero.
         Bytes b = Record("", 4, 4, 1, 0x26, 16);
         b[1] = 7;
         return b;
       }(),
       false, 0},
      {"oversized", Cat(Text("0x22"), Zeros(400)), false, 0},
  };
  for (const Case& c : cases) {
    // The start value is none of the expected results, so a parser that reports success without
    // storing anything is noticed. After a refusal the result is not looked at.
    uint32_t got = 0xDEAD;
    bool ok = ParseDosAttrib(c.value.data(), c.value.size(), got);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok && ok) {
      EXPECT_EQ(got, c.attrib) << c.what;
    }
  }
  // The text form is written with its closing NUL: four characters and the NUL make 5 bytes.
  EXPECT_EQ(FormatDosAttrib(0x22), std::string("0x22\0", 5));
}

TEST(DosAttr, DefaultsPermissionsAndTheStoredAttribute) {
  // The file system that holds the tree has to accept user extended attributes, or the setxattr
  // calls below fail the test.
  TempTree t("/dev/shm");
  t.Write("plain.txt");
  t.Write(".profile");
  t.MkDir("dir");
  t.Write("samba.doc");
  // The record's 0x27 has the read-only bit set, but the expected result lacks it, because
  // read-only comes from the file's permissions.
  Bytes v4 = Record("", 4, 4, 0x11, 0x27, 16);  // read-only in the record is ignored
  ASSERT_EQ(setxattr(t.Path("samba.doc").c_str(), kDosAttribName, v4.data(), v4.size(), 0), 0);
  t.Write("garbage.doc");
  ASSERT_EQ(setxattr(t.Path("garbage.doc").c_str(), kDosAttribName, "0xnope", 6, 0), 0);
  Dos dos(t.DriveMap());
  struct Case {
    const char* dos;
    uint8_t attr;
  } cases[] = {
      {"C:\\PLAIN.TXT", AttrArchive},   {"C:\\PROFIL~1", AttrArchive | AttrHidden},
      {"C:\\DIR", AttrDirectory},       {"C:\\SAMBA.DOC", AttrHidden | AttrSystem | AttrArchive},
      {"C:\\GARBAGE.DOC", AttrArchive},  // a malformed value is as good as none
  };
  // The dot file is reached by its short name PROFIL~1 and is hidden by default. A plain file
  // starts with the archive bit, a directory with the directory bit alone.
  for (auto& c : cases) {
    uint8_t a = 0;
    EXPECT_EQ(dos.GetAttr(c.dos, a), DosOk) << c.dos;
    EXPECT_EQ(a, c.attr) << c.dos;
  }

  // Read-only: setting clears every write bit, clearing gives the owner's back.
  chmod(t.Path("plain.txt").c_str(), 0666);
  // The file starts with mode 0666. Setting read-only gives 0444 and clearing it gives 0644, so
  // write permission for group and others does not come back.
  ASSERT_EQ(dos.SetAttr("C:\\PLAIN.TXT", AttrReadOnly | AttrArchive), DosOk);
  struct stat st;
  stat(t.Path("plain.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  uint8_t a;
  EXPECT_EQ(dos.GetAttr("C:\\PLAIN.TXT", a), DosOk);
  EXPECT_EQ(a, AttrReadOnly | AttrArchive);
  // The archive bit is the default and read-only lives in the permissions, so no extended
  // attribute is written.
  EXPECT_EQ(XattrOf(t.Path("plain.txt")), "<none>") << "nothing to store for the defaults";
  ASSERT_EQ(dos.SetAttr("C:\\PLAIN.TXT", AttrArchive), DosOk);
  stat(t.Path("plain.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // Hidden and system are stored in the text form Samba reads.
  ASSERT_EQ(dos.SetAttr("C:\\PLAIN.TXT", AttrHidden | AttrSystem), DosOk);
  // Hidden is 2 and system is 4, giving "0x6" and a NUL. The archive bit is now off, which differs
  // from the default, so the value has to be stored.
  EXPECT_EQ(XattrOf(t.Path("plain.txt")), std::string("0x6\0", 4));
  EXPECT_EQ(dos.GetAttr("C:\\PLAIN.TXT", a), DosOk);
  EXPECT_EQ(a, AttrHidden | AttrSystem);
  // Samba's record is replaced as a whole: hidden and system from the old value must not show
  // through.
  ASSERT_EQ(dos.SetAttr("C:\\SAMBA.DOC", AttrArchive), DosOk);
  EXPECT_EQ(dos.GetAttr("C:\\SAMBA.DOC", a), DosOk);
  EXPECT_EQ(a, AttrArchive);
  // A dot file can be unhidden, and the directory keeps its bit.
  ASSERT_EQ(dos.SetAttr("C:\\PROFIL~1", AttrArchive), DosOk);
  // A stored value wins over the default, or the leading dot would hide the file again.
  EXPECT_EQ(dos.GetAttr("C:\\PROFIL~1", a), DosOk);
  EXPECT_EQ(a, AttrArchive);
  ASSERT_EQ(dos.SetAttr("C:\\DIR", AttrDirectory | AttrHidden), DosOk);
  EXPECT_EQ(dos.GetAttr("C:\\DIR", a), DosOk);
  EXPECT_EQ(a, AttrDirectory | AttrHidden);
  // The volume bit cannot be given to a file, and a missing file is reported as not found, not as
  // access denied.
  EXPECT_EQ(dos.SetAttr("C:\\PLAIN.TXT", AttrVolume), ErrAccessDenied);
  EXPECT_EQ(dos.SetAttr("C:\\NONE.TXT", 0), ErrFileNotFound);
}

// A FIFO shows up as a system file. Hidden would need an extended attribute and is refused;
// read-only succeeds because it goes into the permissions.
TEST(DosAttr, WhereNoAttributeCanBeStoredOnlyHarmlessChangesSucceed) {
  TempTree t;
  ASSERT_EQ(mkfifo(t.Path("pipe").c_str(), 0644), 0);  // file systems keep no user xattr on a FIFO
  Dos dos(t.DriveMap());
  uint8_t a;
  ASSERT_EQ(dos.GetAttr("C:\\PIPE", a), DosOk);
  EXPECT_EQ(a, AttrSystem);
  EXPECT_EQ(dos.SetAttr("C:\\PIPE", AttrHidden), ErrAccessDenied);
  // Success here does not mean that the system bit is gone: the last check still finds it beside
  // read-only.
  EXPECT_EQ(dos.SetAttr("C:\\PIPE", 0), DosOk) << "a delete clears attributes first";
  EXPECT_EQ(dos.SetAttr("C:\\PIPE", AttrReadOnly), DosOk);
  EXPECT_EQ(dos.GetAttr("C:\\PIPE", a), DosOk);
  EXPECT_EQ(a, AttrSystem | AttrReadOnly);
}

// Seconds are stored in steps of two, so 31 comes back as 30. Times outside 1980 to 2107 are moved
// to the nearest end of the range instead of wrapping into a wrong year.
TEST(DosAttrTime, PackingEdges) {
  struct Case {
    DosDateTime in;
    DosDateTime out;
  } cases[] = {
      {{1994, 6, 15, 13, 45, 31}, {1994, 6, 15, 13, 45, 30}},  // two-second resolution
      {{1979, 12, 31, 23, 59, 59}, {1980, 1, 1, 0, 0, 0}},
      {{1970, 1, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
      {{2108, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}},
      {{2107, 12, 31, 23, 59, 59}, {2107, 12, 31, 23, 59, 58}},
      {{1980, 1, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
  };
  for (auto& c : cases) {
    DosDateTime got = UnpackTime(PackTime(c.in));
    EXPECT_EQ(std::tie(got.Year, got.Month, got.Day, got.Hour, got.Minute, got.Second),
              std::tie(c.out.Year, c.out.Month, c.out.Day, c.out.Hour, c.out.Minute, c.out.Second))
        << c.in.Year << "-" << c.in.Month << "-" << c.in.Day;
  }
  // The date is the high word: years since 1980 shifted by 9, the month by 5, then the day. For 1
  // January 1980 that is 0 + 32 + 1 = 0x21, and midnight leaves the low word zero.
  EXPECT_EQ(PackTime({1980, 1, 1, 0, 0, 0}), 0x00210000u);
  EXPECT_EQ(PackTime({1994, 6, 15, 13, 45, 30}) >> 16, uint32_t((14 << 9) | (6 << 5) | 15));
}

TEST(DosAttrTime, HostTimesInLocalTimeAndSettingThem) {
  TempTree t;
  t.Write("old.txt");
  t.Write("new.txt");
  // The first element is the access time, the second the modification time. The second is what the
  // search reports, raised to the start of 1980.
  struct timespec old[2] = {{0, 0}, {86400 * 365, 0}};  // 1971
  utimensat(AT_FDCWD, t.Path("old.txt").c_str(), old, 0);
  Dos dos(t.DriveMap());
  pellmar::platform::SearchRec rec;
  ASSERT_EQ(dos.FindFirst("C:\\OLD.TXT", AttrAnyFile, rec), DosOk);
  EXPECT_EQ(rec.Time, PackTime({1980, 1, 1, 0, 0, 0}));

  // The second is even, so packing loses nothing and the host time can be compared exactly.
  uint32_t stamp = PackTime({2001, 2, 3, 4, 5, 6});
  ASSERT_EQ(dos.SetPathTime("C:\\NEW.TXT", stamp), DosOk);
  struct stat st;
  stat(t.Path("new.txt").c_str(), &st);
  struct tm tm;
  localtime_r(&st.st_mtim.tv_sec, &tm);
  // The C library counts years from 1900 and months from 0, so 101 and 1 stand for February 2001.
  EXPECT_EQ(std::tie(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec),
            std::make_tuple(101, 1, 3, 4, 5, 6));

  // A stamp set on a handle holds even when writes follow it.
  int h;
  ASSERT_EQ(dos.Open("C:\\NEW.TXT", OpenReadWrite, h), DosOk);
  // The stamp is set before the write on purpose: a write gives the host file a new modification
  // time, so the stamp has to outlast it.
  ASSERT_EQ(dos.SetFileTime(h, stamp), DosOk);
  size_t done;
  ASSERT_EQ(dos.Write(h, "more", 4, done), DosOk);
  uint32_t got;
  ASSERT_EQ(dos.Close(h), DosOk);
  // The file is opened afresh, so the time read is the one left after Close and not a value
  // remembered for the old handle.
  ASSERT_EQ(dos.Open("C:\\NEW.TXT", OpenRead, h), DosOk);
  ASSERT_EQ(dos.GetFileTime(h, got), DosOk);
  EXPECT_EQ(dos.Close(h), DosOk);
  EXPECT_EQ(got, stamp);
}
