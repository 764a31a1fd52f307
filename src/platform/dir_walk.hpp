// The held directory of a walk: the descriptor every call of the walk goes through, and
// the identity it was checked against when it was entered.
//
// Name maps of held directories are read through the descriptor itself, so a listing
// reads the held directory and shares its map (keyed by device and inode) with
// path-based calls, and their entries are looked at relative to it (fstatat, and
// getxattrat for the attributes). Where the kernel has no getxattrat the attributes are
// read through the descriptor's own name in /proc/self/fd, or where /proc is missing
// through the host path, checked against the held identity first.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos.hpp"
#include "platform/dos_dirmap.hpp"

namespace pellmar::platform {

struct WalkDirState {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  char drive = 'C';
  std::string host;             // host path when it was entered (for the fallback and messages)
  std::shared_ptr<DirMap> map;  // its name map while the walk uses it
  WalkDirState() = default;
  WalkDirState(const WalkDirState&) = delete;
  WalkDirState& operator=(const WalkDirState&) = delete;
  ~WalkDirState();
  // The path that reaches this very directory: /proc/self/fd/N, or the host path while
  // it still leads here; empty when neither does.
  std::string MapPath() const;
};

// The DOS path of name below dir, empty when it would be longer than DOS allows.
std::string ChildPath(const WalkDir& dir, std::string_view name);

// True for the pseudo file systems a scan must never enter (proc, sysfs, cgroup, devpts,
// debugfs, tracefs, securityfs and the like).
bool IsPseudoFileSystem(int fd);

}  // namespace pellmar::platform
