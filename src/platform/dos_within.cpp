// Whether one host directory lies inside another: a walk up by identity through "..",
// going on past the root of a bind mount into the directory it shows
// (/proc/self/mountinfo), and DirWithin on DOS paths.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dos.hpp"
#include "platform/dos_drives.hpp"
#include "platform/dos_impl.hpp"

namespace pellmar::platform {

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
  if (parent.empty()) parent.push_back('/');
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

}  // namespace pellmar::platform
