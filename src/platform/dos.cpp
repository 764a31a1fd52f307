// DOS file services over the host file system: construction, the drives and the
// current directories. The rest of the class is in files of its own: path resolution,
// names and the tunnel in dos_paths.cpp, the directory search in dos_search.cpp,
// attributes and time stamps in dos_attrs.cpp, delete, rename, make and remove directory
// in dos_names.cpp, identity-checked calls and targets in dos_identity.cpp, whether a
// directory lies inside another in dos_within.cpp, open files and moves across host file
// systems in dos_files.cpp.
#include "platform/dos.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos_drives.hpp"
#include "platform/dos_impl.hpp"
#include "platform/names.hpp"

namespace pellmar::platform {

// ---------------------------------------------------------------------------------------
// Errors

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

// ---------------------------------------------------------------------------------------
// Impl: drives and the host working directory

const DriveMapEntry* Dos::Impl::Drive(char letter) const {
  for (const auto& d : drives) {
    if (d.Letter == letter) return &d;
  }
  return nullptr;
}

void Dos::Impl::SyncHostCwd() {
  Resolved r;
  std::string dir = std::string{current, ':'} + curDir[current - 'A'];
  if (Resolve(dir, r) == DosOk && r.exists && chdir(r.host.c_str()) == 0) return;
  if (const DriveMapEntry* d = Drive(current)) {
    if (chdir(d->HostDir.c_str()) == 0) curDir[current - 'A'] = "\\";
  }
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
// The name map cache

void Dos::DropNameMaps() { impl_->cache.DropMaps(); }

size_t Dos::AliasBookSize() const { return impl_->cache.BooksSize(); }

}  // namespace pellmar::platform
