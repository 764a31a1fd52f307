// DOS file services over the host file system: drives and current directories, path
// resolution through the per-directory name maps, directory search, attributes and the
// name operations (delete, rename, make and remove directory). Open files, time stamps
// and moves across host file systems are in dos_files.cpp.
#include "platform/dos.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/dos_drives.hpp"
#include "platform/dos_impl.hpp"
#include "platform/dos_xattr.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {

// ---------------------------------------------------------------------------------------
// Helpers

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string r = dir;
  if (r.empty() || r.back() != '/') r += '/';
  r += name;
  return r;
}

std::string JoinDos(char drive, const std::vector<std::string>& parts) {
  std::string r{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r += '\\';
    r += parts[i];
  }
  return r;
}

int DosErrorOf(int err, int notFound) {
  switch (err) {
    case 0:
      return DosOk;
    case ENOENT:
      return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrTooManyOpenFiles;
    case ENOMEM:
      return ErrInsufficientMemory;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return ErrDiskFull;
    case EEXIST:
      return ErrFileExists;
    case EXDEV:
      return ErrNotSameDevice;
    default:
      return ErrAccessDenied;
  }
}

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
  bool atDir = at.dirFd >= 0;
  if ((atDir ? fstatat(at.dirFd, at.name, &st, AT_SYMLINK_NOFOLLOW)
             : lstat(at.path().c_str(), &st)) != 0) {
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
    if ((atDir ? fstatat(at.dirFd, at.name, &target, 0) : stat(at.path().c_str(), &target)) != 0) {
      // A dangling link: a file of size 0 with the link's own time.
      info.attr = AttrArchive | (IsDotName(at.name) ? AttrHidden : 0);
      info.time = PackHostTime(st.st_mtim.tv_sec);
      return true;
    }
    st = target;
  }
  info.attr = atDir ? AttrOfAt(st, at, follow) : AttrOf(st, at.name, at.path());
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

bool StatEntry(const std::string& path, std::string_view name, EntryInfo& info) {
  std::string owned(name);
  return StatWith(EntryAt{-1, owned.c_str(), [&] { return path; }}, info);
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
// Drives and paths

const DriveMapEntry* Dos::Impl::Drive(char letter) const {
  for (const auto& d : drives) {
    if (d.Letter == letter) return &d;
  }
  return nullptr;
}

namespace {

// Upper-cases and checks one component; cuts the name to 8 and the extension to 3
// characters as DOS does. False for a name DOS cannot hold.
bool NormalizeComponent(std::string& c, bool allowWild) {
  c = DosUpper(c);
  size_t dot = c.find('.');
  std::string name = c.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : c.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string::npos) return false;
  for (unsigned char ch : name + ext) {
    bool wild = ch == '*' || ch == '?';
    if (wild ? !allowWild : !IsDosNameChar(ch)) return false;
  }
  if (name.size() > 8) name.resize(8);
  if (ext.size() > 3) ext.resize(3);
  c = ext.empty() ? name : name + "." + ext;
  return true;
}

void SplitDos(std::string_view s, std::vector<std::string>& out) {
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = s.size();
    out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
}

}  // namespace

int Dos::Impl::Expand(std::string_view path, char& drive, std::vector<std::string>& parts,
                      bool check, bool wildLast) const {
  drive = current;
  if (path.size() >= 2 && path[1] == ':') {
    drive = char(DosUpper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  if (drive < 'A' || drive > 'Z' || Drive(drive) == nullptr) return ErrInvalidDrive;
  parts.clear();
  std::vector<std::string> given;
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    const std::string& cur = curDir[drive - 'A'];
    if (cur.size() > 1) SplitDos(std::string_view(cur).substr(1), parts);
  } else {
    path.remove_prefix(1);
  }
  if (!path.empty()) SplitDos(path, given);
  for (size_t i = 0; i < given.size(); ++i) {
    std::string& c = given[i];
    bool last = i + 1 == given.size();
    if (c.empty()) {
      if (last) continue;  // a trailing backslash
      if (check) return ErrPathNotFound;
      continue;
    }
    if (c == ".") continue;
    if (c == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      } else if (check) {
        return ErrPathNotFound;
      }
      continue;
    }
    if (!NormalizeComponent(c, !check || (last && wildLast))) {
      if (check) return ErrPathNotFound;
      c = DosUpper(c);
    }
    parts.push_back(std::move(c));
  }
  if (check && JoinDos(drive, parts).size() > MaxPathLength) return ErrPathNotFound;
  return DosOk;
}

int Dos::Impl::Resolve(std::string_view path, Resolved& r, bool wildLast) {
  return ResolveAs(path, r, wildLast, Role::Source);
}

int Dos::Impl::ResolveTarget(std::string_view path, Resolved& r) {
  return ResolveAs(path, r, false, Role::Target);
}

int Dos::Impl::ResolveAs(std::string_view path, Resolved& r, bool wildLast, Role role) {
  const bool target = role == Role::Target;
  const bool remember = role == Role::Source;
  int e = Expand(path, r.drive, r.parts, true, wildLast);
  if (e != DosOk) return e;
  std::string host = Drive(r.drive)->HostDir;
  int err = 0;
  for (size_t i = 0; i + 1 < r.parts.size(); ++i) {
    auto map = cache.Get(host, err);
    if (map == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
    const std::string* bound = BoundHost(*map, r.parts[i]);
    int64_t k = bound ? map->FindHost(*bound) : map->FindDos(r.parts[i]);
    if (k < 0) return ErrPathNotFound;
    const DirEntry& entry = map->At(size_t(k));
    if (!bound && remember) Tunnel(*map, entry.dos, entry.host);
    host = JoinHost(host, entry.host);
  }
  if (r.parts.empty()) {
    if (cache.Get(host, err) == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
    r.isRoot = r.exists = true;
    r.hostDir = r.host = host;
    return DosOk;
  }
  r.map = cache.Get(host, err);
  if (r.map == nullptr) return err == EACCES ? ErrAccessDenied : ErrPathNotFound;
  r.hostDir = host;
  const std::string& dos = r.Last();
  if (HasWildcards(dos)) return DosOk;
  const std::string* bound = BoundHost(*r.map, dos);
  std::string targetHost;
  if (target && bound == nullptr) {
    // A name handed out in another directory stands for its host name there. Plain
    // names are the same DOS name whatever their case, so they keep the DOS meaning.
    auto t = tunnel.find(dos);
    if (t != tunnel.end() && (t->second.dev != r.map->Dev() || t->second.ino != r.map->Ino()) &&
        PlainShortName(t->second.host).empty()) {
      targetHost = t->second.host;
      bound = &targetHost;
    }
  }
  int64_t k = bound ? r.map->FindHost(*bound) : r.map->FindDos(dos);
  if (k >= 0) {
    const DirEntry& entry = r.map->At(size_t(k));
    r.exists = true;
    r.hostName = entry.host;
    r.host = JoinHost(host, entry.host);
    if (remember) Tunnel(*r.map, entry.dos, entry.host);
  }
  if (!targetHost.empty()) {
    // Later calls on this path reach the same host file, also once it is made.
    std::string name = r.exists ? r.hostName : NewHostName(*r.map, dos);
    int64_t here = r.map->FindDos(dos);
    if (!name.empty() && (here < 0 || r.map->At(size_t(here)).host != name)) {
      Bind(*r.map, dos, name);
    }
  }
  return DosOk;
}

const std::string* Dos::Impl::BoundHost(const DirMap& map, const std::string& dos) const {
  if (bindings.empty()) return nullptr;
  auto d = bindings.find({map.Dev(), map.Ino()});
  if (d == bindings.end()) return nullptr;
  auto it = d->second.find(dos);
  return it == d->second.end() ? nullptr : &it->second;
}

void Dos::Impl::Bind(const DirMap& map, const std::string& dos, const std::string& host) {
  bindings[{map.Dev(), map.Ino()}][dos] = host;
}

void Dos::Impl::NoteMade(const Resolved& r, const std::string& host, uint8_t type) {
  std::string given = cache.NoteAdded(r.hostDir, host, r.Last(), type);
  // Made under a name this directory gave another file before: the path still reaches it.
  if (!given.empty() && given != r.Last() && r.map) Bind(*r.map, r.Last(), host);
}

void Dos::Impl::Unbind(const DirMap& map) {
  if (!bindings.empty()) bindings.erase({map.Dev(), map.Ino()});
}

void Dos::Impl::Tunnel(const DirMap& where, const std::string& dos, std::string_view host) {
  if (Cp437ToUtf8(DosLower(dos)) == host) {
    tunnel.erase(dos);  // the lower-case default gives this name anyway
    return;
  }
  if (tunnel.size() >= tunnelLimit) {
    // Names of files that are gone, or of directories the cache no longer holds, are
    // stale: dropping them keeps the table as large as the names in use.
    for (auto it = tunnel.begin(); it != tunnel.end();) {
      DirMap* m = cache.Peek(it->second.dev, it->second.ino);
      bool live = m != nullptr && m->FindHost(it->second.host) >= 0;
      it = live ? std::next(it) : tunnel.erase(it);
    }
    if (tunnel.size() >= 65536) tunnel.clear();
    tunnelLimit = std::max<size_t>(4096, tunnel.size() * 2);
  }
  TunnelEntry& t = tunnel[dos];
  t.host = host;
  t.dev = where.Dev();
  t.ino = where.Ino();
}

std::string Dos::Impl::NewHostName(DirMap& map, const std::string& dos) {
  if (IsDeviceFileName(dos)) return {};  // DOS never lets a file of a device name exist
  if (const std::string* bound = BoundHost(map, dos)) {
    return map.HostNameTaken(*bound) && map.FindHost(*bound) < 0 ? std::string() : *bound;
  }
  std::string lower = Cp437ToUtf8(DosLower(dos));
  std::string candidate = lower;
  auto it = tunnel.find(dos);
  if (it != tunnel.end()) {
    // A name that is a valid short name shows as itself; use it only for its own name.
    std::string plain = PlainShortName(it->second.host);
    if (plain.empty() || plain == dos) candidate = it->second.host;
  }
  if (!map.HostNameTaken(candidate)) return candidate;
  if (candidate != lower && !map.HostNameTaken(lower)) return lower;
  return {};
}

void Dos::Impl::SyncHostCwd() {
  Resolved r;
  std::string dir = std::string{current, ':'} + curDir[current - 'A'];
  if (Resolve(dir, r) == DosOk && r.exists && chdir(r.host.c_str()) == 0) return;
  if (const DriveMapEntry* d = Drive(current)) {
    if (chdir(d->HostDir.c_str()) == 0) curDir[current - 'A'] = "\\";
  }
}

std::string Dos::Impl::DosPathOf(std::string_view hostPath) {
  std::string p(hostPath);
  if (p.empty()) return {};
  if (p[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    p = JoinHost(cwd, p);
  }
  p = NormalizeHostPath(p);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DriveMapEntry* best = nullptr;
    std::string_view rest, bestRest;
    for (const auto& d : drives) {
      if (HostPathWithin(p, d.HostDir, rest) &&
          (!best || d.HostDir.size() > best->HostDir.size())) {
        best = &d;
        bestRest = rest;
      }
    }
    if (best != nullptr) {
      std::vector<std::string> parts;
      std::string host = best->HostDir;
      size_t i = 0;
      bool ok = true;
      while (ok && i < bestRest.size()) {
        size_t j = bestRest.find('/', i);
        if (j == std::string_view::npos) j = bestRest.size();
        std::string_view c = bestRest.substr(i, j - i);
        i = j + 1;
        int err;
        auto map = cache.Get(host, err);
        int64_t k = map ? map->FindHost(c) : -1;
        if (k < 0 || map->At(size_t(k)).dos.empty()) {
          ok = false;
          break;
        }
        parts.push_back(map->At(size_t(k)).dos);
        host = JoinHost(host, c);
      }
      if (ok) {
        std::string dos = JoinDos(best->Letter, parts);
        return dos.size() <= MaxPathLength ? dos : std::string();  // out of DOS's reach
      }
    }
    char real[PATH_MAX];
    if (attempt == 0 && realpath(p.c_str(), real) != nullptr && p != real) {
      p = real;
    } else {
      break;
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Dos: construction, drives

Dos::Dos(std::string_view driveMap) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // mktime reads the time zone file again on every call unless TZ names it; naming the
  // system's own zone keeps the zone and saves a stat for every time stamp set.
  if (getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
  ParseDriveMap(driveMap, m.drives, m.problems);
  for (auto& d : m.curDir) d = "\\";
  m.current = m.Drive('C') ? 'C' : m.drives.front().Letter;
  m.startCwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  char cwd[PATH_MAX];
  std::string start;
  if (getcwd(cwd, sizeof cwd) != nullptr) start = m.DosPathOf(cwd);
  if (!start.empty() && start.size() <= MaxPathLength) {
    m.current = start[0];
    m.curDir[m.current - 'A'] = start.substr(2);
  } else {
    m.SyncHostCwd();
  }
}

Dos::~Dos() {
  for (size_t i = 0; i < impl_->files.size(); ++i) {
    if (impl_->files[i].fd >= 0) (void)Close(int(i) + kFirstHandle);  // nobody left to tell
  }
  if (impl_->startCwd >= 0) {
    if (fchdir(impl_->startCwd) != 0) {
      // Nowhere to go back to; the working directory stays where it is.
    }
    close(impl_->startCwd);
  }
}

const std::vector<DriveMapEntry>& Dos::Drives() const { return impl_->drives; }
uint64_t Dos::DirectoryReads() const { return impl_->cache.Reads(); }
const std::string& Dos::DriveMapProblems() const { return impl_->problems; }

bool Dos::DriveExists(char letter) const {
  return impl_->Drive(char(DosUpper(static_cast<unsigned char>(letter)))) != nullptr;
}

char Dos::CurrentDrive() const { return impl_->current; }

DosError Dos::SetCurrentDrive(char letter) {
  return Guarded([&] {
    letter = char(DosUpper(static_cast<unsigned char>(letter)));
    if (impl_->Drive(letter) == nullptr) return int(ErrInvalidDrive);
    impl_->current = letter;
    impl_->SyncHostCwd();
    return int(DosOk);
  });
}

DosError Dos::GetCurDir(char letter, std::string& dir) const {
  return Guarded([&] {
    if (letter == 0) letter = impl_->current;
    letter = char(DosUpper(static_cast<unsigned char>(letter)));
    if (impl_->Drive(letter) == nullptr) return int(ErrInvalidDrive);
    dir = std::string{letter, ':'} + impl_->curDir[letter - 'A'];
    return int(DosOk);
  });
}

DosError Dos::ChDir(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    struct stat st;
    if (!r.exists || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return int(ErrPathNotFound);
    }
    if (r.drive == impl_->current) {
      if (chdir(r.host.c_str()) != 0) return DosErrorOf(errno, ErrPathNotFound);
    } else if (access(r.host.c_str(), X_OK) != 0) {
      return DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->curDir[r.drive - 'A'] = JoinDos(r.drive, r.parts).substr(2);
    return int(DosOk);
  });
}

DosError Dos::DiskFree(char letter, DiskSpace& space) const {
  return Guarded([&] {
    if (letter == 0) letter = impl_->current;
    letter = char(DosUpper(static_cast<unsigned char>(letter)));
    const DriveMapEntry* d = impl_->Drive(letter);
    if (d == nullptr) return int(ErrInvalidDrive);
    Resolved r;
    std::string where = d->HostDir;
    if (impl_->Resolve(std::string{letter, ':'} + impl_->curDir[letter - 'A'], r) == DosOk &&
        r.exists) {
      where = r.host;
    }
    struct statvfs vfs;
    if (statvfs(where.c_str(), &vfs) != 0 && statvfs(d->HostDir.c_str(), &vfs) != 0) {
      return DosErrorOf(errno, ErrPathNotFound);
    }
    space.Total = int64_t(vfs.f_blocks) * int64_t(vfs.f_frsize);
    space.Free = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    return int(DosOk);
  });
}

DosError Dos::VolumeLabel(char letter, std::string& label) const {
  if (letter == 0) letter = impl_->current;
  const DriveMapEntry* d = impl_->Drive(char(DosUpper(static_cast<unsigned char>(letter))));
  if (d == nullptr) return ErrInvalidDrive;
  label = d->Label;
  return DosOk;
}

std::string Dos::FullPath(std::string_view path) const {
  try {
    char drive;
    std::vector<std::string> parts;
    if (impl_->Expand(path, drive, parts, false, true) != DosOk) return {};
    return JoinDos(drive, parts);
  } catch (...) {
    return {};
  }
}

std::string Dos::DosPathOf(std::string_view hostPath) const {
  try {
    return impl_->DosPathOf(hostPath);
  } catch (...) {
    return {};
  }
}

std::string Dos::HostPathOf(std::string_view dosPath) {
  try {
    Resolved r;
    if (impl_->Resolve(dosPath, r) != DosOk) return {};
    if (r.exists) return r.host;
    std::string name = impl_->NewHostName(*r.map, r.Last());
    return name.empty() ? std::string() : JoinHost(r.hostDir, name);
  } catch (...) {
    return {};
  }
}

std::string Dos::AliasedHostName(std::string_view dosPath) {
  try {
    // Every alias holds a "~"; other names need no look-up.
    size_t last = dosPath.find_last_of("\\/");
    if (dosPath.find('~', last == std::string_view::npos ? 0 : last) == std::string_view::npos)
      return {};
    Resolved r;
    if (impl_->Resolve(dosPath, r) != DosOk || !r.exists || r.isRoot || r.parts.empty()) return {};
    if (PlainShortName(r.hostName) == r.Last()) return {};
    std::string shown;
    std::string_view rest = r.hostName;
    while (!rest.empty()) {
      char32_t cp = 0;
      size_t length = 1;
      if (DecodeUtf8(rest, cp, length) == Utf8Status::Ok) {
        shown += static_cast<char>(UnicodeToCp437OrQuestion(cp));
      } else {
        shown += '?';
        length = std::max<size_t>(length, 1);
      }
      rest.remove_prefix(std::min(length, rest.size()));
    }
    return shown;
  } catch (...) {
    return {};
  }
}

std::string Dos::EnsureDriveFor(std::string_view hostDir) {
  try {
    std::string dir = NormalizeHostPath(hostDir);
    char real[PATH_MAX];
    if (realpath(dir.c_str(), real) != nullptr) dir = real;
    std::string dos = impl_->DosPathOf(dir);
    // Held, with room left for a file name below it.
    if (!dos.empty() && dos.size() + 13 <= MaxPathLength) return dos;
    for (char letter = 'Z'; letter >= 'C'; --letter) {
      if (impl_->Drive(letter) != nullptr) continue;
      impl_->drives.push_back({letter, dir, ""});
      std::sort(impl_->drives.begin(), impl_->drives.end(),
                [](const DriveMapEntry& a, const DriveMapEntry& b) { return a.Letter < b.Letter; });
      return std::string{letter, ':', '\\'};
    }
  } catch (...) {
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Directory search

struct SearchCursor {
  std::shared_ptr<DirMap> map;
  std::string hostDir;
  // The directory held for a search with wildcards (its entries are looked at relative
  // to it), -1 when the search goes by paths.
  int dirFd = -1;
  SearchCursor() = default;
  SearchCursor(const SearchCursor&) = delete;
  SearchCursor& operator=(const SearchCursor&) = delete;
  ~SearchCursor() {
    if (dirFd >= 0) close(dirFd);
  }
  std::string pattern;
  std::string label;  // the label entry still to give, when not empty
  uint8_t mask = 0;
  int dots = 0;       // "." and ".." still to give (2, 1 or 0)
  size_t next = 0;    // next map entry
  size_t end = 0;     // entries made after the search began are not returned
  int64_t only = -1;  // a pattern without wildcards names this one entry
  uint32_t dirTime = 0;
};

namespace {

bool Admitted(uint8_t attr, uint8_t mask) {
  return (attr & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) == 0;
}

}  // namespace

DosError Dos::FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
  return Guarded([&] {
    rec.Cursor.reset();
    Resolved r;
    int e = impl_->Resolve(pattern, r, true);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrPathNotFound);
    // A search hands the directory's names out afresh: what targets meant here ends.
    if (HasWildcards(r.Last())) impl_->Unbind(*r.map);
    auto c = std::make_shared<SearchCursor>();
    c->map = r.map;
    c->hostDir = r.hostDir;
    c->pattern = r.Last();
    c->mask = attrMask;
    c->end = c->map->Size();
    struct stat st;
    if (HasWildcards(c->pattern)) {
      // Held for the entries' looks, when it is the directory the map was read from.
      c->dirFd = open(r.hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (c->dirFd >= 0 &&
          (fstat(c->dirFd, &st) != 0 || st.st_dev != c->map->Dev() || st.st_ino != c->map->Ino())) {
        close(c->dirFd);
        c->dirFd = -1;
      }
      if (c->dirFd >= 0) c->dirTime = PackHostTime(st.st_mtim.tv_sec);
    }
    if (c->dirFd < 0 && stat(r.hostDir.c_str(), &st) == 0) {
      c->dirTime = PackHostTime(st.st_mtim.tv_sec);
    }
    bool inRoot = r.parts.size() == 1;
    const DriveMapEntry* d = impl_->Drive(r.drive);
    if (inRoot && (attrMask & AttrVolume) && !d->Label.empty()) {
      std::string dotted =
          d->Label.size() > 8 ? d->Label.substr(0, 8) + "." + d->Label.substr(8) : d->Label;
      if (MatchDosPattern(c->pattern, DosUpper(dotted))) c->label = dotted;
    }
    if (attrMask == AttrVolume) {
      c->next = c->map->Size();  // the label only
    } else {
      if (!inRoot && (attrMask & AttrDirectory)) c->dots = 2;
      if (!HasWildcards(c->pattern)) {
        c->only = r.exists ? r.map->FindDos(c->pattern) : -1;
        c->next = c->map->Size();
      }
    }
    rec.Cursor = c;
    return int(FindNext(rec));
  });
}

DosError Dos::FindNext(SearchRec& rec) {
  return Guarded([&] {
    SearchCursor* c = rec.Cursor.get();
    if (c == nullptr) return int(ErrNoMoreFiles);
    if (!c->label.empty()) {
      rec.Name = c->label;
      rec.Attr = AttrVolume;
      rec.Id = {};
      rec.Size = 0;
      rec.Time = c->dirTime;
      rec.IsLink = false;
      c->label.clear();
      return int(DosOk);
    }
    while (c->dots > 0) {
      std::string name = c->dots == 2 ? "." : "..";
      --c->dots;
      if (!MatchDosPattern(c->pattern, name)) continue;
      rec.Name = name;
      rec.Attr = AttrDirectory;
      rec.Id = {};
      rec.Size = 0;
      rec.Time = c->dirTime;
      rec.IsLink = false;
      return int(DosOk);
    }
    auto give = [&](const DirEntry& entry) {
      EntryInfo info;
      if (!StatEntryAt(
              {c->dirFd, entry.host.c_str(), [&] { return JoinHost(c->hostDir, entry.host); }},
              info)) {
        return false;
      }
      if (!Admitted(info.attr, c->mask)) return false;
      rec.Name = entry.dos;
      rec.Attr = info.attr;
      rec.Size = info.size;
      rec.Time = info.time;
      rec.IsLink = info.isLink;
      rec.Id.Host = entry.host;
      rec.Id.Dev = uint64_t(info.dev);
      rec.Id.Ino = uint64_t(info.ino);
      impl_->Tunnel(*c->map, entry.dos, entry.host);
      return true;
    };
    if (c->only >= 0) {
      const DirEntry& entry = c->map->At(size_t(c->only));
      c->only = -1;
      if (!entry.removed && give(entry)) return int(DosOk);
    }
    while (c->next < c->end) {
      const DirEntry& entry = c->map->At(c->next++);
      if (entry.removed || entry.dos.empty() || !MatchDosPattern(c->pattern, entry.dos)) continue;
      if (IsSideName(entry.host)) continue;  // a file being written, or one left by a crash
      if (give(entry)) return int(DosOk);
    }
    rec.Cursor.reset();
    return int(ErrNoMoreFiles);
  });
}

// ---------------------------------------------------------------------------------------
// Attributes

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
// Names

int Dos::Impl::Unlink(std::string_view path, bool refuseReadOnly) {
  Resolved r;
  int e = Resolve(path, r);
  if (e != DosOk) return e;
  if (r.isRoot || !r.exists) return ErrFileNotFound;
  if (refuseReadOnly) {
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (S_ISDIR(st.st_mode)) return ErrAccessDenied;
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return ErrAccessDenied;
  }
  if (unlink(r.host.c_str()) != 0) {
    return errno == EISDIR || errno == EPERM ? int(ErrAccessDenied) : DosErrorOf(errno);
  }
  cache.NoteRemoved(r.hostDir, r.hostName);
  return DosOk;
}

DosError Dos::Delete(std::string_view path) {
  return Guarded([&] { return impl_->Unlink(path, true); });
}

DosError Dos::Remove(std::string_view path) {
  return Guarded([&] { return impl_->Unlink(path, false); });
}

DosError Dos::MkDir(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    if (e != DosOk) return e;
    if (r.isRoot || r.exists) return int(ErrAccessDenied);
    if (HasWildcards(r.Last())) return int(ErrPathNotFound);
    std::string name = impl_->NewHostName(*r.map, r.Last());
    if (name.empty()) return int(ErrAccessDenied);
    if (mkdir(JoinHost(r.hostDir, name).c_str(), 0777) != 0) {
      return errno == EEXIST ? int(ErrAccessDenied) : DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->NoteMade(r, name, DT_DIR);
    return int(DosOk);
  });
}

DosError Dos::RmDir(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrAccessDenied);
    if (!r.exists) return int(ErrPathNotFound);
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return DosErrorOf(errno, ErrPathNotFound);
    if (S_ISLNK(st.st_mode)) {
      // A link shown as a directory goes as itself, never with the target's contents.
      struct stat target;
      if (stat(r.host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
        return int(ErrPathNotFound);
      if (unlink(r.host.c_str()) != 0) return DosErrorOf(errno);
    } else {
      if (!S_ISDIR(st.st_mode)) return int(ErrPathNotFound);
      if (JoinDos(r.drive, r.parts).substr(2) == impl_->curDir[r.drive - 'A']) {
        return int(ErrCurrentDirectory);
      }
      if (rmdir(r.host.c_str()) != 0) {
        int err = errno;
        // Temporaries left by a crash are not shown, so they must not keep it either.
        if (err == ENOTEMPTY || err == EEXIST) {
          int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          bool cleaned = fd >= 0 && RemoveStaleSides(fd) > 0;
          if (fd >= 0) close(fd);
          if (cleaned && rmdir(r.host.c_str()) == 0) err = 0;
        }
        if (err != 0) return DosErrorOf(err, ErrPathNotFound);
      }
    }
    impl_->cache.NoteRemoved(r.hostDir, r.hostName);
    return int(DosOk);
  });
}

DosError Dos::CopyLink(std::string_view from, std::string_view to) {
  return Guarded([&] {
    Resolved a, b;
    int e = impl_->Resolve(from, a);
    if (e != DosOk) return e;
    if (a.isRoot || !a.exists) return int(ErrFileNotFound);
    e = impl_->ResolveTarget(to, b);
    if (e != DosOk) return e;
    if (b.isRoot || HasWildcards(b.Last())) return int(ErrPathNotFound);
    if (b.exists) return int(ErrAccessDenied);
    struct stat st;
    if (lstat(a.host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (!S_ISLNK(st.st_mode)) return int(ErrAccessDenied);
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(a.host.c_str(), buf.data(), buf.size());
    if (n < 0 || size_t(n) >= buf.size()) return int(ErrAccessDenied);
    std::string name = impl_->NewHostName(*b.map, b.Last());
    if (name.empty()) return int(ErrAccessDenied);
    std::string text(buf.data(), size_t(n));
    if (symlink(text.c_str(), JoinHost(b.hostDir, name).c_str()) != 0) {
      return errno == EEXIST ? int(ErrAccessDenied) : DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->NoteMade(b, name, DT_LNK);
    return int(DosOk);
  });
}

bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return false;
  // The file system does not know the flag: check, then rename.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    err = EEXIST;
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

DosError Dos::Rename(std::string_view from, std::string_view to) {
  return Guarded([&] {
    Resolved a, b;
    int e = impl_->Resolve(from, a);
    if (e != DosOk) return e;
    if (a.isRoot || !a.exists) return int(ErrFileNotFound);
    e = impl_->ResolveTarget(to, b);
    if (e != DosOk) return e;
    if (a.drive != b.drive) return int(ErrNotSameDevice);
    if (b.isRoot || HasWildcards(b.Last())) return int(ErrPathNotFound);
    if (b.exists) return int(ErrAccessDenied);
    std::string name = impl_->NewHostName(*b.map, b.Last());
    if (name.empty()) return int(ErrAccessDenied);
    std::string target = JoinHost(b.hostDir, name);
    struct stat st;
    if (lstat(a.host.c_str(), &st) != 0) return DosErrorOf(errno);
    // A directory never moves into itself, by whatever route its target is reached.
    if (S_ISDIR(st.st_mode) && HostDirWithin(b.hostDir, st.st_dev, st.st_ino)) {
      return int(ErrAccessDenied);
    }
    int err = 0;
    if (!RenameNoReplace(a.host, target, err)) {
      if (err != EXDEV) return err == EEXIST ? int(ErrAccessDenied) : DosErrorOf(err);
      e = impl_->MoveAcross(a, b, name);
      if (e != DosOk) return e;
    }
    uint8_t type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    impl_->cache.NoteRemoved(a.hostDir, a.hostName);
    impl_->NoteMade(b, name, type);
    if (S_ISDIR(st.st_mode)) {
      // Current directories inside the moved one move with it.
      std::string oldDos = JoinDos(a.drive, a.parts).substr(2);
      std::string newDos = JoinDos(b.drive, b.parts).substr(2);
      std::string& cur = impl_->curDir[a.drive - 'A'];
      if (cur == oldDos || cur.compare(0, oldDos.size() + 1, oldDos + "\\") == 0) {
        cur = newDos + cur.substr(oldDos.size());
      }
    }
    return int(DosOk);
  });
}

int Dos::LinkCount(std::string_view path) {
  try {
    Resolved r;
    if (impl_->Resolve(path, r) != DosOk || !r.exists) return 0;
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return 0;
    return static_cast<int>(st.st_nlink);
  } catch (...) {
    return 0;
  }
}

bool Dos::SameFile(std::string_view a, std::string_view b) {
  try {
    Resolved ra, rb;
    // A comparison hands out no names: the names it resolves are not remembered.
    if (impl_->ResolveAs(a, ra, false, Impl::Role::Query) != DosOk ||
        impl_->ResolveAs(b, rb, false, Impl::Role::Query) != DosOk) {
      return false;
    }
    if (!ra.exists || !rb.exists) return false;
    struct stat sa, sb;
    if (stat(ra.host.c_str(), &sa) != 0 && lstat(ra.host.c_str(), &sa) != 0) return false;
    if (stat(rb.host.c_str(), &sb) != 0 && lstat(rb.host.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Identities, targets and containment

int Dos::Impl::Expect(std::string_view path, const FileId& expect, bool absentOk) {
  if (expect.Host.empty()) return ErrFileNotFound;
  Resolved r;
  int e = Resolve(path, r);
  if (e != DosOk) return e;
  if (r.isRoot || HasWildcards(r.Last())) return ErrFileNotFound;
  int64_t k = r.map->FindHost(expect.Host);
  if (k < 0) {
    if (!absentOk || expect.Known()) {
      cache.Invalidate(r.hostDir);  // whatever the panel shows is out of date
      return ErrFileNotFound;
    }
    if (r.map->HostNameTaken(expect.Host)) return ErrFileExists;
  } else {
    if (absentOk && !expect.Known()) return ErrFileExists;
    struct stat st;
    std::string host = JoinHost(r.hostDir, expect.Host);
    if (lstat(host.c_str(), &st) != 0 || (expect.Known() && (uint64_t(st.st_dev) != expect.Dev ||
                                                             uint64_t(st.st_ino) != expect.Ino))) {
      cache.Invalidate(r.hostDir);
      return ErrFileNotFound;
    }
  }
  if (r.hostName != expect.Host) Bind(*r.map, r.Last(), expect.Host);
  Tunnel(*r.map, r.Last(), expect.Host);  // the name stands for this file from here on
  return DosOk;
}

DosError Dos::Check(std::string_view path, const FileId& expect) {
  return DosError(Guarded([&] { return impl_->Expect(path, expect, false); }));
}

DosError Dos::Delete(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Delete(path));
}

DosError Dos::Remove(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Remove(path));
}

DosError Dos::RmDir(std::string_view path, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e == ErrFileNotFound ? ErrPathNotFound : e : RmDir(path));
}

DosError Dos::Rename(std::string_view from, std::string_view to, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(from, expect, false); });
  return DosError(e != DosOk ? e : Rename(from, to));
}

DosError Dos::SetAttr(std::string_view path, uint8_t attr, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : SetAttr(path, attr));
}

DosError Dos::SetPathTime(std::string_view path, uint32_t time, const FileId& expect) {
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : SetPathTime(path, time));
}

DosError Dos::Open(std::string_view path, uint8_t mode, int& handle, const FileId& expect) {
  handle = -1;
  int e = Guarded([&] { return impl_->Expect(path, expect, false); });
  return DosError(e != DosOk ? e : Open(path, mode, handle));
}

DosError Dos::Create(std::string_view path, uint8_t attr, int& handle, const FileId& expect) {
  handle = -1;
  int e = Guarded([&] { return impl_->Expect(path, expect, true); });
  return DosError(e != DosOk ? e : Create(path, attr, handle));
}

DosError Dos::Identify(std::string_view path, FileId& id) {
  return DosError(Guarded([&] {
    id = {};
    Resolved r;
    int e = impl_->Resolve(path, r);
    if (e != DosOk) return e;
    if (r.isRoot || !r.exists) return int(ErrFileNotFound);
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return int(ErrFileNotFound);
    id.Host = r.hostName;
    id.Dev = uint64_t(st.st_dev);
    id.Ino = uint64_t(st.st_ino);
    return int(DosOk);
  }));
}

DosError Dos::FindTarget(std::string_view path, uint8_t attrMask, SearchRec& rec) {
  return DosError(Guarded([&] {
    rec.Cursor.reset();
    rec.Id = {};
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrPathNotFound);
    if (HasWildcards(r.Last())) return int(ErrPathNotFound);
    if (!r.exists) {
      rec.Id.Host = impl_->NewHostName(*r.map, r.Last());
      return int(ErrFileNotFound);
    }
    EntryInfo info;
    if (!StatEntry(r.host, r.hostName, info) || !Admitted(info.attr, attrMask)) {
      return int(ErrFileNotFound);
    }
    int64_t k = r.map->FindHost(r.hostName);
    rec.Name = k >= 0 ? r.map->At(size_t(k)).dos : r.Last();
    rec.Attr = info.attr;
    rec.Size = info.size;
    rec.Time = info.time;
    rec.IsLink = info.isLink;
    rec.Id.Host = r.hostName;
    rec.Id.Dev = uint64_t(info.dev);
    rec.Id.Ino = uint64_t(info.ino);
    return int(DosOk);
  }));
}

DosError Dos::GetTargetAttr(std::string_view path, uint8_t& attr) {
  return DosError(Guarded([&] {
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    return e != DosOk ? e : AttrOf(r, attr);
  }));
}

namespace {

// One mount from /proc/self/mountinfo: its device, the directory of its file system it
// shows (the root of a bind mount is a directory inside the file system) and where.
struct MountInfo {
  uint64_t id = 0;
  dev_t dev = 0;
  std::string root;
  std::string point;
};

std::string UnescapeMount(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      r += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::vector<MountInfo> ReadMounts() {
  std::vector<MountInfo> mounts;
  FILE* f = fopen("/proc/self/mountinfo", "re");
  if (f == nullptr) return mounts;
  char* line = nullptr;
  size_t cap = 0;
  while (getline(&line, &cap, f) > 0) {
    std::string_view l(line);
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < l.size() && fields.size() < 5) {
      size_t j = l.find_first_of(" \n", i);
      if (j == std::string_view::npos) j = l.size();
      fields.push_back(l.substr(i, j - i));
      i = j + 1;
    }
    if (fields.size() < 5) continue;
    unsigned major = 0, minor = 0;
    unsigned long long id = 0;
    if (sscanf(std::string(fields[0]).c_str(), "%llu", &id) != 1) continue;
    if (sscanf(std::string(fields[2]).c_str(), "%u:%u", &major, &minor) != 2) continue;
    mounts.push_back(
        {id, makedev(major, minor), UnescapeMount(fields[3]), UnescapeMount(fields[4])});
  }
  free(line);
  fclose(f);
  return mounts;
}

// The host path of the parent of the root of mount mountId, seen through another mount
// of the same file system, or empty: how a walk up from inside a bind mount goes on in
// the directory the mount shows.
std::string ParentBeyondMount(uint64_t mountId, const std::vector<MountInfo>& mounts) {
  const MountInfo* m = nullptr;
  for (const MountInfo& x : mounts) {
    if (x.id == mountId) m = &x;
  }
  if (m == nullptr || m->root == "/") return {};
  std::string parent = m->root.substr(0, m->root.rfind('/'));
  if (parent.empty()) parent = "/";
  for (const MountInfo& x : mounts) {
    if (x.dev != m->dev || x.id == m->id) continue;
    std::string_view rest;
    if (HostPathWithin(parent, x.root, rest)) {
      return rest.empty() ? x.point : JoinHost(x.point, rest);
    }
  }
  return {};
}

// The mount a directory descriptor lies on, 0 when the kernel does not say.
uint64_t MountIdOf(int fd) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID))
    return 0;
  return sx.stx_mnt_id;
}

}  // namespace

bool HostDirWithin(const std::string& dir, dev_t topDev, ino_t topIno) {
  int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool within = false;
  std::vector<MountInfo> mounts;
  bool mountsRead = false;
  // Up through ".." (the directories the host itself links), and on past the root of a
  // bind mount into the directory it shows; a few thousand steps end any loop.
  for (int steps = 0; steps < 4096; ++steps) {
    struct stat cur, up;
    if (fstat(fd, &cur) != 0) break;
    if (cur.st_dev == topDev && cur.st_ino == topIno) {
      within = true;
      break;
    }
    int parent = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) break;
    if (fstat(parent, &up) != 0) {
      close(parent);
      break;
    }
    bool top = up.st_dev == cur.st_dev && up.st_ino == cur.st_ino;
    uint64_t mount = MountIdOf(fd);
    if (top || up.st_dev != cur.st_dev || (mount != 0 && MountIdOf(parent) != mount)) {
      // The root of a mount (or of everything): a bind mount goes on where it shows.
      if (!mountsRead) {
        mounts = ReadMounts();
        mountsRead = true;
      }
      std::string beyond = mount == 0 ? std::string() : ParentBeyondMount(mount, mounts);
      int next = beyond.empty() ? -1 : open(beyond.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next >= 0) {
        close(parent);
        parent = next;
      } else if (top) {
        close(parent);
        break;  // the root of everything
      }
    }
    close(fd);
    fd = parent;
  }
  close(fd);
  return within;
}

DosError Dos::DirWithin(std::string_view dir, std::string_view top, bool& within) {
  return DosError(Guarded([&] {
    within = false;
    Resolved a, b;
    int e = impl_->Resolve(top, a);
    if (e != DosOk) return e;
    if (!a.exists) return int(ErrPathNotFound);
    e = impl_->Resolve(dir, b);
    if (e != DosOk) return e;
    if (!b.exists) return int(ErrPathNotFound);
    struct stat st;
    if (stat(a.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return int(ErrPathNotFound);
    within = HostDirWithin(b.host, st.st_dev, st.st_ino);
    return int(DosOk);
  }));
}

void Dos::DropNameMaps() { impl_->cache.DropMaps(); }

size_t Dos::AliasBookSize() const { return impl_->cache.BooksSize(); }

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
