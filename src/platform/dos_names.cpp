// The name operations of the DOS layer: delete, make and remove directory, copy a link,
// rename within a drive, and the link count and same-file tests.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {

// Shared by Delete and Remove, which differ only in refuseReadOnly. The path is resolved as a
// source, so the root and a missing name both come back as ErrFileNotFound.
int Dos::Impl::Unlink(std::string_view path, bool refuseReadOnly) {
  Resolved r;
  int e = Resolve(path, r);
  if (e != DosOk) return e;
  if (r.isRoot || !r.exists) return ErrFileNotFound;
  if (refuseReadOnly) {
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (S_ISDIR(st.st_mode)) return ErrAccessDenied;
    // A link is let through whatever its mode, since its own bits do not tell whether it may be
    // written. For other entries only the owner's write bit counts: 0444 is refused, 0644 goes on.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return ErrAccessDenied;
  }
  if (unlink(r.host.c_str()) != 0) {
    // Linux answers EISDIR for a directory and POSIX names EPERM. When refuseReadOnly is false,
    // this is the only place a directory is turned away.
    return errno == EISDIR || errno == EPERM ? int(ErrAccessDenied) : DosErrorOf(errno);
  }
  // Told only after unlink succeeded; otherwise the map would lose a name that is still on the
  // disk.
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
    // The casts to int matter: the lambda's return type is deduced, so each return must have the
    // same type.
    if (r.isRoot || r.exists) return int(ErrAccessDenied);
    if (HasWildcards(r.Last())) return int(ErrPathNotFound);
    std::string name = impl_->NewHostName(*r.map, r.Last());
    if (name.empty()) return int(ErrAccessDenied);
    if (mkdir(JoinHost(r.hostDir, name).c_str(), 0777) != 0) {
      // EEXIST means the name turned up after the map was read, so it gets the same answer as
      // r.exists above.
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
      // stat follows the link: a dangling link or one to a file is no directory to DOS. The link
      // itself then goes by unlink, because rmdir refuses links.
      if (stat(r.host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
        return int(ErrPathNotFound);
      if (unlink(r.host.c_str()) != 0) return DosErrorOf(errno);
    } else {
      if (!S_ISDIR(st.st_mode)) return int(ErrPathNotFound);
      // Cutting the drive off "C:\WORK\A" leaves "\WORK\A", the form in which curDir keeps each
      // drive's directory.
      if (JoinDos(r.drive, r.parts).substr(2) == impl_->curDir[r.drive - 'A']) {
        return int(ErrCurrentDirectory);
      }
      if (rmdir(r.host.c_str()) != 0) {
        // Saved at once, because the open, the clean-up and the close below may overwrite errno.
        int err = errno;
        // Temporaries left by a crash are not shown, so they must not keep it either.
        if (err == ENOTEMPTY || err == EEXIST) {
          int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          bool cleaned = fd >= 0 && RemoveStaleSides(fd) > 0;
          if (fd >= 0) close(fd);
          // Tried again only if a temporary was really removed. If this fails too, the error of
          // the first rmdir is the one reported.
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
    // With sameDrive false the new link may be on another drive. Its text is copied as it stands,
    // so a relative target is then read from the new link's directory.
    if (int e = impl_->ResolveSourceAndTarget(from, to, false, a, b); e != DosOk) return e;
    if (b.exists) return int(ErrAccessDenied);
    struct stat st;
    if (lstat(a.host.c_str(), &st) != 0) return DosErrorOf(errno);
    if (!S_ISLNK(st.st_mode)) return int(ErrAccessDenied);
    // st_size is normally the length of the link's text, but some file systems report 0, hence the
    // 255. readlink cuts long text without an error, so a full buffer counts as cut: size 10 gives
    // 12 bytes, and an answer of 12 is refused.
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(a.host.c_str(), buf.data(), buf.size());
    if (n < 0 || size_t(n) >= buf.size()) return int(ErrAccessDenied);
    std::string name = impl_->NewHostName(*b.map, b.Last());
    if (name.empty()) return int(ErrAccessDenied);
    // readlink writes no terminating zero, so the length has to come from n.
    std::string text(buf.data(), size_t(n));
    if (symlink(text.c_str(), JoinHost(b.hostDir, name).c_str()) != 0) {
      return errno == EEXIST ? int(ErrAccessDenied) : DosErrorOf(errno, ErrPathNotFound);
    }
    impl_->NoteMade(b, name, DT_LNK);
    return int(DosOk);
  });
}

// Returns true once the file is renamed. err has a meaning only on false: after a successful
// fallback it still holds the error of the first try.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return false;
  // The file system does not know the flag: check, then rename.
  struct stat st;
  // lstat, so that a dangling link at the new name also counts as taken.
  if (lstat(to.c_str(), &st) == 0) {
    err = EEXIST;
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

DosError Dos::RenameOver(std::string_view from, std::string_view to) {
  return Guarded([&] {
    Resolved a, b;
    if (int e = impl_->ResolveSourceAndTarget(from, to, true, a, b); e != DosOk) return e;
    // The target must exist here, the opposite of Rename, which refuses an existing one.
    if (!b.exists) return int(ErrFileNotFound);
    struct stat sa, sb;
    if (lstat(a.host.c_str(), &sa) != 0 || lstat(b.host.c_str(), &sb) != 0) {
      return DosErrorOf(errno);
    }
    if (S_ISDIR(sa.st_mode) || S_ISDIR(sb.st_mode)) return int(ErrAccessDenied);
    // Two names of one file: rename(2) would do nothing and say it was done.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return int(ErrAccessDenied);
    // The new file takes over the target's host name, its letter case included. A single DOS drive
    // can span several host file systems, so EXDEV is possible even after the same-drive test.
    if (rename(a.host.c_str(), b.host.c_str()) != 0) {
      return errno == EXDEV ? int(ErrNotSameDevice) : DosErrorOf(errno);
    }
    uint8_t type = S_ISLNK(sa.st_mode) ? DT_LNK : DT_REG;
    // The target's name now holds another file: taken out and put back, it keeps its DOS
    // name.
    impl_->cache.NoteRemoved(a.hostDir, a.hostName);
    impl_->cache.NoteRemoved(b.hostDir, b.hostName);
    impl_->NoteMade(b, b.hostName, type);
    return int(DosOk);
  });
}

DosError Dos::Rename(std::string_view from, std::string_view to) {
  return Guarded([&] {
    Resolved a, b;
    int e = impl_->ResolveSourceAndTarget(from, to, true, a, b);
    if (e != DosOk) return e;
    if (b.exists) return int(ErrAccessDenied);
    std::string name = impl_->NewHostName(*b.map, b.Last());
    if (name.empty()) return int(ErrAccessDenied);
    std::string target = JoinHost(b.hostDir, name);
    struct stat st;
    // Read before the move, since a.host is gone afterwards and the type and the directory test
    // below still need it.
    if (lstat(a.host.c_str(), &st) != 0) return DosErrorOf(errno);
    // A directory never moves into itself, by whatever route its target is reached.
    if (S_ISDIR(st.st_mode) && HostDirWithin(b.hostDir, st.st_dev, st.st_ino)) {
      return int(ErrAccessDenied);
    }
    int err = 0;
    if (!RenameNoReplace(a.host, target, err)) {
      // EXDEV alone leads to MoveAcross, which gets the host name already chosen. After its
      // success the cache and the current directory are updated just as after a plain rename.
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
      // The backslash in the comparison keeps "\WORK2" from passing for something inside "\WORK".
      // With "\WORK" moved to "\JOB\W", a current directory "\WORK\A" becomes "\JOB\W\A". One
      // drive is enough to look at, because both paths were required to share it.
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
    // stat follows links, so the count is that of the target. A dangling link gives 0, as do a
    // missing name and an exception.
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
    // lstat steps in for a dangling link, which can then still be found equal to itself.
    if (stat(ra.host.c_str(), &sa) != 0 && lstat(ra.host.c_str(), &sa) != 0) return false;
    if (stat(rb.host.c_str(), &sb) != 0 && lstat(rb.host.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both values must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  } catch (...) {
    return false;
  }
}

}  // namespace pellmar::platform
