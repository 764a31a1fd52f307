// Delete, RmDir and Total on the active panel.
//
// Deleting a directory wipes its substructure through the tree walker (only in expert
// mode when it is not empty); a directory that is a link is removed itself, never what
// it points to.
#include "fileops/delete.hpp"

#include <algorithm>
#include <limits>

#include "fileops/command_helpers.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/tree_walker.hpp"
#include "panels/cursor.hpp"
#include "panels/panel_state.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

namespace dos = platform;

namespace {

bool AnyTagged(const panels::PanelState& p) {
  return std::any_of(p.Entries.begin(), p.Entries.end(),
                     [](const panels::FileEntry& e) { return e.Tagged; });
}

panels::FileEntry* CurrentEntry(panels::PanelState& p) {
  if (p.Current < 1 || p.Current > static_cast<int>(p.Entries.size())) return nullptr;
  return &p.Entries[static_cast<size_t>(p.Current - 1)];
}

}  // namespace

bool DeleteFile(Session& s, std::string_view path) {
  uint8_t attr = 0;
  if (s.dos.GetAttr(path, attr) != dos::DosOk) return false;
  // Of the attributes only read-only stands in the way of a delete; hidden and system
  // are left alone, since clearing them may need what the file system cannot store.
  bool cleared = (attr & dos::AttrReadOnly) &&
                 s.dos.SetAttr(path, static_cast<uint8_t>(attr & ~dos::AttrReadOnly)) == dos::DosOk;
  if (s.dos.Delete(path) == dos::DosOk) return true;
  if (cleared) (void)s.dos.SetAttr(path, attr);  // a file that stays keeps its read-only bit
  return false;
}

bool DeleteItem(Session& s, std::string_view path, bool tagged) {
  auto& f = s.fileops;
  if (!(tagged && f.DeleteAskedOnce)) {
    std::string q = "Delete ";
    q += (!tagged && f.DeleteEntryIsDir) ? "directory" : "file";
    if (tagged) q += "s";
    q += "?";
    bool yes = ui::AskYesNo(s, q,
                            {.placement = ui::OverPanel(s.prog.ActivePanel),
                             .help = tagged ? ui::Help::DeleteTagged : ui::Help::DeleteOne});
    if (!yes) {
      s.input.Cancelled = true;
      return false;
    }
    if (tagged) f.DeleteAskedOnce = true;
  }
  DialogUi dialogs(s);
  if (f.DeleteEntryIsDir) {
    Outcome wiped = WalkTree(s, dialogs, path, {}, WalkMode::Wipe, {.askWipe = true});
    if (wiped == Outcome::Declined) {
      s.input.Cancelled = true;
      return false;
    }
    ui::FKeyBar(s, ui::BarState::Plain);
    // A walk cut short (a level too deep to enter) has not removed the directory.
    return wiped == Outcome::Done;
  }
  // A link is removed itself: the read-only bit it shows is that of the file it points
  // to, which a delete of the link must neither ask about nor change.
  dos::SearchRec rec;
  bool link = s.dos.FindFirst(
                  path, dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrArchive,
                  rec) == dos::DosOk &&
              rec.IsLink;
  uint8_t attr = 0;
  bool known = !link && s.dos.GetAttr(path, attr) == dos::DosOk;
  if (!link && ConfirmReadOnly(s, dialogs, s.prog.ActivePanel, path, false)) return true;
  if (s.dos.Delete(path) == dos::DosOk) return true;
  // The question cleared the read-only bit; a file that stays keeps it.
  if (known && (attr & dos::AttrReadOnly)) (void)s.dos.SetAttr(path, attr);
  return false;
}

void DeleteCommand(Session& s) {
  auto& f = s.fileops;
  auto& p = s.ActiveP();
  s.input.Cancelled = false;
  f.DeleteAskedOnce = false;
  bool tagged = AnyTagged(p);
  panels::FileEntry* cur = CurrentEntry(p);
  if (!tagged && (!cur || panels::IsParent(*cur) || panels::IsPlaceholder(*cur))) {
    ui::Click(s);
    return;
  }
  int first = tagged ? 1 : p.Current;
  int last = tagged ? static_cast<int>(p.Entries.size()) : p.Current;
  int deleted = 0, lastDeleted = 0;
  for (int i = first; i <= last && !s.input.Cancelled; ++i) {
    auto& e = p.Entries[static_cast<size_t>(i - 1)];
    if (tagged && !e.Tagged) continue;
    if (AskStopProcess(s)) break;
    f.DeleteIndex = i;
    f.DeleteEntryIsDir = panels::IsDirectory(e);
    panels::MoveCursorTo(s, s.prog.ActivePanel, i);
    const std::string path = EntryPath(s, i);
    // The entry must still name the file it was read from; otherwise the panel is stale.
    if (!EntryStillThere(s, path, e)) {
      ui::ShowMessage(s, ui::Msg::RemoveItem);
      continue;
    }
    // The other panel may show a directory inside the one wiped: it goes up once it is gone.
    const bool otherInside = f.DeleteEntryIsDir && LiesWithin(s, DirOf(s, s.prog.OtherPanel), path);
    if (DeleteItem(s, path, tagged)) {
      ++deleted;
      lastDeleted = i;
      e.Tagged = false;
      s.loop.ReloadActive = true;
      if (otherInside) s.loop.ReloadOther = true;
    } else if (!s.input.Cancelled) {
      ui::ShowMessage(s, ui::Msg::RemoveItem);
    }
  }
  if (deleted > 0) {
    panels::MoveCursorTo(s, s.prog.ActivePanel, std::max(1, lastDeleted - deleted + 1));
    p.SavedCurrent = p.Current;
    s.loop.ReloadActive = true;
    if (SameDirectories(s)) s.loop.ReloadOther = true;
  }
}

namespace {

// Adds up the sizes of the files a walk finds.
struct SizeSum : WalkVisitor {
  int64_t total = 0;
  bool File(std::string_view, std::string_view, uint8_t, int64_t size) override {
    total += size;
    return true;
  }
};

}  // namespace

void TotalCommand(Session& s) {
  auto& p = s.ActiveP();
  panels::FileEntry* cur = CurrentEntry(p);
  if (!cur || !panels::IsDirectory(*cur) || panels::IsParent(*cur) || panels::IsPlaceholder(*cur)) {
    ui::Click(s);
    return;
  }
  SizeSum sum;
  DialogUi dialogs(s);
  Outcome o =
      WalkTree(s, dialogs, EntryPath(s, p.Current), {}, WalkMode::TotalSize, {.visitor = &sum});
  ui::FKeyBar(s, ui::BarState::Plain);
  // Only a whole walk gives a total: a part of the tree that could not be read would
  // make it too small.
  if (o != Outcome::Done) return;
  // The size field of an entry holds at most 2 GB.
  cur->Size =
      static_cast<int32_t>(std::min<int64_t>(sum.total, std::numeric_limits<int32_t>::max()));
  if (p.FullMode && p.Current < static_cast<int>(p.Entries.size())) {
    panels::MoveCursorTo(s, s.prog.ActivePanel, p.Current + 1);
  }
  panels::RedrawPanel(s, s.prog.ActivePanel);
}

}  // namespace pellmar::fileops
