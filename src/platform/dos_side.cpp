// Writing to the side: a file written as a whole goes to a temporary in its target's
// directory and takes its name only once complete.
//
// The temporary is made with O_CREAT|O_EXCL|O_NOFOLLOW under a fresh name, mode 0600
// while it is incomplete, in a directory held open from the start, so the rename at the
// end happens in the directory the target was found in. The commit writes the DOS
// attributes while the file is still writable by its owner, then gives it its final
// permissions: those of the file it replaces (owner and group too, where allowed), or
// 0666 less the umask for a new one; read-only clears every write bit.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/dos_xattr.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {
namespace {

mode_t CurrentUmask() {
  mode_t u = umask(022);
  umask(u);
  return u;
}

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

int Dos::Impl::OpenSide(int dirFd, std::string cacheDir, std::string target, std::string dos,
                        SideOptions options, int& handle) {
  handle = -1;
  struct stat st;
  if (fstatat(dirFd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!options.Replace) {
      close(dirFd);
      return ErrFileExists;
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
      close(dirFd);
      return ErrAccessDenied;
    }
  }
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = NewSideName();
    fd = openat(dirFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                0600);
    if (fd < 0 && errno != EEXIST) {
      int err = errno;
      close(dirFd);
      return DosErrorOf(err, ErrPathNotFound);
    }
  }
  if (fd < 0) {
    close(dirFd);
    return ErrAccessDenied;
  }
  auto side = std::make_shared<SideFile>();
  side->dirFd = dirFd;
  side->cacheDir = std::move(cacheDir);
  side->temp = std::move(temp);
  side->target = std::move(target);
  side->dos = std::move(dos);
  side->replace = options.Replace;
  side->sync = options.Sync;
  side->slot = RememberTemporary(dirFd, side->temp);
  int e = AddHandle(fd, -1, handle);
  if (e != DosOk) {
    unlinkat(dirFd, side->temp.c_str(), 0);
    ForgetTemporary(side->slot);
    close(dirFd);
    return e;
  }
  files[size_t(handle - kFirstHandle)].side = std::move(side);
  return DosOk;
}

int Dos::Impl::FinishSide(int handle, uint8_t attr, bool commit) {
  OpenFile* f = File(handle);
  if (f == nullptr || f->side == nullptr) return ErrInvalidHandle;
  std::shared_ptr<SideFile> side = std::move(f->side);
  int fd = f->fd;
  bool timePending = f->timePending && f->writtenSince;
  struct timespec mtime = f->mtime;
  *f = OpenFile{};
  const char* temp = side->temp.c_str();
  int err = 0;
  bool renamed = false;
  if (commit) {
    if (timePending) {
      struct timespec ts[2] = {{0, UTIME_OMIT}, mtime};
      futimens(fd, ts);
    }
    // Permissions: those of the file replaced, else the usual ones of a new file.
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat old;
    bool replacing = fstatat(side->dirFd, side->target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) {
      if (!side->replace) {
        err = EEXIST;
      } else if (!S_ISREG(old.st_mode)) {
        err = EACCES;
      } else {
        mode = old.st_mode & 07777;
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
    uint32_t deflt =
        (!side->target.empty() && side->target[0] == '.' ? AttrHidden : 0) | AttrArchive;
    if (err == 0 && want != deflt) {
      std::string text = FormatDosAttrib(want | (attr & AttrReadOnly));
      if (fsetxattr(fd, kDosAttribName, text.data(), text.size(), 0) != 0 &&
          ((want ^ deflt) & (AttrHidden | AttrSystem))) {
        err = errno;
      }
    }
    if (err == 0 && fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && side->sync && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    fd = -1;
    if (err == 0) {
      if (side->replace) {
        if (renameat(side->dirFd, temp, side->dirFd, side->target.c_str()) != 0) err = errno;
      } else if (!RenameAtNoReplace(side->dirFd, temp, side->dirFd, side->target.c_str(), err)) {
        // err set
      }
      renamed = err == 0;
    }
    if (renamed && side->sync) fsync(side->dirFd);
  }
  if (fd >= 0) close(fd);
  if (!renamed) unlinkat(side->dirFd, temp, 0);
  ForgetTemporary(side->slot);
  close(side->dirFd);
  if (renamed) {
    // A replaced entry is the same name with a new file: removed and added again keeps
    // its DOS name and spares the next look-up a new read of the directory.
    if (side->dos.empty()) {
      cache.Invalidate(side->cacheDir);
    } else {
      cache.NoteRemoved(side->cacheDir, side->target);
      cache.NoteAdded(side->cacheDir, side->target, side->dos, DT_REG);
    }
  }
  if (!commit) return DosOk;
  if (err == EEXIST) return ErrFileExists;
  return err == 0 ? int(DosOk) : DosErrorOf(err, ErrPathNotFound);
}

DosError Dos::CreateSide(std::string_view path, SideOptions options, int& handle) {
  return DosError(Guarded([&] {
    handle = -1;
    Resolved r;
    int e = impl_->Resolve(path, r);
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
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return DosErrorOf(errno, ErrPathNotFound);
    // A link's target keeps the DOS name it already has in its own directory.
    std::string dos = dir == r.hostDir ? r.Last() : std::string();
    return impl_->OpenSide(dirFd, dir, name, dos, options, handle);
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
