// Walks that hold directory descriptors.
//
// A walk resolves its top directory once (WalkOpen) and then works only relative to
// held descriptors: entries are listed from the held directory's name map, looked at
// with fstatat, entered with openat(O_NOFOLLOW | O_DIRECTORY) and checked against the
// device and inode seen in the listing, removed with unlinkat. A directory swapped for a
// link while the walk runs is refused when entered and removed as the link it now is,
// so nothing outside the tree is ever read, written or removed.
#include "platform/dir_walk.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>

#include "platform/dos_impl.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {
namespace {

bool ProcFdWorks() {
  static const bool works = access("/proc/self/fd", X_OK) == 0;
  return works;
}

DosError Err(int e) { return DosError(e); }

// Wraps a directory descriptor (taken over) as a held directory; st is its fstat. A
// directory on its parent's device lies on the parent's file system, so only a device
// change asks the file system type again.
DosError Hold(int fd, const struct stat& st, const WalkDir* parent, char drive, std::string host,
              std::string dosPath, WalkDir& out) {
  if (!S_ISDIR(st.st_mode)) {
    close(fd);
    return ErrPathNotFound;
  }
  auto state = std::make_shared<WalkDirState>();
  state->fd = fd;
  state->dev = st.st_dev;
  state->ino = st.st_ino;
  state->drive = drive;
  state->host = std::move(host);
  out.Path = std::move(dosPath);
  out.PseudoFs = parent != nullptr && parent->Dev == uint64_t(st.st_dev) ? parent->PseudoFs
                                                                         : IsPseudoFileSystem(fd);
  out.Dev = uint64_t(st.st_dev);
  out.Ino = uint64_t(st.st_ino);
  out.State = std::move(state);
  return DosOk;
}

void Describe(const WalkDirState& dir, const DirEntry& d, bool details, WalkEntry& e) {
  const int dirFd = dir.fd;
  EntryAt at{dirFd, d.host.c_str(), [&] {
               std::string path = dir.MapPath();
               return path.empty() ? path : JoinHost(path, d.host);
             }};
  e = {};
  e.Name = d.dos;
  e.Host = d.host;
  uint8_t type = d.type;
  struct stat st;
  bool haveStat = false;
  if (details || type == DT_UNKNOWN || type == DT_LNK) {
    if (fstatat(dirFd, d.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      type = DT_UNKNOWN;  // gone since the listing: reported as a plain file
    } else {
      haveStat = true;
      e.Dev = uint64_t(st.st_dev);
      e.Ino = uint64_t(st.st_ino);
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
  }
  if (type == DT_LNK) {
    e.IsLink = true;
    struct stat target;
    if (fstatat(dirFd, d.host.c_str(), &target, 0) == 0) {
      if (S_ISDIR(target.st_mode)) e.Attr |= AttrDirectory;
      if (details) {
        e.Attr = AttrOfAt(target, at, true);
        e.Size = S_ISREG(target.st_mode) ? int64_t(target.st_size) : 0;
        e.Time = PackHostTime(target.st_mtim.tv_sec);
      }
    } else if (details) {
      // A dangling link: a file of size 0 with the link's own time.
      e.Attr = AttrArchive | (d.host[0] == '.' ? AttrHidden : 0);
      e.Time = PackHostTime(st.st_mtim.tv_sec);
    }
  } else if (type == DT_DIR) {
    e.Attr |= AttrDirectory;
  }
  if (details && haveStat && !e.IsLink) {
    e.Attr = AttrOfAt(st, at, false);
    e.Size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
    e.Time = PackHostTime(st.st_mtim.tv_sec);
  }
  e.Details = details && haveStat;
}

}  // namespace

std::string ChildPath(const WalkDir& dir, std::string_view name) {
  std::string p = dir.Path;
  if (p.empty() || p.back() != '\\') p += '\\';
  p += name;
  return p.size() <= MaxPathLength ? p : std::string();
}

WalkDirState::~WalkDirState() {
  if (fd >= 0) close(fd);
}

std::string WalkDirState::MapPath() const {
  if (ProcFdWorks()) return "/proc/self/fd/" + std::to_string(fd);
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) return host;
  return {};
}

DirMap* Dos::Impl::HeldMap(WalkDirState& dir) {
  if (dir.map == nullptr) {
    int err = 0;
    dir.map = cache.GetHeld(dir.fd, err);
  }
  return dir.map.get();
}

void Dos::Impl::HeldAdded(WalkDirState& dir, std::string host, std::string dos, uint8_t type) {
  // A name the map cannot take makes it read again at its next use.
  if (dir.map != nullptr && (dos.empty() || dir.map->Add(std::move(host), dos, type).empty())) {
    dir.map.reset();
  }
}

void Dos::Impl::HeldRemoved(WalkDirState& dir, std::string_view host) {
  if (dir.map != nullptr) dir.map->Remove(host);
}

bool IsPseudoFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x1cd1:      // devpts
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
    case 0x42494e4d:  // binfmt_misc
    case 0x19800202:  // mqueue
    case 0xf97cff8c:  // selinuxfs
    case 0xde5e81e4:  // efivarfs
      return true;
    default:
      return false;
  }
}

DosError Dos::WalkOpen(std::string_view dosDir, WalkDir& dir) {
  return Err(Guarded([&] {
    dir = {};
    Resolved r;
    int e = impl_->Resolve(dosDir, r);
    if (e != DosOk) return e;
    if (!r.exists) return int(ErrPathNotFound);
    // The top itself is never a link: a walk treats a link as one entry.
    int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (r.isRoot ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      int err = errno;
      struct stat st;
      if (lstat(r.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return int(ErrAccessDenied);
      return DosErrorOf(err, ErrPathNotFound);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return int(ErrPathNotFound);
    }
    return int(Hold(fd, st, nullptr, r.drive, r.host, JoinDos(r.drive, r.parts), dir));
  }));
}

DosError Dos::WalkList(WalkDir& dir, bool details, std::vector<WalkEntry>& entries) {
  return Err(Guarded([&] {
    entries.clear();
    if (!dir.State) return int(ErrInvalidHandle);
    int err = 0;
    auto map = impl_->cache.GetHeld(dir.State->fd, err);
    if (map == nullptr) return err == EACCES ? int(ErrAccessDenied) : int(ErrPathNotFound);
    dir.State->map = map;  // checked just now: the walk's next calls here use it as it is
    size_t n = map->Size();
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      const DirEntry& d = map->At(i);
      if (d.removed || IsSideName(d.host)) continue;
      entries.emplace_back();
      Describe(*dir.State, d, details, entries.back());
      if (!d.dos.empty()) impl_->Tunnel(*map, d.dos, d.host);
    }
    return int(DosOk);
  }));
}

DosError Dos::WalkEnter(const WalkDir& parent, const WalkEntry& entry, WalkDir& child) {
  return Err(Guarded([&] {
    child = {};
    if (!parent.State) return int(ErrInvalidHandle);
    if (entry.IsLink) return int(ErrAccessDenied);
    std::string path = ChildPath(parent, entry.Name);
    if (path.empty() || entry.Name.empty()) return int(ErrPathNotFound);
    int fd = openat(parent.State->fd, entry.Host.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // Now a link or no directory at all: not the directory that was listed.
      if (errno == ELOOP || errno == ENOTDIR) return int(ErrAccessDenied);
      return DosErrorOf(errno, ErrPathNotFound);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || (entry.Ino != 0 && (uint64_t(st.st_dev) != entry.Dev ||
                                                   uint64_t(st.st_ino) != entry.Ino))) {
      close(fd);
      return int(ErrAccessDenied);
    }
    return int(Hold(fd, st, &parent, parent.State->drive, JoinHost(parent.State->host, entry.Host),
                    path, child));
  }));
}

DosError Dos::Impl::WalkFindIn(WalkDir& dir, bool byHost, std::string_view name, WalkEntry& entry) {
  Impl& m = *this;
  if (!dir.State) return ErrInvalidHandle;
  DirMap* map = m.HeldMap(*dir.State);
  if (map == nullptr) return ErrPathNotFound;
  int64_t k = byHost ? map->FindHost(name) : map->FindDos(DosUpper(std::string(name)));
  if (k < 0 || map->At(size_t(k)).removed) return ErrFileNotFound;
  const DirEntry& d = map->At(size_t(k));
  Describe(*dir.State, d, true, entry);
  if (!entry.Details) return ErrFileNotFound;
  if (!d.dos.empty()) m.Tunnel(*map, d.dos, d.host);
  return DosOk;
}

// The host name a copy of like takes in dir: like's own when no name of dir differs
// from it only in case, else the usual new name of its DOS name. Empty when neither is
// free. exact tells that like's own host name is present.
std::string Dos::Impl::WalkNameFor(WalkDirState& dir, DirMap& map, const WalkEntry& like,
                                   bool& exact) {
  int64_t k = map.FindHost(like.Host);
  exact = k >= 0 && !map.At(size_t(k)).removed;
  struct stat st;
  if (exact && fstatat(dir.fd, like.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
      errno == ENOENT) {
    map.Remove(like.Host);  // gone since the map was read
    exact = false;
  }
  if (exact || !map.HostNameTaken(like.Host)) return like.Host;
  return NewHostName(map, like.Name);
}

DosError Dos::WalkFind(WalkDir& dir, std::string_view dosName, WalkEntry& entry) {
  return Err(Guarded([&] { return int(impl_->WalkFindIn(dir, false, dosName, entry)); }));
}

DosError Dos::WalkFindLike(WalkDir& dir, const WalkEntry& like, WalkEntry& entry) {
  return Err(Guarded([&] { return int(impl_->WalkFindIn(dir, true, like.Host, entry)); }));
}

DosError Dos::WalkMkDir(WalkDir& parent, const WalkEntry& like, WalkDir& child) {
  return Err(Guarded([&] {
    child = {};
    if (!parent.State) return int(ErrInvalidHandle);
    std::string path = ChildPath(parent, like.Name);
    if (path.empty() || like.Name.empty()) return int(ErrPathNotFound);
    DirMap* map = impl_->HeldMap(*parent.State);
    if (map == nullptr) return int(ErrPathNotFound);
    bool exact = false;
    std::string name = impl_->WalkNameFor(*parent.State, *map, like, exact);
    if (name.empty() || exact) return int(ErrAccessDenied);
    if (mkdirat(parent.State->fd, name.c_str(), 0777) != 0) {
      return errno == EEXIST ? int(ErrAccessDenied) : DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->HeldAdded(*parent.State, name, like.Name, DT_DIR);
    int fd =
        openat(parent.State->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return DosErrorOf(errno, ErrPathNotFound);
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return int(ErrPathNotFound);
    }
    return int(Hold(fd, st, &parent, parent.State->drive, JoinHost(parent.State->host, name), path,
                    child));
  }));
}

DosError Dos::WalkRemove(WalkDir& dir, const WalkEntry& entry) {
  return Err(Guarded([&] {
    if (!dir.State) return int(ErrInvalidHandle);
    if (entry.IsDir()) return int(ErrAccessDenied);
    if (unlinkat(dir.State->fd, entry.Host.c_str(), 0) != 0) {
      return errno == EISDIR || errno == EPERM ? int(ErrAccessDenied) : DosErrorOf(errno);
    }
    impl_->HeldRemoved(*dir.State, entry.Host);
    return int(DosOk);
  }));
}

DosError Dos::WalkRmDir(WalkDir& dir, const WalkEntry& entry) {
  return Err(Guarded([&] {
    if (!dir.State) return int(ErrInvalidHandle);
    int fd = dir.State->fd;
    const char* name = entry.Host.c_str();
    int flags = entry.IsLink ? 0 : AT_REMOVEDIR;
    if (unlinkat(fd, name, flags) != 0) {
      int err = errno;
      // Temporaries left by a crash are not shown, so they must not keep it either.
      if (!entry.IsLink && (err == ENOTEMPTY || err == EEXIST)) {
        int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        bool cleaned = sub >= 0 && RemoveStaleSides(sub) > 0;
        if (sub >= 0) close(sub);
        if (cleaned && unlinkat(fd, name, flags) == 0) err = 0;
      }
      if (err != 0) return DosErrorOf(err, ErrPathNotFound);
    }
    impl_->HeldRemoved(*dir.State, entry.Host);
    return int(DosOk);
  }));
}

DosError Dos::WalkOpenFile(WalkDir& dir, const WalkEntry& entry, int& handle) {
  return Err(Guarded([&] {
    handle = -1;
    if (!dir.State) return int(ErrInvalidHandle);
    int fd = openat(dir.State->fd, entry.Host.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? int(ErrAccessDenied) : DosErrorOf(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (entry.Ino != 0 &&
         (uint64_t(st.st_dev) != entry.Dev || uint64_t(st.st_ino) != entry.Ino))) {
      close(fd);
      return int(ErrAccessDenied);
    }
    // O_NONBLOCK stays: it means nothing for a regular file.
    return impl_->AddHandle(fd, -1, handle);
  }));
}

DosError Dos::WalkCreateSide(WalkDir& dir, const WalkEntry& like, SideOptions options,
                             int& handle) {
  return Err(Guarded([&] {
    handle = -1;
    if (!dir.State) return int(ErrInvalidHandle);
    if (like.Name.empty() || ChildPath(dir, like.Name).empty()) return int(ErrPathNotFound);
    DirMap* map = impl_->HeldMap(*dir.State);
    if (map == nullptr) return int(ErrPathNotFound);
    bool exact = false;
    std::string name = impl_->WalkNameFor(*dir.State, *map, like, exact);
    if (name.empty()) return int(ErrAccessDenied);
    if (exact && !options.Replace) return int(ErrFileExists);
    std::string dos = like.Name;
    if (exact) dos = map->At(size_t(map->FindHost(name))).dos;
    return impl_->OpenSide(dir.State, std::string(), name, dos, options, handle);
  }));
}

DosError Dos::WalkCopyLink(WalkDir& from, const WalkEntry& entry, WalkDir& to) {
  return Err(Guarded([&] {
    if (!from.State || !to.State) return int(ErrInvalidHandle);
    if (entry.Name.empty() || ChildPath(to, entry.Name).empty()) return int(ErrPathNotFound);
    std::vector<char> buf(4097);
    ssize_t n = readlinkat(from.State->fd, entry.Host.c_str(), buf.data(), buf.size());
    if (n < 0) return errno == EINVAL ? int(ErrAccessDenied) : DosErrorOf(errno);
    if (size_t(n) >= buf.size()) return int(ErrAccessDenied);
    std::string text(buf.data(), size_t(n));
    DirMap* map = impl_->HeldMap(*to.State);
    if (map == nullptr) return int(ErrPathNotFound);
    bool exact = false;
    std::string name = impl_->WalkNameFor(*to.State, *map, entry, exact);
    if (name.empty() || exact) return int(ErrAccessDenied);
    if (symlinkat(text.c_str(), to.State->fd, name.c_str()) != 0) {
      return errno == EEXIST ? int(ErrAccessDenied) : DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->HeldAdded(*to.State, name, entry.Name, DT_LNK);
    return int(DosOk);
  }));
}

DosError Dos::WalkSetReadOnly(WalkDir& dir, const WalkEntry& entry, bool readOnly) {
  return Err(Guarded([&] {
    if (!dir.State) return int(ErrInvalidHandle);
    // Held without being opened (a file without read permission is one too); its mode is
    // changed through the held descriptor's name in /proc where there is one.
    int fd = openat(dir.State->fd, entry.Host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return DosErrorOf(errno);
    struct stat st;
    int e = DosOk;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (entry.Ino != 0 &&
         (uint64_t(st.st_dev) != entry.Dev || uint64_t(st.st_ino) != entry.Ino))) {
      e = ErrAccessDenied;
    } else {
      mode_t mode = st.st_mode & 07777;
      mode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
      if (mode != (st.st_mode & 07777)) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (!ProcFdWorks() || chmod(self.c_str(), mode) != 0) {
          int plain = openat(dir.State->fd, entry.Host.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
          struct stat again;
          if (plain < 0 || fstat(plain, &again) != 0 || again.st_ino != st.st_ino ||
              again.st_dev != st.st_dev || fchmod(plain, mode) != 0) {
            e = plain < 0 ? DosErrorOf(errno) : int(ErrAccessDenied);
          }
          if (plain >= 0) close(plain);
        }
      }
    }
    close(fd);
    return e;
  }));
}

DosError Dos::WalkRename(WalkDir& from, const WalkEntry& entry, WalkDir& to) {
  return Err(Guarded([&] {
    if (!from.State || !to.State) return int(ErrInvalidHandle);
    if (from.State->drive != to.State->drive) return int(ErrNotSameDevice);
    if (entry.Name.empty() || ChildPath(to, entry.Name).empty()) return int(ErrPathNotFound);
    DirMap* map = impl_->HeldMap(*to.State);
    if (map == nullptr) return int(ErrPathNotFound);
    bool exact = false;
    std::string name = impl_->WalkNameFor(*to.State, *map, entry, exact);
    if (name.empty() || exact) return int(ErrAccessDenied);
    if (renameat2(from.State->fd, entry.Host.c_str(), to.State->fd, name.c_str(),
                  RENAME_NOREPLACE) != 0) {
      int e = errno;
      if (e == EXDEV) return int(ErrNotSameDevice);
      // EINVAL: a directory into itself; EEXIST: the name was taken meanwhile.
      return e == ENOENT ? int(ErrFileNotFound) : int(ErrAccessDenied);
    }
    uint8_t type = entry.IsLink ? DT_LNK : entry.IsDir() ? DT_DIR : DT_REG;
    impl_->HeldRemoved(*from.State, entry.Host);
    impl_->HeldAdded(*to.State, name, entry.Name, type);
    return int(DosOk);
  }));
}

DosError Dos::WalkRenameOver(WalkDir& from, const WalkEntry& entry, WalkDir& to,
                             const WalkEntry& old) {
  return Err(Guarded([&] {
    if (!from.State || !to.State) return int(ErrInvalidHandle);
    if (from.State->drive != to.State->drive) return int(ErrNotSameDevice);
    if (entry.IsDir() || old.IsDir()) return int(ErrAccessDenied);
    if (entry.Ino != 0 && entry.Dev == old.Dev && entry.Ino == old.Ino) return int(ErrAccessDenied);
    // What stands there is still the file that was found (and asked about).
    struct stat st;
    if (fstatat(to.State->fd, old.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return DosErrorOf(errno);
    }
    if (S_ISDIR(st.st_mode) ||
        (old.Ino != 0 && (uint64_t(st.st_dev) != old.Dev || uint64_t(st.st_ino) != old.Ino))) {
      return int(ErrAccessDenied);
    }
    if (renameat(from.State->fd, entry.Host.c_str(), to.State->fd, old.Host.c_str()) != 0) {
      int e = errno;
      if (e == EXDEV) return int(ErrNotSameDevice);
      return e == ENOENT ? int(ErrFileNotFound) : int(ErrAccessDenied);
    }
    // The old name now holds the moved file: taken out and put back, it keeps its DOS name.
    impl_->HeldRemoved(*from.State, entry.Host);
    impl_->HeldRemoved(*to.State, old.Host);
    impl_->HeldAdded(*to.State, old.Host, old.Name, entry.IsLink ? DT_LNK : DT_REG);
    return int(DosOk);
  }));
}

}  // namespace pellmar::platform
