// The copy and move engine.
//
// A copy is written to the side, beside its target, and takes the target's name only
// once it is complete: a failed or stopped copy, a full disk, a signal or a crash never
// leave a partial target, an old target stays whole until then, and the source is only
// ever read. A target that is the source itself (the same name, an alias, a link)
// is refused before anything is created or truncated.
#include "fileops/copy_engine.hpp"

#include <new>
#include <optional>

#include "panels/panel_state.hpp"
#include "panels/scan.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"

namespace pellmar::fileops {

namespace dos = platform;

namespace {

// Whether a read-only target may be written: asked in expert mode (silent: taken as
// yes), refused with the note otherwise.
bool MayWriteReadOnly(Session& s, OperationUi& opUi, int panel, std::string_view path,
                      bool silent) {
  if (!s.settings.ExpertMode) {
    opUi.NotExpert();
    return false;
  }
  return silent || opUi.AskReadOnly(panel, path);
}

// The read-only question for a file whose attributes are already known.
bool ConfirmReadOnlyAttr(Session& s, OperationUi& opUi, int panel, std::string_view path,
                         uint8_t attr, bool silent) {
  if (!(attr & dos::AttrReadOnly)) return false;
  if (!MayWriteReadOnly(s, opUi, panel, path, silent)) return true;
  // A bit that stays makes the write that follows fail, and that is reported.
  (void)s.dos.SetAttr(path, static_cast<uint8_t>(attr & ~dos::AttrReadOnly));
  return false;
}

}  // namespace

bool ConfirmReadOnly(Session& s, OperationUi& opUi, int panel, std::string_view path, bool silent) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(path, attr) != dos::DosOk) return false;
  return ConfirmReadOnlyAttr(s, opUi, panel, path, attr, silent);
}

bool TargetExists(Session& s, std::string_view path) {
  dos::SearchRec rec;
  return s.dos.FindTarget(path,
                          dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrArchive,
                          rec) == dos::DosOk;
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

bool EnsureCopyBuffer(Session& s, OperationUi& opUi) {
  if (s.fileops.CopyBuffer) return true;
  s.fileops.CopyBuffer.reset(new (std::nothrow) uint8_t[CopyBufferSize]);
  if (s.fileops.CopyBuffer) return true;
  s.fileops.flags.keepGoing = false;
  opUi.OutOfMemory();
  return false;
}

Outcome CopyIntoSide(Session& s, OperationUi& opUi, const CopyStreams& c) {
  Outcome ok = CopyBlocks(s, opUi, c.source, c.side, c.size, c.sourceName, c.targetName, c.isCopy);
  (void)s.dos.Close(c.source);  // read only
  // The time stamp is set on the open copy and kept when it takes its name; a copy whose
  // stamp cannot be set keeps its bytes.
  if (ok == Outcome::Done && c.timed) (void)s.dos.SetFileTime(c.side, c.time);
  if (ok != Outcome::Done) {
    (void)s.dos.AbandonSide(c.side);  // nothing of it stays under any name
    return ok;
  }
  // The copy takes its name, with the source's attributes, only now that it is whole:
  // until then an old file of that name is untouched.
  return s.dos.CommitSide(c.side, c.attr) == dos::DosOk ? Outcome::Done : Outcome::Failed;
}

namespace {

// Asks "File exists!" about a copy's target unless every target is to be overwritten (or
// only older ones, which need no question): the outcome when this file is not to be
// copied (Skipped, Stopped), else none.
std::optional<Outcome> AskToOverwrite(FileOpFlags& flags, OperationUi& opUi) {
  if (flags.overwriteAll || flags.newerOnly) return std::nullopt;
  OverwriteAnswer c = opUi.AskOverwrite();
  if (c == OverwriteAnswer::All) flags.overwriteAll = true;
  if (c == OverwriteAnswer::Skip) return Outcome::Skipped;
  if (c == OverwriteAnswer::Cancel) return Outcome::Stopped;
  return std::nullopt;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

}  // namespace

bool KeepReadOnlyHeld(Session& s, OperationUi& opUi, int panel, dos::WalkDir& dir,
                      const dos::WalkEntry& target, bool silent) {
  if (!(target.Attr & dos::AttrReadOnly) || target.IsLink) return false;
  if (!MayWriteReadOnly(s, opUi, panel, Join(dir.Path, target.Name), silent)) return true;
  // A bit that stays makes the write that follows fail, and that is reported.
  (void)s.dos.WalkSetReadOnly(dir, target, false);
  return false;
}

Outcome CopyHeld(Session& s, OperationUi& opUi, dos::WalkDir& from, const dos::WalkEntry& e,
                 dos::WalkDir& to, const dos::WalkEntry* old, bool isCopy) {
  std::string source = Join(from.Path, e.Name), target = Join(to.Path, e.Name);
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return Outcome::Failed;
  if (!EnsureCopyBuffer(s, opUi)) return Outcome::Failed;
  CopyStreams c;
  c.size = e.Size;
  c.time = e.Time;
  c.timed = e.Details;
  c.attr = e.Attr & CopiedAttrs;
  c.sourceName = source;
  c.targetName = target;
  c.isCopy = isCopy;
  Outcome ok = Outcome::Failed;
  if (s.dos.WalkOpenFile(from, e, c.source) == dos::DosOk) {
    if (s.dos.WalkCreateSide(to, e, {.Replace = old != nullptr}, c.side) == dos::DosOk) {
      ok = CopyIntoSide(s, opUi, c);
    } else {
      (void)s.dos.Close(c.source);  // read only
    }
  }
  // The read-only bit the question took is the old file's again.
  if (ok != Outcome::Done && old && (old->Attr & dos::AttrReadOnly))
    (void)s.dos.WalkSetReadOnly(to, *old, true);
  return ok;
}

Outcome CopyOneFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                    bool isCopy, bool silent) {
  uint8_t attr = 0;
  if (source.size() > MaxPathLength || s.dos.GetAttr(source, attr) != dos::DosOk)
    return Outcome::Failed;
  return CopyFoundFile(s, opUi, source, attr, target, isCopy, silent, false);
}

Outcome CopyFoundFile(Session& s, OperationUi& opUi, std::string_view source, uint8_t attr,
                      std::string_view target, bool isCopy, bool silent, bool targetAbsent) {
  // A longer path would have to be cut, and a cut path names some other file.
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return Outcome::Failed;
  if (!EnsureCopyBuffer(s, opUi)) return Outcome::Failed;
  uint8_t targetAttr = 0;
  bool exists = false;
  if (!targetAbsent && s.dos.GetTargetAttr(target, targetAttr) == dos::DosOk) {
    // The target may be the source itself, under any of its names.
    if (s.dos.SameFile(source, target)) return Outcome::Failed;
    if (targetAttr & dos::AttrDirectory) return Outcome::Failed;
    // Hidden and system need no clearing: the copy replaces the file whole.
    if (ConfirmReadOnlyAttr(s, opUi, s.prog.OtherPanel, target, targetAttr, silent))
      return Outcome::Declined;
    exists = true;
  }
  // The read-only bit the question took is the old file's again when the copy fails.
  auto restore = [&] {
    if (exists && (targetAttr & dos::AttrReadOnly)) (void)s.dos.SetAttr(target, targetAttr);
  };

  CopyStreams c;
  c.attr = attr & CopiedAttrs;
  c.sourceName = source;
  c.targetName = target;
  c.isCopy = isCopy;
  if (s.dos.Open(source, s.prog.ReadShareMode, c.source) != dos::DosOk) {
    restore();
    return Outcome::Failed;
  }
  c.timed = s.dos.GetFileTime(c.source, c.time) == dos::DosOk;
  // The size only scales the progress bar; the copy must start at the first byte.
  int64_t pos = 0;
  if (s.dos.Seek(c.source, 0, dos::SeekEnd, c.size) != dos::DosOk) c.size = 0;
  if (s.dos.Seek(c.source, 0, dos::SeekStart, pos) != dos::DosOk || pos != 0 ||
      s.dos.CreateSide(target, {.Replace = exists}, c.side) != dos::DosOk) {
    (void)s.dos.Close(c.source);  // read only
    restore();
    return Outcome::Failed;
  }
  Outcome ok = CopyIntoSide(s, opUi, c);
  if (ok != Outcome::Done) restore();
  return ok;
}

namespace {

// Rename with the progress window for a move that has to copy (across host file systems
// inside one drive): the window opens at the first report, Esc between the blocks stops
// the move with the source whole and nothing of the target left.
dos::DosError RenameShowingProgress(Session& s, OperationUi& opUi, std::string_view source,
                                    std::string_view target) {
  bool started = false;
  auto lastPoll = s.clock.Steady();
  dos::DosError e = s.dos.RenameWithProgress(source, target, [&](int64_t done, int64_t total) {
    if (!started) {
      started = true;
      opUi.CopyStarted(source, target, total, false);
    }
    opUi.CopyProgress(done, done >= total);
    auto now = s.clock.Steady();
    if (now - lastPoll < s.fileops.BlockPollInterval) return true;
    lastPoll = now;
    return !opUi.StopRequested();
  });
  if (started) opUi.CopyEnded();
  return e;
}

}  // namespace

Outcome RenameFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                   std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                   bool silent) {
  auto& flags = s.fileops.flags;
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return Outcome::Failed;
  // The target is the source under another name: there is nothing to do, and deleting
  // "the existing target" would delete the source.
  if (s.dos.SameFile(source, target)) return Outcome::Done;
  if (!noExistCheck && TargetExists(s, target)) {
    // The question may clear the read-only bit of the target; a target that cannot be
    // deleted gets it back, and the rename below then fails.
    uint8_t before = 0;
    bool known = s.dos.GetTargetAttr(checkPath, before) == dos::DosOk;
    if (flags.overwriteAllMoves) {
      if (ConfirmReadOnly(s, opUi, s.prog.OtherPanel, checkPath, silent)) return Outcome::Declined;
    } else {
      OverwriteAnswer c = opUi.AskOverwrite();
      if (c == OverwriteAnswer::Skip) return Outcome::Skipped;
      if (c == OverwriteAnswer::Cancel) return Outcome::Stopped;
      if (c == OverwriteAnswer::All) flags.overwriteAllMoves = true;
      if (ConfirmReadOnly(s, opUi, s.prog.OtherPanel, checkPath, false)) return Outcome::Declined;
    }
    // Across host file systems a rename is a copy: the old target gives way only to the
    // complete copy (written to the side), so a stop, a full disk or a signal leaves it.
    auto moveByCopy = [&]() -> Outcome {
      uint8_t sourceAttr = 0;
      if (s.dos.GetAttr(source, sourceAttr) != dos::DosOk || (sourceAttr & dos::AttrDirectory))
        return Outcome::Failed;
      Outcome copied = CopyOneFile(s, opUi, source, target, false, true);
      if (copied != Outcome::Done) {
        if (known && (before & dos::AttrReadOnly)) (void)s.dos.SetAttr(checkPath, before);
        return copied;
      }
      // The copy is whole under the target's name; a source that cannot go stays too.
      bool cleared = (sourceAttr & dos::AttrReadOnly) &&
                     s.dos.SetAttr(source, static_cast<uint8_t>(sourceAttr & ~dos::AttrReadOnly)) ==
                         dos::DosOk;
      if (s.dos.Delete(source) == dos::DosOk) return Outcome::Done;
      if (cleared) (void)s.dos.SetAttr(source, sourceAttr);
      return Outcome::Failed;
    };
    dos::FileId from, to;
    if (s.dos.Identify(source, from) == dos::DosOk && s.dos.Identify(target, to) == dos::DosOk &&
        from.Dev != to.Dev) {
      return moveByCopy();
    }
    // Inside one host file system the moved file takes the old one's place in one step,
    // so a failure leaves both as they were (a directory in the way is never replaced).
    dos::DosError over = s.dos.RenameOver(source, target);
    if (over == dos::DosOk) return Outcome::Done;
    if (over == dos::ErrNotSameDevice) return moveByCopy();  // two mounts of one device
    if (known && (before & dos::AttrReadOnly)) (void)s.dos.SetAttr(checkPath, before);
    return Outcome::Failed;
  }
  // Only the read-only bit can stand in the way of a rename; the others would come back
  // unchanged, so they are left alone.
  uint8_t attr = 0;
  bool cleared = false;
  if (clearAttributes && s.dos.GetAttr(source, attr) == dos::DosOk && (attr & dos::AttrReadOnly)) {
    cleared = s.dos.SetAttr(source, 0) == dos::DosOk;
  }
  dos::DosError e = RenameShowingProgress(s, opUi, source, target);
  if (e != dos::DosOk) {
    if (cleared) (void)s.dos.SetAttr(source, attr);  // as it was: it was set a moment ago
    return e == dos::ErrStopped ? Outcome::Stopped : Outcome::Failed;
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
  if (exists) {
    if (auto declined = AskToOverwrite(flags, opUi)) return *declined;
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

Outcome CopyPanelEntryHeld(Session& s, OperationUi& opUi, int index, dos::WalkDir& from,
                           dos::WalkDir& to, bool isCopy) {
  auto& flags = s.fileops.flags;
  auto& p = s.ActiveP();
  if (index < 1 || index > static_cast<int>(p.Entries.size())) return Outcome::Failed;
  panels::FileEntry& pe = p.Entries[static_cast<size_t>(index - 1)];
  // The entry's own file: by the host name it was read with, and only while it is the
  // same file.
  dos::WalkEntry src, like;
  like.Host = pe.Id.Host;
  dos::DosError found = pe.Id.Host.empty() ? s.dos.WalkFind(from, panels::PlainName(pe), src)
                                           : s.dos.WalkFindLike(from, like, src);
  if (found != dos::DosOk || (pe.Id.Known() && (src.Dev != pe.Id.Dev || src.Ino != pe.Id.Ino))) {
    s.loop.ReloadActive = true;
    opUi.CopyFailed(isCopy);
    return Outcome::Failed;
  }
  dos::WalkEntry old;
  bool exists = s.dos.WalkFindLike(to, src, old) == dos::DosOk;
  // A link (or a target that is one) is copied as the path-based copy copies it: what it
  // points to.
  if (src.IsLink || (src.Attr & dos::AttrDirectory) || (exists && old.IsLink))
    return CopyPanelEntry(s, opUi, index, Join(to.Path, src.Name), isCopy);
  if (flags.newerOnly && exists && old.Time >= pe.Time) return Outcome::Skipped;
  if (exists) {
    // The source itself under another of its names: refused before any question.
    if ((old.Dev == src.Dev && old.Ino == src.Ino) || (old.Attr & dos::AttrDirectory)) {
      opUi.CopyFailed(isCopy);
      return Outcome::Failed;
    }
    if (auto declined = AskToOverwrite(flags, opUi)) return *declined;
  }
  if (!flags.keepGoing) return Outcome::Failed;
  Outcome o;
  if (exists && KeepReadOnlyHeld(s, opUi, s.prog.OtherPanel, to, old, false)) {
    o = Outcome::Declined;
  } else {
    o = CopyHeld(s, opUi, from, src, to, exists ? &old : nullptr, isCopy);
  }
  if (o == Outcome::Done || (o == Outcome::Declined && isCopy)) pe.Tagged = false;
  if (o == Outcome::Failed) opUi.CopyFailed(isCopy);
  return o;
}

}  // namespace pellmar::fileops
