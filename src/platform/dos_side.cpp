// Writing to the side: a file written as a whole goes to a temporary in its target's
// directory and takes its name only once complete.
//
// The target's directory is held open from the start, so the file ends up in the
// directory the target was found in. A new file is made unnamed (O_TMPFILE) and linked
// in at the commit; a replacement, and a new file where that cannot be done, is a named
// temporary made with O_CREAT|O_EXCL|O_NOFOLLOW (mode 0600 while incomplete) and renamed
// into place. The commit writes the DOS attributes while the file is still writable by
// its owner, then gives it its final permissions: the read, write and execute bits of the
// file it replaces (owner and group too, where allowed; set-id bits never carry over to
// new contents), or 0666 less the umask for a new one; read-only clears every write bit.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>

#include "platform/dir_walk.hpp"
#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/dos_xattr.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    mode_t u = umask(022);
    umask(u);
    return u;
  }();
  return mask;
}

namespace {

// renameat2 with RENAME_NOREPLACE, checked by hand where the file system lacks the flag.
bool RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to, int& err) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return false;
  struct stat st;
  if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    err = EEXIST;
    return false;
  }
  if (renameat(fromDir, from, toDir, to) == 0) return true;
  err = errno;
  return false;
}

std::string DirName(const std::string& path) {
  size_t cut = path.rfind('/');
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

}  // namespace

int OpenSideFd(SideFile& side, int& fd) {
  fd = -1;
  const int dirFd = side.dirFd;
  struct stat st;
  if (side.replace && fstatat(dirFd, side.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
    return ErrAccessDenied;
  }
  // A replacement stays private until it takes over the old file's permissions; a new
  // file gets the usual ones at once.
  mode_t mode = side.replace ? 0600 : 0666;
  // A new file is best made without a name at all: it gets one only by the link at the
  // commit, and nothing of it can be left behind, not even by SIGKILL. Where the file
  // system or /proc cannot do that, a named temporary serves.
  static const bool procFd = access("/proc/self/fd", X_OK) == 0;
  if (!side.replace && procFd) {
    fd = openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, mode);
  }
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    side.temp = NewSideName();
    fd = openat(dirFd, side.temp.c_str(),
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) {
      side.temp.clear();
      return DosErrorOf(errno, ErrPathNotFound);
    }
  }
  if (fd < 0) {
    side.temp.clear();
    return ErrAccessDenied;
  }
  if (!side.temp.empty()) side.slot = RememberTemporary(dirFd, side.temp);
  return DosOk;
}

int Dos::Impl::OpenSide(std::shared_ptr<WalkDirState> dir, std::string cacheDir, std::string target,
                        std::string dos, SideOptions options, int& handle) {
  handle = -1;
  auto side = std::make_shared<SideFile>();
  side->dirFd = dir->fd;
  side->dir = std::move(dir);
  side->cacheDir = std::move(cacheDir);
  side->target = std::move(target);
  side->dos = std::move(dos);
  side->replace = options.Replace;
  side->sync = options.Sync;
  int fd = -1;
  if (int e = OpenSideFd(*side, fd); e != DosOk) return e;
  int e = AddHandle(fd, -1, handle);
  if (e != DosOk) {
    bool named = false, replacing = false;
    (void)SettleSide(*side, fd, 0, nullptr, false, named, replacing);
    return e;
  }
  files[size_t(handle - kFirstHandle)].side = std::move(side);
  return DosOk;
}

namespace {

// Links the unnamed file fd as name in dirFd: straight from the descriptor (for its
// opener since Linux 6.10, before that only with CAP_DAC_READ_SEARCH), else through its
// name in /proc, which any kernel takes. The errno of a failure, or 0.
int LinkUnnamed(int fd, int dirFd, const char* name) {
  static std::atomic<bool> direct{true};  // until the kernel refuses it
  if (direct.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
  }
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), dirFd, name, AT_SYMLINK_FOLLOW) != 0) return errno;
  direct.store(false, std::memory_order_relaxed);  // refused, and the other way worked
  return 0;
}

}  // namespace

int SettleSide(SideFile& side, int fd, uint8_t attr, const struct timespec* mtime, bool commit,
               bool& named, bool& replacing) {
  const char* temp = side.temp.c_str();
  int err = 0;
  named = replacing = false;
  if (commit) {
    if (mtime != nullptr) {
      struct timespec ts[2] = {{0, UTIME_OMIT}, *mtime};
      futimens(fd, ts);
    }
    // Permissions: those of the file replaced, else the usual ones of a new file (which
    // it was made with).
    bool setMode = side.replace || (attr & AttrReadOnly);
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat old;
    replacing =
        side.replace && fstatat(side.dirFd, side.target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) {
      if (!S_ISREG(old.st_mode)) {
        err = EACCES;
      } else {
        mode = old.st_mode & 0777;
        struct stat self;
        if (fstat(fd, &self) == 0 && (self.st_uid != old.st_uid || self.st_gid != old.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0) {
          // Not ours to give (an ordinary user): the new file stays ours.
        }
      }
    }
    mode = (attr & AttrReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    // Hidden, system and a cleared archive bit need the extended attribute; written
    // while the file is still the owner's to write.
    uint32_t want = attr & (AttrHidden | AttrSystem | AttrArchive);
    uint32_t deflt = (!side.target.empty() && side.target[0] == '.' ? AttrHidden : 0) | AttrArchive;
    if (err == 0 && want != deflt) {
      std::string text = FormatDosAttrib(want | (attr & AttrReadOnly));
      if (fsetxattr(fd, kDosAttribName, text.data(), text.size(), 0) != 0 &&
          ((want ^ deflt) & (AttrHidden | AttrSystem))) {
        err = errno;
      }
    }
    if (err == 0 && setMode && fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && side.sync && fsync(fd) != 0) err = errno;
    if (err == 0 && side.temp.empty()) {
      // The unnamed file takes its name; a name taken meanwhile is EEXIST.
      err = LinkUnnamed(fd, side.dirFd, side.target.c_str());
      named = err == 0;
    }
    if (close(fd) != 0 && err == 0 && errno != EINTR) {
      // The last of the data may not have reached the disk: the new name goes again.
      err = errno;
      if (named) unlinkat(side.dirFd, side.target.c_str(), 0);
      named = false;
    }
    fd = -1;
    if (err == 0 && !side.temp.empty()) {
      if (side.replace) {
        if (renameat(side.dirFd, temp, side.dirFd, side.target.c_str()) != 0) err = errno;
      } else if (!RenameAtNoReplace(side.dirFd, temp, side.dirFd, side.target.c_str(), err)) {
        // err set
      }
      named = err == 0;
    }
    if (named && side.sync) fsync(side.dirFd);
  }
  if (fd >= 0) close(fd);
  if (!named && !side.temp.empty()) unlinkat(side.dirFd, temp, 0);
  ForgetTemporary(side.slot);
  side.slot = -1;
  return err;
}

int SideError(int err) {
  if (err == EEXIST) return ErrFileExists;
  return err == 0 ? int(DosOk) : DosErrorOf(err, ErrPathNotFound);
}

int Dos::Impl::FinishSide(int handle, uint8_t attr, bool commit) {
  OpenFile* f = File(handle);
  if (f == nullptr || f->side == nullptr) return ErrInvalidHandle;
  std::shared_ptr<SideFile> side = std::move(f->side);
  int fd = f->fd;
  bool timePending = f->timePending && f->writtenSince;
  struct timespec mtime = f->mtime;
  *f = OpenFile{};
  bool named = false, replacing = false;
  int err = SettleSide(*side, fd, attr, timePending ? &mtime : nullptr, commit, named, replacing);
  if (named) {
    // A replaced entry is the same name with a new file: removed and added again keeps
    // its DOS name and spares the next look-up a new read of the directory.
    if (side->cacheDir.empty()) {
      // Written by a walk: into the map the walk holds.
      if (replacing) HeldRemoved(*side->dir, side->target);
      HeldAdded(*side->dir, side->target, side->dos, DT_REG);
    } else if (side->dos.empty()) {
      cache.Invalidate(side->cacheDir);
    } else {
      if (replacing) cache.NoteRemoved(side->cacheDir, side->target);
      cache.NoteAdded(side->cacheDir, side->target, side->dos, DT_REG);
    }
  }
  if (!commit) return DosOk;
  return SideError(err);
}

DosError Dos::CreateSide(std::string_view path, SideOptions options, int& handle) {
  return DosError(Guarded([&] {
    handle = -1;
    Resolved r;
    int e = impl_->ResolveTarget(path, r);
    if (e != DosOk) return e;
    if (r.isRoot) return int(ErrAccessDenied);
    if (HasWildcards(r.Last())) return int(ErrPathNotFound);
    std::string dir = r.hostDir, name;
    if (r.exists) {
      if (!options.Replace) return int(ErrFileExists);
      name = r.hostName;
      struct stat st;
      if (lstat(r.host.c_str(), &st) != 0) return DosErrorOf(errno);
      if (S_ISLNK(st.st_mode)) {
        // Written where the link points; a dangling link or one to anything but a
        // regular file is refused, as an ordinary create refuses it.
        char real[PATH_MAX];
        if (realpath(r.host.c_str(), real) == nullptr || stat(real, &st) != 0 ||
            !S_ISREG(st.st_mode)) {
          return int(ErrAccessDenied);
        }
        std::string target = real;
        dir = DirName(target);
        name = target.substr(target.rfind('/') + 1);
      }
      if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return int(ErrAccessDenied);
    } else {
      if (PrinterPort(r.Last()) != 0) return int(ErrAccessDenied);
      name = impl_->NewHostName(*r.map, r.Last());
      if (name.empty()) return int(ErrAccessDenied);
    }
    auto held = std::make_shared<WalkDirState>();
    held->fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held->fd < 0) return DosErrorOf(errno, ErrPathNotFound);
    // A link's target keeps the DOS name it already has in its own directory.
    std::string dos = dir == r.hostDir ? r.Last() : std::string();
    return impl_->OpenSide(std::move(held), dir, name, dos, options, handle);
  }));
}

DosError Dos::CommitSide(int handle, uint8_t attr) {
  return DosError(Guarded([&] { return impl_->FinishSide(handle, attr, true); }));
}

DosError Dos::AbandonSide(int handle) {
  return DosError(Guarded([&] { return impl_->FinishSide(handle, 0, false); }));
}

DosError Dos::RenameWithProgress(std::string_view from, std::string_view to,
                                 const MoveProgress& progress) {
  impl_->moveProgress = progress ? &progress : nullptr;
  int e = Rename(from, to);
  impl_->moveProgress = nullptr;
  return DosError(e);
}

}  // namespace pellmar::platform
