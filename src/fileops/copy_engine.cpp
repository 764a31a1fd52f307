// The copy and move engine.
//
// A copy writes straight into the target and, on any read, write or close failure,
// deletes what it wrote: a failed copy never leaves a partial target, and the source is
// only ever read. A target that is the source itself (the same name, an alias, a link)
// is refused before anything is created or truncated.
#include "fileops/copy_engine.hpp"

#include <new>

#include "core/session.hpp"
#include "fileops/progress_window.hpp"
#include "panels/scan.hpp"
#include "platform/dos.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

namespace dos = platform;

uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  uint8_t defaultKey, int placement, ui::Help helpTopic) {
  return ui::AskChoice(s, title, items,
                       {.defaultKey = defaultKey, .hideBar = false,
                        .placement = ui::OverPanel(placement), .help = helpTopic});
}

bool AskStopProcess(Session& s) {
  if (!ui::KeyPressed(s)) return false;
  uint8_t k = ui::GetKey(s);
  ui::FlushKeys(s);
  ui::Click(s);
  if (k != ui::key::Esc) return false;
  bool yes = ui::AskYesNo(s, "Stop process?", {.help = ui::Help::StopProcess});
  s.input.Cancelled = false;
  return yes;
}

namespace {

// The read-only question for a file whose attributes are already known.
bool ConfirmReadOnlyAttr(Session& s, int panel, std::string_view path, uint8_t attr,
                         bool silent) {
  if (!(attr & dos::AttrReadOnly)) return false;
  bool yes;
  if (s.settings.ExpertMode && !silent) {
    ui::Click(s);
    yes = ui::AskYesNo(s, "Readonly! Continue?", {.placement = ui::OverPanel(panel), .help = ui::Help::ReadOnly});
  } else if (s.settings.ExpertMode) {
    yes = true;
  } else {
    yes = false;
    ui::ShowMessage(s, ui::Msg::NonExpert);
  }
  if (!yes) return true;
  s.dos.SetAttr(path, static_cast<uint8_t>(attr & ~dos::AttrReadOnly));
  return false;
}

// PrepareTarget for a target whose attributes are already known.
bool PrepareTargetAttr(Session& s, std::string_view target, uint8_t attr, bool silent) {
  if (ConfirmReadOnlyAttr(s, s.prog.OtherPanel, target, attr, silent)) {
    s.fileops.flags.readOnlyDeclined = true;
    return true;
  }
  attr = static_cast<uint8_t>(attr & ~dos::AttrReadOnly);
  if (attr & dos::AttrSystem) {
    attr = static_cast<uint8_t>(attr & ~dos::AttrSystem);
    s.dos.SetAttr(target, attr);
  }
  if (attr & dos::AttrHidden) s.dos.SetAttr(target, static_cast<uint8_t>(attr & ~dos::AttrHidden));
  return false;
}

}  // namespace

bool ConfirmReadOnly(Session& s, int panel, std::string_view path, bool silent) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(path, attr) != dos::DosOk) return false;
  return ConfirmReadOnlyAttr(s, panel, path, attr, silent);
}

bool PrepareTarget(Session& s, std::string_view target, bool silent) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(target, attr) != dos::DosOk) return false;
  return PrepareTargetAttr(s, target, attr, silent);
}

bool TargetExists(Session& s, std::string_view path) {
  dos::SearchRec rec;
  return s.dos.FindFirst(path, dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem |
                                   dos::AttrArchive, rec) == dos::DosOk;
}

namespace {

// Runs the block loop; false on a read or write failure, a short write or a stop.
bool CopyBlocks(Session& s, int src, int dst, int64_t size, std::string_view source,
                std::string_view target, bool isCopy) {
  uint8_t* buffer = s.fileops.CopyBuffer.get();
  ProgressWindow w;
  OpenProgress(s, w, source, target, size, isCopy);
  bool ok = true;
  int64_t total = 0;
  auto lastPoll = std::chrono::steady_clock::now();
  for (;;) {
    size_t got = 0;
    int err = s.dos.Read(src, buffer, CopyBufferSize, got);
    if (err != dos::DosOk) {
      ok = false;
      break;
    }
    total += static_cast<int64_t>(got);
    if (got == 0) {
      UpdateProgress(s, w, total, true);
      break;
    }
    UpdateProgress(s, w, total, false);
    size_t put = 0;
    err = s.dos.Write(dst, buffer, got, put);
    if (err != dos::DosOk || put < got) {
      ok = false;
      break;
    }
    // A short read has reached the end of the file.
    if (got < CopyBufferSize) {
      UpdateProgress(s, w, total, true);
      break;
    }
    // A long file can be stopped between two blocks.
    auto now = std::chrono::steady_clock::now();
    if (now - lastPoll >= s.fileops.BlockPollInterval) {
      lastPoll = now;
      if (AskStopProcess(s)) {
        s.input.Cancelled = true;
        ok = false;
        break;
      }
    }
  }
  CloseProgress(s, w);
  return ok;
}

}  // namespace

bool CopyOneFile(Session& s, std::string_view source, std::string_view target, bool isCopy,
                 bool silent) {
  uint8_t attr = 0;
  if (source.size() > MaxPathLength || s.dos.GetAttr(source, attr) != dos::DosOk) return false;
  return CopyFoundFile(s, source, attr, target, isCopy, silent, false);
}

bool CopyFoundFile(Session& s, std::string_view source, uint8_t attr, std::string_view target,
                   bool isCopy, bool silent, bool targetAbsent) {
  auto& flags = s.fileops.flags;
  // A longer path would have to be cut, and a cut path names some other file.
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return false;
  if (!s.fileops.CopyBuffer) {
    s.fileops.CopyBuffer.reset(new (std::nothrow) uint8_t[CopyBufferSize]);
    if (!s.fileops.CopyBuffer) {
      flags.keepGoing = false;
      ui::ShowMessage(s, ui::Msg::InsufficientMemory);
      return false;
    }
  }
  flags.readOnlyDeclined = false;
  uint8_t targetAttr = 0;
  if (!targetAbsent && s.dos.GetAttr(target, targetAttr) == dos::DosOk) {
    // The target may be the source itself, under any of its names.
    if (s.dos.SameFile(source, target)) return false;
    if (PrepareTargetAttr(s, target, targetAttr, silent)) return flags.readOnlyDeclined;
  }

  attr &= dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrArchive;
  int src = -1;
  if (s.dos.Open(source, s.prog.ReadShareMode, src) != dos::DosOk) return false;
  uint32_t time = 0;
  s.dos.GetFileTime(src, time);
  int64_t size = 0, pos = 0;
  s.dos.Seek(src, 0, dos::SeekEnd, size);
  s.dos.Seek(src, 0, dos::SeekStart, pos);

  // The copy is created plain and gets the source's attributes once it is complete: a
  // failed copy can always be deleted, and a file system that cannot store hidden or
  // system still gets the bytes. Nothing is deleted when the target cannot be created:
  // whatever is there was not touched.
  int dst = -1;
  if (s.dos.Create(target, 0, dst) != dos::DosOk) {
    s.dos.Close(src);
    return false;
  }
  bool ok = CopyBlocks(s, src, dst, size, source, target, isCopy);
  s.dos.Close(src);
  // The time stamp is set on the open copy and kept when it is closed.
  if (ok) s.dos.SetFileTime(dst, time);
  if (s.dos.Close(dst) != dos::DosOk) ok = false;
  if (!ok) {
    if (s.dos.Delete(target) != dos::DosOk) {
      s.dos.SetAttr(target, 0);
      s.dos.Delete(target);
    }
    return false;
  }
  // A new file carries the archive bit and nothing else.
  if (attr != dos::AttrArchive) s.dos.SetAttr(target, attr);
  return true;
}

uint8_t AskOverwrite(Session& s) {
  return AskChoice(s, "File exists!",
                   {"Overwrite this file", "Skip this file", "All files processed"}, 'O',
                   s.prog.OtherPanel, ui::Help::FileExists);
}

bool RenameFile(Session& s, std::string_view source, std::string_view target,
                std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                bool silent) {
  auto& flags = s.fileops.flags;
  if (source.size() > MaxPathLength || target.size() > MaxPathLength) return false;
  // The target is the source under another name: there is nothing to do, and deleting
  // "the existing target" would delete the source.
  if (s.dos.SameFile(source, target)) return true;
  if (!noExistCheck && TargetExists(s, target)) {
    if (flags.overwriteAllMoves) {
      if (ConfirmReadOnly(s, s.prog.OtherPanel, checkPath, silent)) return true;
    } else {
      uint8_t c = AskOverwrite(s);
      if (c == 'S') return true;
      if (c != 'O' && c != 'A') {
        flags.moveContinue = false;
        s.input.Cancelled = true;
        return true;
      }
      if (c == 'A') flags.overwriteAllMoves = true;
      if (ConfirmReadOnly(s, s.prog.OtherPanel, checkPath, false)) return true;
    }
    s.dos.Delete(target);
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
    if (cleared) s.dos.SetAttr(source, attr);
    return false;
  }
  if (cleared) s.dos.SetAttr(target, attr);
  return true;
}

std::string EntryPath(Session& s, int index) {
  auto& p = s.ActiveP();
  if (index < 1 || index > static_cast<int>(p.Entries.size())) return {};
  return ui::AddBackslash(p.Path) + panels::PlainName(p.Entries[static_cast<size_t>(index - 1)]);
}

bool CopyPanelEntry(Session& s, int index, std::string_view target, bool isCopy) {
  auto& flags = s.fileops.flags;
  auto& p = s.ActiveP();
  if (index < 1 || index > static_cast<int>(p.Entries.size())) return false;
  std::string source = EntryPath(s, index);
  bool exists = TargetExists(s, target);
  // The source itself under another of its names: refused before any question.
  if (exists && s.dos.SameFile(source, target)) {
    ui::ShowMessage(s, isCopy ? ui::Msg::CopyFile : ui::Msg::MoveItem);
    return false;
  }
  if (exists && !flags.overwriteAll && !flags.newerOnly) {
    uint8_t c = AskOverwrite(s);
    if (c == 'A') {
      flags.overwriteAll = true;
    } else if (c != 'O') {
      if (c != 'S') flags.moveContinue = false;
      return false;
    }
  }
  if (!flags.keepGoing) return false;
  if (CopyOneFile(s, source, target, isCopy, false)) {
    // A move whose read-only target was left alone has not copied anything: the caller
    // must keep the source, so that case is a skip here.
    if (!isCopy && flags.readOnlyDeclined) return false;
    p.Entries[static_cast<size_t>(index - 1)].Tagged = false;
    return true;
  }
  if (!s.input.Cancelled) {
    ui::ShowMessage(s, isCopy ? ui::Msg::CopyFile : ui::Msg::MoveItem);
  } else if (!isCopy) {
    // Stopped inside the file: the move command ends as after Esc in "File exists!".
    flags.moveContinue = false;
  }
  return false;
}

}  // namespace pellmar::fileops
