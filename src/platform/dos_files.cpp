// Open files of the DOS layer: open, create, read, write, seek and close on small
// integer handles, file time stamps, the printer ports, and the safe move of a file
// between two host file systems inside one drive.
//
// Only regular files are opened: a FIFO, socket or device is refused before any open,
// and every open is made non-blocking and checked with fstat, so nothing can block on a
// special file that appeared in between.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"
#include "platform/dos_xattr.hpp"
#include "platform/names.hpp"
#include "platform/side_file.hpp"

namespace pellmar::platform {
namespace {

// Opens an existing regular file without ever blocking; -1 with errno on failure
// (EACCES for anything that is not a regular file).
int OpenRegular(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool OnPath(const char* program) {
  const char* path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    std::string dir = p.substr(i, j - i);
    i = j + 1;
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

int WriteAll(int fd, const char* data, size_t count, size_t& done, bool socket) {
  done = 0;
  while (done < count) {
    ssize_t n = socket ? send(fd, data + done, count - done, MSG_NOSIGNAL)
                       : write(fd, data + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

int CopyBytes(int in, int out, char* buffer, size_t size,
              const std::function<bool(int64_t copied)>& onBlock) {
  int64_t copied = 0;
  for (;;) {
    ssize_t n = read(in, buffer, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    size_t done;
    if (int err = WriteAll(out, buffer, size_t(n), done, false)) return err;
    copied += n;
    if (onBlock && !onBlock(copied)) return -1;
  }
}

time_t HostTimeOf(uint32_t packed) {
  DosDateTime t = UnpackTime(packed);
  struct tm tm {};
  tm.tm_year = t.Year - 1900;
  tm.tm_mon = t.Month - 1;
  tm.tm_mday = t.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

int PrinterPort(std::string_view dosName) {
  std::string_view name = dosName.substr(0, dosName.find('.'));
  if (name == "PRN") return 1;
  if (name.size() == 4 && name.substr(0, 3) == "LPT" && name[3] >= '1' && name[3] <= '3') {
    return name[3] - '0';
  }
  return 0;
}

int Dos::Impl::AddHandle(int fd, int pid, int& handle) {
  size_t i = 0;
  while (i < files.size() && files[i].fd >= 0) ++i;
  if (i >= size_t(kMaxHandles)) {
    close(fd);
    return ErrTooManyOpenFiles;
  }
  if (i == files.size()) files.emplace_back();
  files[i] = OpenFile{};
  files[i].fd = fd;
  files[i].pid = pid;
  handle = int(i) + kFirstHandle;
  return DosOk;
}

OpenFile* Dos::Impl::File(int handle) {
  size_t i = size_t(handle - kFirstHandle);
  if (handle < kFirstHandle || i >= files.size() || files[i].fd < 0) return nullptr;
  return &files[i];
}

int Dos::Impl::OpenPrinter(int port, int& handle) {
  std::string target;
  if (const char* v = getenv(("PELLMAR_LPT" + std::to_string(port)).c_str())) target = v;
  if (target.empty() && port == 1 && OnPath("lp")) target = "|lp";
  if (target.empty()) return ErrAccessDenied;  // no printer on this port
  if (target[0] != '|') {
    int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return DosErrorOf(errno, ErrPathNotFound);
    return AddHandle(fd, -1, handle);
  }
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return DosErrorOf(errno);
  pid_t pid = fork();
  if (pid < 0) {
    close(sv[0]);
    close(sv[1]);
    return ErrInsufficientMemory;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(sv[1], 0);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", target.c_str() + 1, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(sv[1]);
  shutdown(sv[0], SHUT_RD);
  return AddHandle(sv[0], pid, handle);
}

// ---------------------------------------------------------------------------------------
// Open and create

DosError Dos::Open(std::string_view path, uint8_t mode, int& handle) {
  return Guarded([&] {
    handle = -1;
    int access = mode & 3;
    if (access == 3) return int(ErrAccessDenied);
    Resolved r;
    int e = access == OpenRead ? impl_->Resolve(path, r) : impl_->ResolveTarget(path, r);
    if (e != DosOk) return e;
    if (!r.isRoot && !r.exists) {
      if (int port = PrinterPort(r.Last())) {
        return access == OpenRead ? int(ErrAccessDenied) : impl_->OpenPrinter(port, handle);
      }
      return int(ErrFileNotFound);
    }
    if (r.isRoot) return int(ErrAccessDenied);
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return DosErrorOf(errno);  // a dangling link
    if (!S_ISREG(st.st_mode)) return int(ErrAccessDenied);
    if (access != OpenRead && (st.st_mode & S_IWUSR) == 0) return int(ErrAccessDenied);
    int flags = access == OpenRead ? O_RDONLY : access == OpenWrite ? O_WRONLY : O_RDWR;
    int fd = OpenRegular(r.host, flags);
    if (fd < 0) return DosErrorOf(errno);
    if ((mode & 0x70) == ShareDenyAll) {
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return int(ErrAccessDenied);
      }
      // The lock counts only on the file the name still holds: a holder that removed its
      // lock file just before letting go leaves this lock on a file no one else will see.
      struct stat held, named;
      if (fstat(fd, &held) != 0 || stat(r.host.c_str(), &named) != 0 ||
          held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        close(fd);
        return int(ErrFileNotFound);
      }
    }
    return impl_->AddHandle(fd, -1, handle);
  });
}

int Dos::Impl::CreateFile(Dos& dos, std::string_view path, uint8_t attr, bool exclusive,
                          int& handle) {
  Impl& m = *this;
  handle = -1;
  Resolved r;
  int e = m.ResolveTarget(path, r);
  if (e != DosOk) return e;
  if (r.isRoot) return ErrAccessDenied;
  if (HasWildcards(r.Last())) return ErrPathNotFound;
  if (!r.exists) {
    if (int port = PrinterPort(r.Last())) return m.OpenPrinter(port, handle);
  }
  if (r.exists) {
    if (exclusive) return ErrFileExists;
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return ErrAccessDenied;  // never through a dangling link
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return ErrAccessDenied;
    int fd = OpenRegular(r.host, O_RDWR | O_TRUNC);
    if (fd < 0) return DosErrorOf(errno);
    uint8_t now = 0;
    const uint8_t kept = AttrReadOnly | AttrHidden | AttrSystem;
    if (dos.GetAttr(path, now) == DosOk && (now & kept) != (attr & kept)) {
      int se = dos.SetAttr(path, uint8_t((attr & kept) | AttrArchive));
      if (se != DosOk) {
        close(fd);
        return se;
      }
    }
    return m.AddHandle(fd, -1, handle);
  }
  std::string name = m.NewHostName(*r.map, r.Last());
  if (name.empty()) return ErrAccessDenied;
  std::string host = JoinHost(r.hostDir, name);
  // A user attribute can only be written while the owner may write the file: a hidden
  // read-only file is made writable, given its attribute, and then made read-only.
  const bool needsXattr = attr & (AttrHidden | AttrSystem);
  mode_t mode = (attr & AttrReadOnly) && !needsXattr ? 0444 : 0666;
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return exclusive ? ErrFileExists : ErrAccessDenied;
    return DosErrorOf(errno, ErrPathNotFound);
  }
  if (needsXattr) {
    std::string text =
        FormatDosAttrib((attr & (AttrHidden | AttrSystem | AttrReadOnly)) | AttrArchive);
    struct stat st;
    bool ok = fsetxattr(fd, kDosAttribName, text.data(), text.size(), 0) == 0;
    if (ok && (attr & AttrReadOnly))
      ok = fstat(fd, &st) == 0 && fchmod(fd, st.st_mode & 07555) == 0;
    if (!ok) {
      int err = errno;
      close(fd);
      unlink(host.c_str());
      return DosErrorOf(err);
    }
  }
  m.NoteMade(r, name, DT_REG);
  return m.AddHandle(fd, -1, handle);
}

DosError Dos::Create(std::string_view path, uint8_t attr, int& handle) {
  return Guarded([&] { return impl_->CreateFile(*this, path, attr, false, handle); });
}

DosError Dos::CreateNew(std::string_view path, uint8_t attr, int& handle) {
  return Guarded([&] { return impl_->CreateFile(*this, path, attr, true, handle); });
}

// ---------------------------------------------------------------------------------------
// Reading and writing

DosError Dos::Read(int handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  if (f->pid >= 0) return ErrAccessDenied;
  char* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = read(f->fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorOf(errno);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return DosOk;
}

DosError Dos::Write(int handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  f->writtenSince = true;
  if (count == 0 && f->pid < 0) {
    // A write of nothing sets the file's end at the current position, as in DOS.
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd, pos) != 0) return ErrorOf(errno);
    return DosOk;
  }
  int err = WriteAll(f->fd, static_cast<const char*>(buffer), count, done, f->pid >= 0);
  return err == 0 ? DosOk : ErrorOf(err);
}

DosError Dos::Seek(int handle, int64_t offset, SeekFrom from, int64_t& position) {
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  if (f->pid >= 0) return ErrAccessDenied;
  int whence = from == SeekStart ? SEEK_SET : from == SeekCurrent ? SEEK_CUR : SEEK_END;
  off_t r = lseek(f->fd, off_t(offset), whence);
  if (r < 0) return ErrorOf(errno);
  position = int64_t(r);
  return DosOk;
}

DosError Dos::Close(int handle) {
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  // A file written to the side that was never committed is dropped.
  if (f->side) return Guarded([&] { return impl_->FinishSide(handle, 0, false); });
  int err = 0;
  if (f->timePending && f->writtenSince) {
    struct timespec ts[2] = {{0, UTIME_OMIT}, f->mtime};
    futimens(f->fd, ts);
  }
  if (f->pid >= 0) shutdown(f->fd, SHUT_WR);
  if (close(f->fd) != 0 && errno != EINTR) err = errno;
  bool commandFailed = false;
  if (f->pid >= 0) {
    int status = 0;
    while (waitpid(f->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A printer command that did not take the job (it failed or was killed) is reported.
    commandFailed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  *f = OpenFile{};
  if (err != 0) return ErrorOf(err);
  return commandFailed ? ErrWriteFault : DosOk;
}

DosError Dos::GetFileTime(int handle, uint32_t& time) {
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return ErrorOf(errno);
  time = PackHostTime(st.st_mtim.tv_sec);
  return DosOk;
}

DosError Dos::SetFileTime(int handle, uint32_t time) {
  OpenFile* f = impl_->File(handle);
  if (f == nullptr) return ErrInvalidHandle;
  if (f->pid >= 0) return DosOk;
  struct timespec ts[2] = {{0, UTIME_OMIT}, {HostTimeOf(time), 0}};
  if (futimens(f->fd, ts) != 0) return ErrorOf(errno);
  f->timePending = true;
  f->writtenSince = false;
  f->mtime = ts[1];
  return DosOk;
}

// ---------------------------------------------------------------------------------------
// Moving a file to another host file system inside one drive

namespace {

// Copies the extended attributes of src to dst; only a full disk counts as failure.
int CopyXattrs(int src, int dst) {
  ssize_t n = flistxattr(src, nullptr, 0);
  if (n <= 0) return 0;
  std::vector<char> names(size_t(n) + 1);
  n = flistxattr(src, names.data(), names.size());
  if (n <= 0) return 0;
  std::vector<char> value(65536);
  for (ssize_t i = 0; i < n;) {
    const char* name = names.data() + i;
    i += ssize_t(strlen(name)) + 1;
    ssize_t len = fgetxattr(src, name, value.data(), value.size());
    if (len < 0) continue;
    if (fsetxattr(dst, name, value.data(), size_t(len), 0) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
      return errno;
    }
  }
  return 0;
}

constexpr int kStoppedErr = -1;  // CopyInto was stopped by its progress callback

// Copies the regular file src to the new file tmp; the errno of a failure, kStoppedErr
// when progress said stop, or 0.
int CopyInto(int in, int out, const struct stat& st, const MoveProgress* progress) {
  std::vector<char> buf(1 << 20);
  const int64_t total = int64_t(st.st_size);
  if (progress && !(*progress)(0, total)) return kStoppedErr;
  std::function<bool(int64_t)> onBlock;
  if (progress)
    onBlock = [&](int64_t copied) { return (*progress)(copied, std::max(total, copied)); };
  if (int err = CopyBytes(in, out, buf.data(), buf.size(), onBlock)) return err;
  if (int err = CopyXattrs(in, out)) return err;
  if (fchown(out, st.st_uid, st.st_gid) != 0) {
    // Another owner may not be ours to give; the copy keeps the mode all the same.
  }
  if (fchmod(out, st.st_mode & 07777) != 0) return errno;
  struct timespec ts[2] = {st.st_atim, st.st_mtim};
  if (futimens(out, ts) != 0) return errno;
  if (fsync(out) != 0) return errno;
  return 0;
}

void SyncDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

int Dos::Impl::MoveAcross(const Resolved& from, const Resolved& to, const std::string& newHost) {
  struct stat st;
  if (lstat(from.host.c_str(), &st) != 0) return DosErrorOf(errno);
  if (S_ISDIR(st.st_mode)) return ErrNotSameDevice;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return ErrNotSameDevice;
  std::string target = JoinHost(to.hostDir, newHost);
  std::string tmp;
  int out = -1;
  std::string linkText;
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(from.host.c_str(), buf.data(), buf.size());
    if (n < 0 || size_t(n) >= buf.size()) return ErrAccessDenied;
    linkText.assign(buf.data(), size_t(n));
  }
  int dirFd = open(to.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return DosErrorOf(errno, ErrPathNotFound);
  std::string tmpName;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmpName = NewSideName();
    if (S_ISLNK(st.st_mode)) {
      if (symlinkat(linkText.c_str(), dirFd, tmpName.c_str()) == 0) break;
    } else {
      out = openat(dirFd, tmpName.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
      if (out >= 0) break;
    }
    if (errno != EEXIST) {
      int e = errno;
      close(dirFd);
      return DosErrorOf(e, ErrPathNotFound);
    }
    tmpName.clear();
  }
  if (tmpName.empty()) {
    close(dirFd);
    return ErrAccessDenied;
  }
  tmp = JoinHost(to.hostDir, tmpName);
  // Removed on a signal too; forgotten once it has its name or is gone.
  struct Remembered {
    int slot, fd;
    ~Remembered() {
      ForgetTemporary(slot);
      close(fd);
    }
  } remembered{RememberTemporary(dirFd, tmpName), dirFd};
  int err = 0;
  if (out >= 0) {
    int in = open(from.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat cur;
    if (in < 0) {
      err = errno;
    } else if (fstat(in, &cur) != 0 || !S_ISREG(cur.st_mode) || cur.st_ino != st.st_ino) {
      err = EACCES;
    } else {
      err = CopyInto(in, out, cur, moveProgress);
    }
    if (in >= 0) close(in);
    if (close(out) != 0 && err == 0) err = errno;
  }
  if (err == 0 && !RenameNoReplace(tmp, target, err)) {
    if (err == EEXIST) err = EACCES;
  }
  if (err != 0) {
    unlink(tmp.c_str());
    return err == kStoppedErr ? int(ErrStopped) : DosErrorOf(err);
  }
  SyncDir(to.hostDir);
  // The target is complete; only now does the source go.
  if (unlink(from.host.c_str()) != 0) {
    err = errno;
    unlink(target.c_str());
    return DosErrorOf(err);
  }
  return DosOk;
}

}  // namespace pellmar::platform
