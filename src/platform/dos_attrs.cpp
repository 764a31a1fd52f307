// Attributes and time stamps of the DOS layer: the DOS view of a host entry (from its
// permissions, its type and the user.DOSATTRIB extended attribute), setting attributes
// and times, and the packing of DOS time stamps.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/xattr.h>

#include <algorithm>
#include <ctime>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/dos_xattr.hpp"

namespace pellmar::platform {

// ---------------------------------------------------------------------------------------
// The DOS view of host entries

uint32_t PackHostTime(time_t t) {
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return PackTime({});
  return PackTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

namespace {

// The H/S/A bits stored for path, false when it has no valid DOSATTRIB.
bool ReadXattr(const std::string& path, uint32_t& value) {
  unsigned char buf[260];
  ssize_t n = getxattr(path.c_str(), kDosAttribName, buf, sizeof buf);
  return n > 0 && ParseDosAttrib(buf, size_t(n), value);
}

bool IsDotName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// The attributes of a file of status st whose stored bits (when it has them) `read` gives.
template <typename Read>
uint8_t AttrWith(const struct stat& st, std::string_view name, const Read& read) {
  uint8_t attr = 0;
  bool reg = S_ISREG(st.st_mode), dir = S_ISDIR(st.st_mode);
  if (dir) attr |= AttrDirectory;
  if (!reg && !dir) attr |= AttrSystem;
  if ((st.st_mode & S_IWUSR) == 0) attr |= AttrReadOnly;
  uint32_t x;
  if ((reg || dir) && read(x)) {
    attr |= uint8_t(x & (AttrHidden | AttrSystem | AttrArchive));
  } else {
    if (IsDotName(name)) attr |= AttrHidden;
    if (reg) attr |= AttrArchive;
  }
  return attr;
}

// lstat (at.dirFd < 0: of at.path, else of at.name in that directory), following a
// link for what it leads to; false when the entry is gone.
bool StatWith(const EntryAt& at, EntryInfo& info) {
  struct stat st;
  const bool atDir = at.dirFd >= 0;
  const std::string path = atDir ? std::string() : at.path();  // asked for once
  if ((atDir ? fstatat(at.dirFd, at.name, &st, AT_SYMLINK_NOFOLLOW) : lstat(path.c_str(), &st)) !=
      0) {
    return false;
  }
  info = {};
  info.dev = st.st_dev;
  info.ino = st.st_ino;
  bool follow = false;
  if (S_ISLNK(st.st_mode)) {
    info.isLink = true;
    follow = true;
    struct stat target;
    if ((atDir ? fstatat(at.dirFd, at.name, &target, 0) : stat(path.c_str(), &target)) != 0) {
      // A dangling link: a file of size 0 with the link's own time.
      info.attr = AttrArchive | (IsDotName(at.name) ? AttrHidden : 0);
      info.time = PackHostTime(st.st_mtim.tv_sec);
      return true;
    }
    st = target;
  }
  info.attr = atDir ? AttrOfAt(st, at, follow) : AttrOf(st, at.name, path);
  if (S_ISREG(st.st_mode)) info.size = int32_t(std::min<off_t>(st.st_size, INT32_MAX));
  info.time = PackHostTime(st.st_mtim.tv_sec);
  return true;
}

}  // namespace

uint8_t AttrOf(const struct stat& st, std::string_view name, const std::string& path) {
  return AttrWith(st, name, [&](uint32_t& x) { return ReadXattr(path, x); });
}

uint8_t AttrOfAt(const struct stat& st, const EntryAt& at, bool follow) {
  return AttrWith(st, at.name, [&](uint32_t& x) {
    unsigned char buf[260];
    ssize_t n = GetDosAttribAt(at.dirFd, at.name, follow, buf, sizeof buf);
    if (n < 0 && errno == ENOSYS) return ReadXattr(at.path(), x);
    return n > 0 && ParseDosAttrib(buf, size_t(n), x);
  });
}

bool StatEntry(const std::string& path, const std::string& name, EntryInfo& info) {
  return StatWith(EntryAt{-1, name.c_str(), [&] { return path; }}, info);
}

bool StatEntryAt(const EntryAt& at, EntryInfo& info) { return StatWith(at, info); }

// The attributes of a resolved path: a drive's root is a directory.
int AttrOf(const Resolved& r, uint8_t& attr) {
  if (r.isRoot) {
    attr = AttrDirectory;
    return int(DosOk);
  }
  EntryInfo info;
  if (!r.exists || !StatEntry(r.host, r.hostName, info)) return int(ErrFileNotFound);
  attr = info.attr;
  return int(DosOk);
}

// ---------------------------------------------------------------------------------------
// Getting and setting

DosError Dos::GetAttr(std::string_view path, uint8_t& attr) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->Resolve(path, r);
    return e != DosOk ? e : AttrOf(r, attr);
  });
}

DosError Dos::SetAttr(std::string_view path, uint8_t attr) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    if (r.isRoot || (attr & AttrVolume)) return int(ErrAccessDenied);
    if (!r.exists) return int(ErrFileNotFound);
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) {
      // A dangling link has nothing to carry read-only, hidden or system.
      struct stat lst;
      if (lstat(r.host.c_str(), &lst) != 0) return int(ErrFileNotFound);
      return (attr & (AttrReadOnly | AttrHidden | AttrSystem)) ? int(ErrAccessDenied) : int(DosOk);
    }
    bool reg = S_ISREG(st.st_mode), dir = S_ISDIR(st.st_mode);
    uint32_t want = attr & (AttrHidden | AttrSystem | AttrArchive);
    uint32_t deflt = (IsDotName(r.hostName) ? AttrHidden : 0) | (reg ? AttrArchive : 0);
    if (!reg && !dir) {
      // Special files: system is their nature, archive does not apply.
      want &= AttrHidden;
      deflt &= AttrHidden;
    }
    bool readOnly = attr & AttrReadOnly;
    mode_t mode = st.st_mode & 07777;
    mode_t newMode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    auto setMode = [&](mode_t m) { return m == mode || chmod(r.host.c_str(), m) == 0; };
    if (!readOnly && !setMode(newMode)) return DosErrorOf(errno);

    uint32_t old = 0;
    bool has = (reg || dir) && ReadXattr(r.host, old);
    if (has || want != deflt) {
      uint32_t value = (old & ~uint32_t(0x37)) | want | (readOnly ? AttrReadOnly : 0) |
                       (dir ? AttrDirectory : 0);
      std::string text = FormatDosAttrib(value);
      int err = (reg || dir) ? WriteDosAttrib(r.host, text) : EPERM;
      bool ok = err == 0;
      // Turning hidden, system or archive on needs the attribute; clearing the archive
      // bit where the file system keeps none is accepted (it reads back as set).
      bool needed =
          ((want ^ deflt) & (AttrHidden | AttrSystem)) || (want & ~deflt & AttrArchive) || has;
      if (!ok && needed) {
        if (!readOnly && newMode != mode) chmod(r.host.c_str(), mode);
        return DosErrorOf(err);
      }
    }
    if (readOnly && !setMode(newMode)) return DosErrorOf(errno);
    return int(DosOk);
  });
}

DosError Dos::SetPathTime(std::string_view path, uint32_t time) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    if (!r.exists || r.isRoot) return int(ErrFileNotFound);
    struct timespec ts[2] = {{0, UTIME_OMIT}, {HostTimeOf(time), 0}};
    if (utimensat(AT_FDCWD, r.host.c_str(), ts, 0) != 0) return DosErrorOf(errno);
    return int(DosOk);
  });
}

// ---------------------------------------------------------------------------------------
// Packed time stamps

uint32_t PackTime(const DosDateTime& t) {
  DosDateTime c = t;
  if (c.Year < 1980) {
    c = {};
  } else if (c.Year > 2107) {
    c = {2107, 12, 31, 23, 59, 58};
  }
  c.Month = std::clamp(c.Month, 1, 12);
  c.Day = std::clamp(c.Day, 1, 31);
  c.Hour = std::clamp(c.Hour, 0, 23);
  c.Minute = std::clamp(c.Minute, 0, 59);
  c.Second = std::clamp(c.Second, 0, 59);
  uint32_t date = uint32_t((c.Year - 1980) << 9 | c.Month << 5 | c.Day);
  uint32_t time = uint32_t(c.Hour << 11 | c.Minute << 5 | c.Second / 2);
  return date << 16 | time;
}

DosDateTime UnpackTime(uint32_t p) {
  DosDateTime t;
  t.Year = 1980 + int(p >> 25);
  t.Month = std::clamp(int(p >> 21) & 15, 1, 12);
  t.Day = std::clamp(int(p >> 16) & 31, 1, 31);
  t.Hour = std::min(int(p >> 11) & 31, 23);
  t.Minute = std::min(int(p >> 5) & 63, 59);
  t.Second = std::min(int(p & 31) * 2, 58);
  return t;
}

}  // namespace pellmar::platform
