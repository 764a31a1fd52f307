// The copy and move engine.
//
// A copy writes straight into the target and, on any read, write or close failure,
// deletes what it wrote: a failed copy never leaves a partial target, and the source is
// only ever read. A target that is the source itself (the same name, an alias, a link)
// is refused before anything is created or truncated.
#include "fileops/copy_engine.hpp"

#include <new>

#include "session/session.hpp"
#include "panels/scan.hpp"
#include "platform/dos.hpp"
#include "ui/format.hpp"

namespace pellmar::fileops {

namespace dos = platform;

namespace {

// The read-only question for a file whose attributes are already known.
bool ConfirmReadOnlyAttr(Session& s, OperationUi& opUi, int panel, std::string_view path,
                         uint8_t attr, bool silent) {
  if (!(attr & dos::AttrReadOnly)) return false;
  bool yes;
  if (s.settings.ExpertMode && !silent) {
    yes = opUi.AskReadOnly(panel, path);
  } else if (s.settings.ExpertMode) {
    yes = true;
  } else {
    yes = false;
    opUi.NotExpert();
  }
  if (!yes) return true;
  // A bit that stays makes the write that follows fail, and that is reported.
  (void)s.dos.SetAttr(path, static_cast<uint8_t>(attr & ~dos::AttrReadOnly));
  return false;
}

// PrepareTarget for a target whose attributes are already known.
bool PrepareTargetAttr(Session& s, OperationUi& opUi, std::string_view target, uint8_t attr,
                       bool silent) {
  if (ConfirmReadOnlyAttr(s, opUi, s.prog.OtherPanel, target, attr, silent)) return true;
  attr = static_cast<uint8_t>(attr & ~dos::AttrReadOnly);
  if (attr & dos::AttrSystem) {
    attr = static_cast<uint8_t>(attr & ~dos::AttrSystem);
    (void)s.dos.SetAttr(target, attr);  // the copy replaces it with its own bits anyway
  }
  if (attr & dos::AttrHidden) (void)s.dos.SetAttr(target, static_cast<uint8_t>(attr & ~dos::AttrHidden));
  return false;
}

}  // namespace

bool ConfirmReadOnly(Session& s, OperationUi& opUi, int panel, std::string_view path, bool silent) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(path, attr) != dos::DosOk) return false;
  return ConfirmReadOnlyAttr(s, opUi, panel, path, attr, silent);
}

bool PrepareTarget(Session& s, OperationUi& opUi, std::string_view target, bool silent) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(target, attr) != dos::DosOk) return false;
  return PrepareTargetAttr(s, opUi, target, attr, silent);
}

bool TargetExists(Session& s, std::string_view path) {
  dos::SearchRec rec;
  return s.dos.FindTarget(path, dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                                   dos::AttrArchive, rec) == dos::DosOk;
}

namespace {

// Runs the block loop: Done, Stopped, or Failed on a read or write failure or a short write.
Outcome CopyBlocks(Session& s, OperationUi& opUi, int src, int dst, int64_t size,
                   std::string_view source, std::string_view target, bool isCopy) {
  uint8_t* buffer = s.fileops.CopyBuffer.get();
  opUi.CopyStarted(source, target, size, isCopy);
  Outcome ok = Outcome::Done;
  int64_t total = 0;
  auto lastPoll = s.clock.Steady();
  for (;;) {
    size_t got = 0;
    int err = s.dos.Read(src, buffer, CopyBufferSize, got);
    if (err != dos::DosOk) {
      ok = Outcome::Failed;
      break;
    }
    total += static_cast<int64_t>(got);
    if (got == 0) {
      opUi.CopyProgress(total, true);
      break;
    }
    opUi.CopyProgress(total, false);
    size_t put = 0;
    err = s.dos.Write(dst, buffer, got, put);
    if (err != dos::DosOk || put < got) {
      ok = Outcome::Failed;
      break;
    }
    // A short read has reached the end of the file.
    if (got < CopyBufferSize) {
      opUi.CopyProgress(total, true);
      break;
    }
    // A long file can be stopped between two blocks.
    auto now = s.clock.Steady();
    if (now - lastPoll >= s.fileops.BlockPollInterval) {
      lastPoll = now;
      if (opUi.StopRequested()) {
        ok = Outcome::Stopped;
        break;
      }
    }
  }
  opUi.CopyEnded();
  return ok;
}

}  // namespace

Outcome CopyOneFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                    bool isCopy, bool silent) {
  uint8_t attr = 0;
  if (source.size() > MaxPathLength || s.dos.GetAttr(source, attr) != dos::DosOk)
    return Outcome::Failed;
  return CopyFoundFile(s, opUi, source, attr, target, isCopy, silent, false);
}

Outcome CopyFoundFile(Session& s, OperationUi& opUi, std::string_view source, uint8_t attr,
                      std::string_view target, bool isCopy, bool silent, bool targetAbsent) {
  auto& flags = s.fileops.flags;
  // A longer path would have to be cut, and a cut path names some other file.
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return Outcome::Failed;
  if (!s.fileops.CopyBuffer) {
    s.fileops.CopyBuffer.reset(new (std::nothrow) uint8_t[CopyBufferSize]);
    if (!s.fileops.CopyBuffer) {
      flags.keepGoing = false;
      opUi.OutOfMemory();
      return Outcome::Failed;
    }
  }
  uint8_t targetAttr = 0;
  if (!targetAbsent && s.dos.GetTargetAttr(target, targetAttr) == dos::DosOk) {
    // The target may be the source itself, under any of its names.
    if (s.dos.SameFile(source, target)) return Outcome::Failed;
    if (PrepareTargetAttr(s, opUi, target, targetAttr, silent)) return Outcome::Declined;
  }

  attr &= dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrArchive;
  int src = -1;
  if (s.dos.Open(source, s.prog.ReadShareMode, src) != dos::DosOk) return Outcome::Failed;
  uint32_t time = 0;
  bool timed = s.dos.GetFileTime(src, time) == dos::DosOk;
  // The size only scales the progress bar; the copy must start at the first byte.
  int64_t size = 0, pos = 0;
  if (s.dos.Seek(src, 0, dos::SeekEnd, size) != dos::DosOk) size = 0;
  if (s.dos.Seek(src, 0, dos::SeekStart, pos) != dos::DosOk || pos != 0) {
    (void)s.dos.Close(src);  // read only
    return Outcome::Failed;
  }

  // The copy is created plain and gets the source's attributes once it is complete: a
  // failed copy can always be deleted, and a file system that cannot store hidden or
  // system still gets the bytes. Nothing is deleted when the target cannot be created:
  // whatever is there was not touched.
  int dst = -1;
  if (s.dos.Create(target, 0, dst) != dos::DosOk) {
    (void)s.dos.Close(src);  // read only
    return Outcome::Failed;
  }
  Outcome ok = CopyBlocks(s, opUi, src, dst, size, source, target, isCopy);
  (void)s.dos.Close(src);  // read only
  // The time stamp is set on the open copy and kept when it is closed; a copy whose
  // stamp cannot be set keeps its bytes.
  if (ok == Outcome::Done && timed) (void)s.dos.SetFileTime(dst, time);
  if (s.dos.Close(dst) != dos::DosOk && ok == Outcome::Done) ok = Outcome::Failed;
  if (ok != Outcome::Done) {
    if (s.dos.Delete(target) != dos::DosOk) {
      // The last try: what cannot be removed even so is beyond the program's reach.
      (void)s.dos.SetAttr(target, 0);
      (void)s.dos.Delete(target);
    }
    return ok;
  }
  // A new file carries the archive bit and nothing else.
  // A file system that cannot store a bit still holds the bytes.
  if (attr != dos::AttrArchive) (void)s.dos.SetAttr(target, attr);
  return Outcome::Done;
}

Outcome RenameFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                   std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                   bool silent) {
  auto& flags = s.fileops.flags;
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return Outcome::Failed;
  // The target is the source under another name: there is nothing to do, and deleting
  // "the existing target" would delete the source.
  if (s.dos.SameFile(source, target)) return Outcome::Done;
  if (!noExistCheck && TargetExists(s, target)) {
    if (flags.overwriteAllMoves) {
      if (ConfirmReadOnly(s, opUi, s.prog.OtherPanel, checkPath, silent)) return Outcome::Declined;
    } else {
      OverwriteAnswer c = opUi.AskOverwrite();
      if (c == OverwriteAnswer::Skip) return Outcome::Skipped;
      if (c == OverwriteAnswer::Cancel) return Outcome::Stopped;
      if (c == OverwriteAnswer::All) flags.overwriteAllMoves = true;
      if (ConfirmReadOnly(s, opUi, s.prog.OtherPanel, checkPath, false)) return Outcome::Declined;
    }
    (void)s.dos.Delete(target);  // one that stays makes the rename below fail
  }
  // Only the read-only bit can stand in the way of a rename; the others would come back
  // unchanged, so they are left alone.
  uint8_t attr = 0;
  bool cleared = false;
  if (clearAttributes && s.dos.GetAttr(source, attr) == dos::DosOk &&
      (attr & dos::AttrReadOnly)) {
    cleared = s.dos.SetAttr(source, 0) == dos::DosOk;
  }
  if (s.dos.Rename(source, target) != dos::DosOk) {
    if (cleared) (void)s.dos.SetAttr(source, attr);  // as it was: it was set a moment ago
    return Outcome::Failed;
  }
  if (cleared) (void)s.dos.SetAttr(target, attr);  // the name is what was asked for
  return Outcome::Done;
}

std::string EntryPath(Session& s, int index) {
  auto& p = s.ActiveP();
  if (index < 1 || index > static_cast<int>(p.Entries.size())) return {};
  return ui::AddBackslash(p.Path) + panels::PlainName(p.Entries[static_cast<size_t>(index - 1)]);
}

Outcome CopyPanelEntry(Session& s, OperationUi& opUi, int index, std::string_view target,
                       bool isCopy) {
  auto& flags = s.fileops.flags;
  auto& p = s.ActiveP();
  if (index < 1 || index > static_cast<int>(p.Entries.size())) return Outcome::Failed;
  std::string source = EntryPath(s, index);
  // The entry must still name the file it was read from; its host name is then the one
  // the target is decided by. A stale entry is refused and the panel read again.
  const panels::FileEntry& e = p.Entries[static_cast<size_t>(index - 1)];
  if (!e.Id.Host.empty() && s.dos.Check(source, e.Id) != dos::DosOk) {
    s.loop.ReloadActive = true;
    opUi.CopyFailed(isCopy);
    return Outcome::Failed;
  }
  bool exists = TargetExists(s, target);
  // The source itself under another of its names: refused before any question.
  if (exists && s.dos.SameFile(source, target)) {
    opUi.CopyFailed(isCopy);
    return Outcome::Failed;
  }
  if (exists && !flags.overwriteAll && !flags.newerOnly) {
    OverwriteAnswer c = opUi.AskOverwrite();
    if (c == OverwriteAnswer::All) {
      flags.overwriteAll = true;
    } else if (c == OverwriteAnswer::Skip) {
      return Outcome::Skipped;
    } else if (c == OverwriteAnswer::Cancel) {
      return Outcome::Stopped;
    }
  }
  if (!flags.keepGoing) return Outcome::Failed;
  Outcome o = CopyOneFile(s, opUi, source, target, isCopy, false);
  // A copy whose read-only target was left alone is done with that entry; a move must
  // keep its source.
  if (o == Outcome::Done || (o == Outcome::Declined && isCopy))
    p.Entries[static_cast<size_t>(index - 1)].Tagged = false;
  if (o == Outcome::Failed) opUi.CopyFailed(isCopy);
  return o;
}

}  // namespace pellmar::fileops
