// The network log and the to-do file.
//
// The lock: while a user edits the log, that user's Pellmar holds the lock file open
// with everything denied to others (an exclusive lock on it), so a second Pellmar that
// tries gets message 300. The lock belongs to the open file, so it ends with the program
// that holds it, also when that program crashes: a lock file left behind by a crashed
// Pellmar holds no lock and is simply taken by the next user. The file is removed while
// it is still held, so that no one can lock a file that is about to disappear.
#include "lists/network_log.hpp"

#include "config/config_file.hpp"
#include "editor/editor.hpp"
#include "lists/lists_state.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/help_topics.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::lists {

namespace {

constexpr int LockAttempts = 4;  // a lock file that others create and remove meanwhile

// Takes the lock on the log: opens (making it first when there is none) the lock file
// with all access denied to others. The handle on success, else the message to show.
bool TakeLogLock(Session& s, const std::string& lock, int& handle, ui::Msg& message) {
  const auto mode = static_cast<uint8_t>(platform::OpenRead | s.prog.ShareExclusiveMode);
  for (int attempt = 0; attempt < LockAttempts; ++attempt) {
    platform::DosError err = s.dos.Open(lock, mode, handle);
    if (err == platform::DosOk) return true;
    if (err == platform::ErrPathNotFound) break;
    if (err != platform::ErrFileNotFound) {
      message = ui::Msg::LogInUse;
      return false;
    }
    int made = -1;
    platform::DosError ce = s.dos.CreateNew(lock, platform::AttrArchive, made);
    if (ce == platform::DosOk) {
      (void)s.dos.Close(made);  // empty: nothing to lose
    } else if (ce == platform::ErrPathNotFound) {
      break;
    } else if (ce != platform::ErrFileExists) {
      // No one holds the log: the directory does not let this user make the lock file.
      message = ui::Msg::NoWriteRights;
      return false;
    }
  }
  // The log's directory itself is missing: saying that another user has the log would
  // send the user looking for someone who is not there.
  message = ui::Msg::NoSuchDirectory;
  return false;
}

}  // namespace

std::string LogDirectory(const Session& s) {
  if (s.network.NetworkMode) {
    if (!s.network.NetworkSharedDirectory.empty())
      return ui::AddBackslash(s.network.NetworkSharedDirectory);
    return ui::AddBackslash(s.prog.ProgramDirectory);
  }
  // One user: the log lies with that user's files, which is the program directory unless
  // the program is installed where its user may not write.
  if (!s.prog.UserFileStem.empty()) return ui::AddBackslash(ui::PathPart(s.prog.UserFileStem, 1));
  return ui::AddBackslash(s.prog.ProgramDirectory);
}

int32_t LogFileStamp(Session& s) {
  platform::SearchRec rec;
  const uint8_t any =
      platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
  if (s.dos.FindFirst(LogDirectory(s) + s.prog.LogFileName, any, rec) != platform::DosOk) return 0;
  return static_cast<int32_t>(rec.Time);
}

void OpenNoteFile(Session& s, NoteFile which) {
  if (which == NoteFile::Todo) {
    s.editor.TodoFileMode = true;
    editor::EditFullScreen(s, s.prog.UserFileStem + s.prog.TodoExtension, ui::EditorKind::FullEdit);
    s.editor.TodoFileMode = false;
    return;
  }
  const std::string dir = LogDirectory(s);
  const std::string lock = dir + s.prog.LockFileName;
  int handle = -1;
  ui::Msg message = ui::Msg::LogInUse;
  if (!TakeLogLock(s, lock, handle, message)) {
    ui::ShowMessage(s, message);
    return;
  }
  s.editor.LogFileMode = true;
  editor::EditFullScreen(s, dir + s.prog.LogFileName, ui::EditorKind::FullEdit);
  s.editor.LogFileMode = false;
  (void)s.dos.Delete(lock);   // a lock file that stays behind holds no lock once closed
  (void)s.dos.Close(handle);  // opened for reading: nothing to flush
  s.settings.LastLogStamp = LogFileStamp(s);
  s.network.CurrentLogStamp = s.settings.LastLogStamp;
  (void)config::SaveSettings(s, false);  // as in DOS: the stamp is stored when it can be
  s.lists.LogNoticeShown = false;
}

void NetworkLogNotice(Session& s) {
  auto& l = s.lists;
  if (l.LogNoticeShown) return;
  // Not over another question: it would take the box of an open menu, and a stuffed
  // Ctrl+N would be that dialog's key. It comes once the dialog has closed.
  const auto& sc = s.screen;
  if (sc.MenuBox.Open || sc.PromptBox2.Open || sc.MessageBox.Open) return;
  l.LogNoticeShown = true;
  if (!s.settings.LogNotifications) return;
  ui::Click(s);
  if (ui::AskYesNo(s, "\xFB Network log update; view it now?",
                   {.defaultYes = true, .hideBar = true, .help = ui::Help::NetworkLogUpdate}))
    ui::StuffKeys(s, {ui::key::CtrlN});
}

}  // namespace pellmar::lists
