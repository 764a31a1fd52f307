// The tree walker.
//
// The walk resolves its top directory once and then goes down through held directories
// (the platform's walk calls): every directory is listed in full before its entries are
// handled, in the order of the listing, and every entry is entered, read, written or
// removed relative to the directory that holds it, never by its path. A directory
// swapped for a link (or for another directory) since it was listed is refused, so no
// change made meanwhile can lead the walk outside its tree; a link is never entered.
// One level of recursion per level of the tree. A directory that has gone by the time
// the walk reaches it is skipped without a word; a path longer than 80 characters
// cannot be entered and counts as a failure of the walk.
#include "fileops/tree_walker.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fileops/copy_engine.hpp"
#include "fileops/copy_queue.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"

namespace pellmar::fileops {

namespace dos = platform;

namespace {

constexpr uint8_t WalkAttrs =
    dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrDirectory | dos::AttrArchive;

bool CopyMode(WalkMode m) {
  return m == WalkMode::CopyTree || m == WalkMode::MoveTreeByRename ||
         m == WalkMode::MoveTreeByCopy;
}

bool RemovesDirs(WalkMode m) {
  return m == WalkMode::Wipe || m == WalkMode::MoveTreeByRename || m == WalkMode::MoveTreeByCopy;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

bool IsIgnored(Session& s, std::string_view dir) {
  std::string d = ui::StripBackslash(dir);
  if (d.size() < 2) return false;
  std::string_view rest = std::string_view(d).substr(2);
  for (const auto& ignored : s.settings.IgnoredDirectories) {
    if (!ignored.empty() && ui::UpperText(ignored) == ui::UpperText(rest)) return true;
  }
  return false;
}

// One walk: what it was asked and how it is going.
struct Run {
  Session& s;
  OperationUi& opUi;
  WalkMode mode;
  const WalkOptions& opt;
  bool removeDirs = true;
  bool failed = false;      // something could not be done; copies stop copying
  bool stopped = false;     // the user or the visitor ended the walk
  bool sourceKept = false;  // a moved file whose source could not be deleted
  // ScanTree: the identities of the directories the walk is inside now.
  std::vector<std::pair<uint64_t, uint64_t>> inside;
  // CopyTree: the small copies made beside the walk.
  std::unique_ptr<CopyQueue> queue;
};

// Keeps a directory on the scan's list of directories it is inside while it is walked.
struct Inside {
  std::vector<std::pair<uint64_t, uint64_t>>& list;
  Inside(std::vector<std::pair<uint64_t, uint64_t>>& l, std::pair<uint64_t, uint64_t> id)
      : list(l) {
    list.push_back(id);
  }
  ~Inside() { list.pop_back(); }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
};

// The read-only question for a target of a structure copy or move, asked silently:
// in expert mode the bit is cleared, otherwise the file is left alone (error 500).
// True when the target must be left alone.
bool KeepReadOnlyTarget(Run& run, dos::WalkDir& dir, const dos::WalkEntry& target) {
  return KeepReadOnlyHeld(run.s, run.opUi, run.s.prog.OtherPanel, dir, target, true);
}

// Finishes the copies made beside the walk (with all: once every one has ended). A copy
// that failed stops the copying, and the old file it was to replace gets back the
// read-only bit the question took.
void TakeCopies(Run& run, bool all) {
  if (!run.queue) return;
  for (CopyQueue::Job& job : run.queue->Take(all)) {
    if (run.s.dos.WalkFinishCopy(job.copy) == dos::DosOk) continue;
    if (job.old && (job.old->Attr & dos::AttrReadOnly))
      (void)run.s.dos.WalkSetReadOnly(job.to, *job.old, true);
    run.failed = true;
  }
}

// Hands the copy of a small file to the queue: it is then as good as done (a failure is
// found when it is taken). None when it must be copied the ordinary way: a path too long
// (which that copy refuses), or one the layer cannot prepare, which then comes after
// every copy handed in before it.
std::optional<Outcome> CopyBeside(Run& run, dos::WalkDir& from, dos::WalkDir& to,
                                  const dos::WalkEntry& e, const dos::WalkEntry* old) {
  const std::string source = Join(from.Path, e.Name), target = Join(to.Path, e.Name);
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return std::nullopt;
  CopyQueue::Job job;
  dos::HeldCopyOptions options{.Replace = old != nullptr,
                               .Attr = uint8_t(e.Attr & CopiedAttrs),
                               .Timed = e.Details,
                               .Time = e.Time};
  if (!run.s.dos.WalkPrepareCopy(from, e, to, options, job.copy)) {
    TakeCopies(run, true);
    return std::nullopt;
  }
  // The whole file goes in one block: the window shows it begun and done.
  run.opUi.CopyStarted(source, target, e.Size, true);
  run.opUi.CopyProgress(e.Size, true);
  run.opUi.CopyEnded();
  job.to = to;
  if (old) job.old = *old;
  run.queue->Add(std::move(job));
  return Outcome::Done;
}

// Copies one file of from into to: Done, Declined (a read-only target left alone),
// Stopped or Failed. The copy is written to the side; an old target stays whole (its
// read-only bit too) until the copy is complete.
Outcome CopyHeldFile(Run& run, dos::WalkDir& from, dos::WalkDir& to, const dos::WalkEntry& e,
                     bool freshTarget, bool isCopy) {
  dos::WalkEntry old;
  bool exists = !freshTarget && run.s.dos.WalkFindLike(to, e, old) == dos::DosOk;
  if (exists) {
    if (old.Attr & dos::AttrDirectory) return Outcome::Failed;
    // The very file under another route (to and from may be one directory).
    if (old.Dev == e.Dev && old.Ino == e.Ino && e.Ino != 0) return Outcome::Failed;
    if (KeepReadOnlyTarget(run, to, old)) return Outcome::Declined;
  }
  // A file that shows no progress of its own is copied beside the walk.
  if (run.queue && isCopy && e.Details && e.Size < int64_t(CopyBufferSize)) {
    if (auto handed = CopyBeside(run, from, to, e, exists ? &old : nullptr)) return *handed;
  }
  return CopyHeld(run.s, run.opUi, from, e, to, exists ? &old : nullptr, isCopy);
}

// Moves one entry of from into to by a rename: an existing target file is replaced
// silently (a read-only one only in expert mode). Across host file systems inside the
// drive the file is moved by the engine's safe move, with its progress.
Outcome RenameHeld(Run& run, dos::WalkDir& from, dos::WalkDir& to, const dos::WalkEntry& e) {
  Session& s = run.s;
  std::string source = Join(from.Path, e.Name), target = Join(to.Path, e.Name);
  if (target.size() > MaxPathLength) return Outcome::Failed;
  dos::WalkEntry old;
  if (s.dos.WalkFindLike(to, e, old) == dos::DosOk) {
    if ((old.Attr & dos::AttrDirectory) && !old.IsLink) return Outcome::Failed;
    if (old.Dev == e.Dev && old.Ino == e.Ino && e.Ino != 0) return Outcome::Done;
    // Across host file systems the engine's move copies, and the old file gives way only
    // to the complete copy.
    if (old.Dev != e.Dev && e.Dev != 0 && old.Dev != 0 && !e.IsLink) {
      s.fileops.flags.overwriteAllMoves = true;
      return RenameFile(s, run.opUi, source, target, target, false, true, true);
    }
    if (KeepReadOnlyTarget(run, to, old)) return Outcome::Declined;
    // The moved file takes the old one's place in one step: a failure leaves both.
    dos::DosError over = s.dos.WalkRenameOver(from, e, to, old);
    if (over == dos::DosOk) return Outcome::Done;
    if (over == dos::ErrNotSameDevice && !e.IsLink) {
      s.fileops.flags.overwriteAllMoves = true;
      return RenameFile(s, run.opUi, source, target, target, false, true, true);
    }
    if ((old.Attr & dos::AttrReadOnly) && !old.IsLink) (void)s.dos.WalkSetReadOnly(to, old, true);
    return Outcome::Failed;
  }
  dos::DosError err = s.dos.WalkRename(from, e, to);
  if (err == dos::DosOk) return Outcome::Done;
  if (err != dos::ErrNotSameDevice || e.IsLink) return Outcome::Failed;
  s.fileops.flags.overwriteAllMoves = true;
  return RenameFile(s, run.opUi, source, target, target, true, true, true);
}

// Copies or moves one file or link of a structure walk. Returns false when the walk
// must stop copying (failed or stopped is then set) and sets leaveLoop when the rest of
// this directory must stay (a source that could not be deleted after its copy).
bool CopyEntry(Run& run, dos::WalkDir& from, dos::WalkDir& to, const dos::WalkEntry& e,
               bool freshTarget, bool& leaveLoop) {
  Session& s = run.s;
  auto& flags = s.fileops.flags;
  if (e.Name.empty()) return true;  // no DOS name: nothing a DOS copy could name
  if (run.mode == WalkMode::MoveTreeByRename) {
    if (run.opUi.StopRequested()) {
      run.stopped = true;
      return false;
    }
    Outcome o = RenameHeld(run, from, to, e);
    if (o == Outcome::Stopped) run.stopped = true;
    if (o == Outcome::Failed) run.failed = true;
    return o != Outcome::Stopped && o != Outcome::Failed;
  }
  TakeCopies(run, false);  // a copy made beside the walk that failed stops it here
  if (!flags.keepGoing || run.failed) {
    run.failed = true;
    return false;
  }
  if (run.opUi.StopRequested()) {
    run.stopped = true;
    return false;
  }
  bool isCopy = run.mode == WalkMode::CopyTree;
  Outcome copied = Outcome::Done;
  if (e.IsLink) {
    // An existing target file or link is replaced, as a copied file replaces it.
    dos::WalkEntry old;
    if (!freshTarget && s.dos.WalkFindLike(to, e, old) == dos::DosOk) {
      if ((old.Attr & dos::AttrDirectory) && !old.IsLink) {
        run.failed = true;
        return false;
      }
      if (KeepReadOnlyTarget(run, to, old)) return true;
      (void)s.dos.WalkRemove(to, old);  // one that stays makes the link copy below fail
    }
    if (Join(to.Path, e.Name).size() > MaxPathLength ||
        s.dos.WalkCopyLink(from, e, to) != dos::DosOk) {
      run.failed = true;
      return false;
    }
  } else {
    copied = CopyHeldFile(run, from, to, e, freshTarget, isCopy);
    if (copied == Outcome::Stopped) run.stopped = true;
    if (copied == Outcome::Failed) run.failed = true;
    if (copied == Outcome::Stopped || copied == Outcome::Failed) return false;
  }
  // A source whose read-only target was left alone was not copied and stays. One that
  // cannot be deleted after its copy stays too, and the move has not completed.
  if (!isCopy && copied == Outcome::Done && s.dos.WalkRemove(from, e) != dos::DosOk) {
    run.sourceKept = true;
    leaveLoop = true;
  }
  return true;
}

// The outermost call: a source that is itself a link is handled as one entry, by path.
Outcome WalkLinkTop(Run& run, const std::string& source, const std::string& target) {
  Session& s = run.s;
  switch (run.mode) {
    case WalkMode::Wipe:
      // A link that stays is reported as a directory that could not be removed.
      if (s.dos.Delete(source) != dos::DosOk) run.failed = true;
      break;
    case WalkMode::CopyTree:
    case WalkMode::MoveTreeByCopy:
    case WalkMode::MoveTreeByRename: {
      if (run.opUi.StopRequested()) {
        run.stopped = true;
        break;
      }
      dos::SearchRec old;
      if (s.dos.FindTarget(target, WalkAttrs, old) == dos::DosOk) {
        if ((old.Attr & dos::AttrDirectory) && !old.IsLink) {
          run.failed = true;
          break;
        }
        if (!old.IsLink && ConfirmReadOnly(s, run.opUi, s.prog.OtherPanel, target, true)) break;
        (void)s.dos.Delete(target);  // one that stays makes what follows fail
      }
      bool ok = run.mode == WalkMode::MoveTreeByRename
                    ? s.dos.Rename(source, target) == dos::DosOk
                    : s.dos.CopyLink(source, target) == dos::DosOk;
      if (ok && run.mode == WalkMode::MoveTreeByCopy) ok = s.dos.Delete(source) == dos::DosOk;
      if (!ok) run.failed = true;
      break;
    }
    default:
      return Outcome::Skipped;
  }
  return run.stopped ? Outcome::Stopped : run.failed ? Outcome::Failed : Outcome::Done;
}

// Walks one held directory (and its target, in the copy modes).
void Enter(Run& run, dos::WalkDir& dir, dos::WalkDir* target, bool freshTarget) {
  Session& s = run.s;
  const WalkMode mode = run.mode;
  if (run.stopped) return;
  if (mode == WalkMode::TotalSize && run.opUi.StopRequested()) {
    run.stopped = true;
    return;
  }
  if (mode == WalkMode::Wipe) run.opUi.DropTypedKeys();
  const std::string shown = ui::AddBackslash(dir.Path);
  run.opUi.WalkEntered(shown);

  // The listing is read in full before anything in the directory changes. A wipe needs
  // no details: only which entries are directories.
  std::vector<dos::WalkEntry> entries;
  dos::DosError listed = s.dos.WalkList(dir, mode != WalkMode::Wipe, entries);
  if (listed != dos::DosOk) {
    run.failed = true;
    return;
  }

  WalkVisitor* visitor = run.opt.visitor;
  for (const dos::WalkEntry& e : entries) {
    if (run.stopped && !CopyMode(mode)) break;
    if (e.IsDir()) {
      if (CopyMode(mode) && (run.failed || run.stopped)) continue;
      if (e.Name.empty() && mode != WalkMode::Wipe) continue;  // no DOS name to walk by
      if (visitor && !visitor->Directory(shown, e.Name)) {
        run.stopped = true;
        break;
      }
      if (Join(dir.Path, e.Name).size() > MaxPathLength) {
        run.failed = true;
        continue;
      }
      dos::WalkDir child;
      dos::DosError entered = s.dos.WalkEnter(dir, e, child);
      if (entered != dos::DosOk) {
        // Gone since the listing: nothing to do. Swapped for a link or another
        // directory: never followed, and a failure of the walk.
        if (entered != dos::ErrFileNotFound && entered != dos::ErrPathNotFound) run.failed = true;
        continue;
      }
      // Pseudo file systems (proc, sysfs and the like) are never summed (the tree scan has
      // its own walk, Scan, which never enters them either).
      if (child.PseudoFs && mode == WalkMode::TotalSize) continue;
      dos::WalkDir childTarget;
      bool fresh = false;
      if (CopyMode(mode)) {
        // The target directory is decided by host name, as every target is.
        dos::WalkEntry there;
        dos::DosError made;
        if (!freshTarget && s.dos.WalkFindLike(*target, e, there) == dos::DosOk) {
          made =
              there.IsDir() ? s.dos.WalkEnter(*target, there, childTarget) : dos::ErrAccessDenied;
        } else {
          made = Join(target->Path, e.Name).size() > MaxPathLength
                     ? dos::ErrPathNotFound
                     : s.dos.WalkMkDir(*target, e, childTarget);
          fresh = true;
        }
        if (made != dos::DosOk) {
          run.failed = true;
          continue;
        }
      }
      Enter(run, child, CopyMode(mode) ? &childTarget : nullptr, fresh);
      child = {};
      // A directory that keeps entries stays; the caller sees it still in the panel.
      if (RemovesDirs(mode) && run.removeDirs && !(CopyMode(mode) && run.stopped))
        (void)s.dos.WalkRmDir(dir, e);
      continue;
    }
    const bool isDirLink = (e.Attr & dos::AttrDirectory) != 0;
    if (visitor && !isDirLink && !e.Name.empty() && !visitor->File(shown, e.Name, e.Attr, e.Size)) {
      run.stopped = true;
      break;
    }
    switch (mode) {
      case WalkMode::Wipe:
        // A wipe takes every file below its directory, read-only ones too; a link is
        // removed itself, never what it points to.
        if (s.dos.WalkRemove(dir, e) != dos::DosOk) return;
        break;
      case WalkMode::TotalSize:
      case WalkMode::ScanTree:
        break;
      case WalkMode::CopyTree:
      case WalkMode::MoveTreeByRename:
      case WalkMode::MoveTreeByCopy: {
        if (run.failed || run.stopped) break;
        bool leave = false;
        if (!CopyEntry(run, dir, *target, e, freshTarget, leave)) return;
        if (leave) return;
        break;
      }
    }
  }
}

// ScanTree changes nothing, so it goes down by held directories (a directory swapped for
// a link cannot lead it off the drive) and reads no attributes: each directory is listed
// once from its name map, without a status call per entry. It never enters a pseudo
// file system (proc, sysfs and the like, also when the drive is the host root), nor a
// directory it is already inside (a loop made by a bind mount); a directory it cannot
// open or read is passed over without a word, as DOS would never have shown it. Files
// reach the visitor with the directory bit as their only attribute and size 0.
void Scan(Run& run, const dos::WalkDir& dir) {
  Session& s = run.s;
  if (run.stopped || dir.PseudoFs) return;
  std::pair<uint64_t, uint64_t> id{dir.Dev, dir.Ino};
  if (std::find(run.inside.begin(), run.inside.end(), id) != run.inside.end()) return;
  Inside inside(run.inside, id);
  if (run.opt.skipIgnored && IsIgnored(s, dir.Path)) return;
  const std::string path = ui::AddBackslash(dir.Path);
  run.opUi.WalkEntered(path);
  std::vector<dos::WalkEntry> entries;
  dos::WalkDir held = dir;
  if (s.dos.WalkList(held, false, entries) != dos::DosOk) return;
  WalkVisitor* visitor = run.opt.visitor;
  for (const dos::WalkEntry& e : entries) {
    if (run.stopped) break;
    if (e.Name.empty() || e.Name[0] == '.') continue;
    if (e.IsDir()) {
      if (visitor && !visitor->Directory(path, e.Name)) {
        run.stopped = true;
        break;
      }
      dos::WalkDir child;
      // Gone since the listing, unreadable, or its path too long: passed over.
      if (s.dos.WalkEnter(held, e, child) == dos::DosOk) Scan(run, child);
    } else if (!(e.Attr & dos::AttrDirectory)) {  // a link to a directory is neither
      if (visitor && !visitor->HeldFile(held, e, path)) {
        run.stopped = true;
        break;
      }
    }
  }
}

Outcome WalkFromTop(Run& run, std::string_view source, std::string_view target) {
  Session& s = run.s;
  if (run.mode == WalkMode::ScanTree) {
    dos::WalkDir top;
    if (s.dos.WalkOpen(ui::StripBackslash(source), top) != dos::DosOk) return Outcome::Failed;
    Scan(run, top);
    return run.stopped ? Outcome::Stopped : Outcome::Done;
  }
  std::string src = ui::StripBackslash(source), dst = ui::StripBackslash(target);
  run.removeDirs = run.opt.removeDirs;
  dos::SearchRec top;
  bool link = s.dos.FindFirst(src, WalkAttrs, top) == dos::DosOk && top.IsLink;
  if (run.mode == WalkMode::Wipe && run.opt.askWipe) {
    if (!link && DirHasEntries(s, ui::AddBackslash(src) + "*.*")) {
      if (!s.settings.ExpertMode) {
        run.opUi.NotExpert();
        return Outcome::Declined;
      }
      WipeAnswer c = run.opUi.AskWipe();
      if (c == WipeAnswer::No) return Outcome::Declined;
      run.removeDirs = c != WipeAnswer::KeepDirectories;
    } else {
      run.removeDirs = true;
    }
  }
  // The directory itself may be a link: it is then one entry, never walked into.
  if (link) return WalkLinkTop(run, src, dst);
  if (src.size() > MaxPathLength) return Outcome::Failed;
  dos::WalkDir dir;
  if (s.dos.WalkOpen(src, dir) != dos::DosOk) return Outcome::Failed;
  dos::WalkDir targetDir;
  bool fresh = false;
  if (CopyMode(run.mode)) {
    // The target directory is decided by host name, as every target is.
    dos::SearchRec targetRec;
    (void)s.dos.FindTarget(dst, WalkAttrs, targetRec);
    if (!ui::DirExists(s, dst)) {
      if (dst.size() > MaxPathLength || s.dos.MkDir(dst) != dos::DosOk) return Outcome::Failed;
      fresh = true;
    }
    if (s.dos.WalkOpen(dst, targetDir) != dos::DosOk) return Outcome::Failed;
  }
  if (run.mode == WalkMode::CopyTree && s.fileops.CopyWorkers > 0) {
    run.queue = std::make_unique<CopyQueue>(s.fileops.CopyWorkers, CopyBufferSize);
    if (!run.queue->Working()) run.queue.reset();  // the walk copies every file itself
  }
  Enter(run, dir, CopyMode(run.mode) ? &targetDir : nullptr, fresh);
  TakeCopies(run, true);
  dir = {};
  targetDir = {};
  // The top directory goes by its path, as it was named.
  if (RemovesDirs(run.mode) && run.removeDirs && !(CopyMode(run.mode) && run.stopped))
    (void)s.dos.RmDir(src);
  return run.stopped                    ? Outcome::Stopped
         : run.failed || run.sourceKept ? Outcome::Failed
                                        : Outcome::Done;
}

}  // namespace

bool DirHasEntries(Session& s, std::string_view pattern) {
  dos::SearchRec rec;
  for (int err = s.dos.FindFirst(pattern, dos::AttrAnyFile, rec); err == dos::DosOk;
       err = s.dos.FindNext(rec)) {
    if (rec.Name != "." && rec.Name != "..") return true;
  }
  return false;
}

// A walk left early (a failure, a stop) would leave the current directory somewhere
// inside the source, and the next re-read of the active panel would take the panel
// there: the directory current before the walk is always made current again.
Outcome WalkTree(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                 WalkMode mode, const WalkOptions& options) {
  std::string before;
  bool known = s.dos.GetCurDir(0, before) == dos::DosOk;
  Run run{s, opUi, mode, options};
  Outcome result = WalkFromTop(run, source, target);
  if (known) (void)s.dos.ChDir(before);  // gone: the panel finds its nearest parent
  return result;
}

}  // namespace pellmar::fileops
