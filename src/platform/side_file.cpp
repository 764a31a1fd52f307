// Temporaries of files written to the side.
//
// The table of live temporaries is process-wide, since a signal handler has to reach it:
// fixed slots of a directory descriptor and a short name, each claimed and released
// with an atomic state, so the handler never sees a half-written slot.
#include "platform/side_file.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace pellmar::platform {
namespace {

constexpr std::string_view kPrefix = ".pellmar-";
constexpr std::string_view kSuffix = ".tmp";
constexpr time_t kAbandoned = 86400;  // no writer pauses a whole day

enum : int { SlotFree = 0, SlotClaimed = 1, SlotLive = 2 };

struct TempSlot {
  std::atomic<int> state{SlotFree};
  int dirFd = -1;
  pid_t owner = 0;  // a forked child never removes its parent's temporaries
  char name[48] = {};
};

constexpr int kSlots = 64;
TempSlot g_slots[kSlots];
std::atomic<unsigned> g_counter{0};

static_assert(std::atomic<int>::is_always_lock_free, "slots are read from signal handlers");

}  // namespace

std::string NewSideName() {
  // One random part per process keeps apart the names of processes that share a pid.
  static const unsigned random = [] {
    unsigned r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != sizeof r) r = unsigned(time(nullptr));
    return r & 0xFFFF;
  }();
  char buf[48];
  std::snprintf(buf, sizeof buf, ".pellmar-%d-%x%04x.tmp", int(getpid()),
                g_counter.fetch_add(1) + 1, random);
  return buf;
}

bool IsSideName(std::string_view n) {
  if (n.size() <= kPrefix.size() + kSuffix.size() || n.substr(0, kPrefix.size()) != kPrefix ||
      n.substr(n.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  for (char c : n.substr(kPrefix.size(), n.size() - kPrefix.size() - kSuffix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

int RememberTemporary(int dirFd, const std::string& name) {
  if (name.size() >= sizeof g_slots[0].name) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = SlotFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, SlotClaimed)) continue;
    g_slots[i].dirFd = dirFd;
    g_slots[i].owner = getpid();
    std::memcpy(g_slots[i].name, name.c_str(), name.size() + 1);
    g_slots[i].state.store(SlotLive);
    return i;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(SlotFree);
}

void RemoveTemporaries() {
  pid_t self = getpid();
  for (TempSlot& s : g_slots) {
    int expected = SlotLive;
    if (s.owner == self && s.state.compare_exchange_strong(expected, SlotClaimed)) {
      unlinkat(s.dirFd, s.name, 0);
      s.state.store(SlotFree);
    }
  }
}

bool IsStaleSide(int dirFd, const char* name) {
  std::string_view n(name);
  if (!IsSideName(n)) return false;
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return false;
  // Ours and still being written?
  for (TempSlot& s : g_slots) {
    if (s.state.load() == SlotLive && s.owner == getpid() && n == s.name) {
      struct stat mine;
      if (fstatat(s.dirFd, s.name, &mine, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == st.st_dev &&
          mine.st_ino == st.st_ino) {
        return false;
      }
    }
  }
  if (time(nullptr) - st.st_ctim.tv_sec >= kAbandoned) return true;
  // The writer's process: the first number of the name (".pellmar-move-<pid>-..." too).
  size_t i = kPrefix.size();
  while (i < n.size() && (n[i] < '0' || n[i] > '9')) ++i;
  long pid = 0;
  while (i < n.size() && n[i] >= '0' && n[i] <= '9' && pid < 1'000'000'000)
    pid = pid * 10 + (n[i++] - '0');
  if (pid <= 0) return false;
  // Our own pid on a temporary we do not hold: left by an earlier process of that pid.
  if (pid == long(getpid())) return true;
  return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStaleSides(int dirFd) {
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return 0;
  }
  int removed = 0;
  while (dirent* e = readdir(d)) {
    if (IsStaleSide(dirFd, e->d_name) && unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

}  // namespace pellmar::platform
