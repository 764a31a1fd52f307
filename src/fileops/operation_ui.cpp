// The dialogs of the copy engine and the tree walker.
#include "fileops/operation_ui.hpp"

#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

// Forwards to the general menu with the key bar left showing. The qualified ui:: call matters:
// this function has the same name, and the menu is built over whichever panel the caller names.
uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  uint8_t defaultKey, int placement, ui::Help helpTopic) {
  return ui::AskChoice(s, title, items,
                       {.defaultKey = defaultKey,
                        .hideBar = false,
                        .placement = ui::OverPanel(placement),
                        .help = helpTopic});
}

bool AskStopProcess(Session& s) {
  // With no key waiting the poll returns at once, so it can run between files and blocks without
  // holding up the work.
  if (!ui::KeyPressed(s)) return false;
  uint8_t k = ui::GetKey(s);
  // The rest of the typed-ahead keys go before the question opens, so none of them can answer it.
  ui::FlushKeys(s);
  ui::Click(s);
  if (k != ui::key::Esc) return false;
  bool yes = ui::AskYesNo(s, "Stop process?", {.help = ui::Help::StopProcess});
  // The answer travels only in the return value. A Cancelled flag left set by the question would
  // otherwise look like a cancelled command after the user chose to go on.
  s.input.Cancelled = false;
  return yes;
}

uint8_t AskOverwrite(Session& s) {
  return AskChoice(s, "File exists!",
                   {"Overwrite this file", "Skip this file", "All files processed"}, 'O',
                   s.prog.OtherPanel, ui::Help::FileExists);
}

OverwriteAnswer DialogUi::AskOverwrite() {
  // The namespace must be spelled out, because inside the class the plain name finds this member
  // and hides the free function.
  switch (fileops::AskOverwrite(s_)) {
    case 'O':
      return OverwriteAnswer::Overwrite;
    case 'S':
      return OverwriteAnswer::Skip;
    case 'A':
      return OverwriteAnswer::All;
    // Esc gives 0, which lands here and becomes Cancel, not Skip.
    default:
      return OverwriteAnswer::Cancel;
  }
}

// The path is ignored: the question does not name the file, and only the panel decides where it
// appears.
bool DialogUi::AskReadOnly(int panel, std::string_view) {
  Session& s = s_;
  ui::Click(s);
  return ui::AskYesNo(s, "Readonly! Continue?",
                      {.placement = ui::OverPanel(panel), .help = ui::Help::ReadOnly});
}

void DialogUi::NotExpert() { ui::ShowMessage(s_, ui::Msg::NonExpert); }

void DialogUi::OutOfMemory() { ui::ShowMessage(s_, ui::Msg::InsufficientMemory); }

void DialogUi::CopyFailed(bool isCopy) {
  ui::ShowMessage(s_, isCopy ? ui::Msg::CopyFile : ui::Msg::MoveItem);
}

bool DialogUi::StopRequested() { return AskStopProcess(s_); }

WipeAnswer DialogUi::AskWipe() {
  Session& s = s_;
  ui::Chime(s);
  uint8_t c = AskChoice(s, "Wipe entire substructure?", {"Yes", "Ok, but keep directories", "No"},
                        'N', s.prog.ActivePanel, ui::Help::Wipe);
  if (c == 'Y') return WipeAnswer::Yes;
  if (c == 'O') return WipeAnswer::KeepDirectories;
  // Everything except 'Y' and 'O', including the 0 after Esc, ends as No, so a wipe needs an
  // explicit choice.
  return WipeAnswer::No;
}

void DialogUi::DropTypedKeys() {
  if (ui::KeyPressed(s_)) ui::FlushKeys(s_);
}

void DialogUi::CopyStarted(std::string_view source, std::string_view target, int64_t size,
                           bool isCopy) {
  // One DialogUi can serve many files in turn, so each copy starts with a fresh window state.
  // CopyEnded must have closed the previous box first, since its handle is overwritten here.
  w_ = ProgressWindow{};
  OpenProgress(s_, w_, source, target, size, isCopy);
}

void DialogUi::CopyProgress(int64_t total, bool done) { UpdateProgress(s_, w_, total, done); }

void DialogUi::CopyEnded() { CloseProgress(s_, w_); }

void DialogUi::WalkEntered(std::string_view dir) {
  ui::FKeyBar(s_, ui::BarState::Message, ui::StripBackslash(dir));
  PresentThrottled(s_, false);
}

}  // namespace pellmar::fileops
