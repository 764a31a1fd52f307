// Printing files. The bytes go to the port as they are: the setup string, then each file
// up to its end and a form feed. A file that cannot be read gives the low beep and the
// next file is printed; a port that cannot be opened, stops taking bytes or whose printer
// command fails is told in the error box, and the files not printed stay tagged.
#include "panels/print_files.hpp"

#include <string>

#include "config/config_file.hpp"
#include "panels/cursor.hpp"
#include "panels/scan.hpp"
#include "panels/tags.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

constexpr size_t Block = 16384;

std::string ErrorWords(int err) {
  switch (err) {
    case platform::ErrFileNotFound:
    case platform::ErrPathNotFound:
      return "its file's directory does not exist";
    case platform::ErrAccessDenied:
      return "no printer there or no write rights";
    case platform::ErrDiskFull:
      return "disk full";
    case platform::ErrWriteFault:
      return "the printer command failed";
    default:
      return "error " + std::to_string(err);
  }
}

void PortError(Session& s, const std::string& port, int err) {
  ui::ShowMessage(s, ui::Msg::PrintDetail, {.detail = " to " + port + "; " + ErrorWords(err)});
}

enum class FileOutcome { Printed, Unreadable, PortFailed };

// Copies one file to the printer; err is the printer's error when it stopped taking bytes.
FileOutcome PrintOne(Session& s, int printer, const std::string& path, int& err) {
  int in = -1;
  if (s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), in) !=
      platform::DosOk)
    return FileOutcome::Unreadable;
  std::string buffer(Block, '\0');
  FileOutcome outcome = FileOutcome::Printed;
  for (;;) {
    size_t got = 0, put = 0;
    if (s.dos.Read(in, buffer.data(), Block, got) != platform::DosOk) {
      outcome = FileOutcome::Unreadable;
      break;
    }
    if (got == 0) break;
    err = s.dos.Write(printer, buffer.data(), got, put);
    if (err == platform::DosOk && put != got) err = platform::ErrDiskFull;
    if (err != platform::DosOk) {
      outcome = FileOutcome::PortFailed;
      break;
    }
  }
  (void)s.dos.Close(in);  // read only
  return outcome;
}

}  // namespace

void PrintFiles(Session& s, int n) {
  auto& p = s.panel[static_cast<size_t>(n)];
  TagTotals tags = TaggedSummary(s, p);
  if (p.Current < 1 || p.Current > p.Count) return ui::ErrorBuzz(s);
  const FileEntry& cur = p.Entries[static_cast<size_t>(p.Current - 1)];
  if (IsPlaceholder(cur) || (!tags.Any && IsDirectory(cur))) return ui::ErrorBuzz(s);

  std::string setup = s.settings.PrinterSetup;
  if (ui::PromptBox(s, " Setup string ", setup, {.width = 19, .help = ui::Help::Print}).cancelled)
    return;
  s.settings.PrinterSetup = setup;
  (void)config::SaveSettings(s, false);  // the string is used now whether or not it was stored
  uint8_t k =
      ui::AskChoice(s, "LPT?", {"1", "2", "3"}, {.defaultKey = '1', .help = ui::Help::Print});
  if (k < '1' || k > '3') return;
  const std::string port = std::string("LPT") + static_cast<char>(k);

  int printer = -1;
  if (int err = s.dos.Open(port, platform::OpenWrite, printer); err != platform::DosOk) {
    ui::ErrorBuzz(s);
    return PortError(s, port, err);
  }
  int err = platform::DosOk;
  size_t put = 0;
  if (!setup.empty()) err = s.dos.Write(printer, setup.data(), setup.size(), put);

  const std::string dir = PanelDirectory(s, p);
  const int first = s.panels.RangeFirst, last = s.panels.RangeLast;
  for (int i = first; i <= last && i <= p.Count && err == platform::DosOk; ++i) {
    FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
    if (tags.Any && !e.Tagged) continue;
    if (IsDirectory(e) || IsPlaceholder(e)) continue;
    p.Row += i - p.Current;
    p.Current = i;
    PlaceWindow(s, n, true, true);
    FileOutcome outcome = PrintOne(s, printer, dir + PlainName(e), err);
    if (outcome == FileOutcome::PortFailed) break;
    if (outcome == FileOutcome::Printed)
      e.Tagged = false;
    else
      ui::ErrorBuzz(s);
    err = s.dos.Write(printer, "\f", 1, put);
  }
  int closeErr = s.dos.Close(printer);
  if (err == platform::DosOk) err = closeErr;
  p.FullRedraw = true;
  if (err != platform::DosOk) PortError(s, port, err);
}

}  // namespace pellmar::panels
