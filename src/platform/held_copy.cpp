// Copies beside a walk: a whole copy of one small file of a held directory, prepared on
// the walk's thread, made on any thread, finished on the walk's thread again.
//
// The walk's thread does everything that reads or changes the layer's state (the name
// maps, the handle table): it decides the target's name and holds it in the target's
// map when it prepares the copy, and lets the name go again when the copy failed. Run
// sees only the copy's own state: the two directory descriptors (kept open by the
// copy), the names, the identity the source was listed with. It writes the copy to the
// side exactly as CreateSide and CommitSide do, so a copy that fails or is cut short
// leaves nothing under any name.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_walk.hpp"
#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"

namespace pellmar::platform {

HeldCopy::HeldCopy() = default;
HeldCopy::~HeldCopy() = default;
HeldCopy::HeldCopy(HeldCopy&&) noexcept = default;
HeldCopy& HeldCopy::operator=(HeldCopy&&) noexcept = default;

namespace {

// The copy itself: open, write to the side, settle.
void RunCopy(HeldCopyState* c, uint8_t* buffer, size_t size) {
  c->result = ErrAccessDenied;
  int src = openat(c->from->fd, c->sourceHost.c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (src < 0) {
    c->result = errno == ELOOP ? int(ErrAccessDenied) : DosErrorOf(errno);
    return;
  }
  // Still the file that was listed, and a regular one.
  struct stat st;
  if (fstat(src, &st) != 0 || !S_ISREG(st.st_mode) ||
      (c->ino != 0 && (uint64_t(st.st_dev) != c->dev || uint64_t(st.st_ino) != c->ino))) {
    close(src);
    return;
  }
  int side = -1;
  if (int e = OpenSideFd(c->side, side); e != DosOk) {
    close(src);
    c->result = e;
    return;
  }
  int err = CopyBytes(src, side, reinterpret_cast<char*>(buffer), size);
  close(src);  // read only
  // A failed read or write drops the copy; the time stamp goes on at the commit.
  int settled = SettleSide(c->side, side, c->attr, c->timed ? &c->mtime : nullptr, err == 0,
                           c->named, c->replacing);
  c->result = SideError(err != 0 ? err : settled);
}

}  // namespace

void HeldCopy::Run(uint8_t* buffer, size_t size) noexcept {
  if (!state_) return;
  try {
    RunCopy(state_.get(), buffer, size);
  } catch (...) {
    state_->result = ErrInsufficientMemory;  // a temporary's name could not be made
  }
}

bool Dos::WalkPrepareCopy(WalkDir& from, const WalkEntry& entry, WalkDir& to,
                          const HeldCopyOptions& options, HeldCopy& copy) {
  copy = HeldCopy{};
  if (!from.State || !to.State || entry.Name.empty() || entry.Host.empty()) return false;
  (void)CurrentUmask();  // read here, before the copy's thread needs it
  if (ChildPath(to, entry.Name).empty()) return false;
  try {
    DirMap* map = impl_->HeldMap(*to.State);
    if (map == nullptr) return false;
    bool exact = false;
    std::string name = impl_->WalkNameFor(*to.State, *map, entry, exact);
    if (name.empty() || exact != options.Replace) return false;
    auto c = std::make_unique<HeldCopyState>();
    c->side.dos = exact ? map->At(size_t(map->FindHost(name))).dos : entry.Name;
    c->from = from.State;
    c->sourceHost = entry.Host;
    c->dev = entry.Dev;
    c->ino = entry.Ino;
    c->side.dir = to.State;
    c->side.dirFd = to.State->fd;
    c->side.target = std::move(name);
    c->side.replace = exact;
    c->attr = options.Attr;
    c->timed = options.Timed;
    if (options.Timed) c->mtime = {HostTimeOf(options.Time), 0};
    // A new name is held in the map from now on. One the map cannot take makes it read
    // again at its next use, after the copies before this one, and goes the ordinary way.
    if (!exact) {
      if (map->Add(c->side.target, c->side.dos, DT_REG).empty()) {
        to.State->map.reset();
        return false;
      }
      c->held = true;
    }
    copy.state_ = std::move(c);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

DosError Dos::WalkFinishCopy(HeldCopy& copy) {
  HeldCopyState* c = copy.state_.get();
  if (c == nullptr) return ErrInvalidHandle;
  return Guarded([&] {
    WalkDirState& dir = *c->side.dir;
    if (c->named && c->replacing) {
      // The same name with a new file: removed and added again keeps its DOS name.
      impl_->HeldRemoved(dir, c->side.target);
      impl_->HeldAdded(dir, c->side.target, c->side.dos, DT_REG);
    } else if (!c->named && c->held) {
      impl_->HeldRemoved(dir, c->side.target);
    }
    int result = c->result;
    copy = HeldCopy{};
    return result;
  });
}

}  // namespace pellmar::platform
