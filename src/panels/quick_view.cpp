// Quick view of the file under the active panel's cursor, drawn over the other panel.
#include "panels/quick_view.hpp"

#include "config/color_sets.hpp"
#include "panels/scan.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

constexpr size_t ReadChunk = 4096;
constexpr size_t ReadLimit = 64 * 1024;  // enough for a screen of lines; long lines are cut

}  // namespace

// Once a line has been collected, a later read error is dropped and the call returns 0. An empty
// file also gives 0 with no lines, so callers must not index lines on success alone.
int ReadFirstLines(Session& s, std::string_view path, int maxLines,
                   std::vector<std::string>& lines) {
  lines.clear();
  int handle = -1;
  int err =
      s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle);
  if (err != 0) return err;
  std::string line;
  // Tells an empty last line from none at all: "A\n" yields one line, while "A\n\r" yields two,
  // the second empty, because the CR sets open though it is not stored.
  bool open = false;  // a line has begun
  size_t total = 0;
  char buffer[ReadChunk];
  bool done = false;
  // The break at maxLines leaves only the inner loop; this test then ends the reading.
  while (!done && static_cast<int>(lines.size()) < maxLines && total < ReadLimit) {
    size_t got = 0;
    err = s.dos.Read(handle, buffer, sizeof buffer, got);
    if (err != 0 || got == 0) break;
    total += got;
    for (size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c == 0x1A) {
        done = true;
        break;
      }
      if (c == '\n') {
        lines.push_back(std::move(line));
        line.clear();
        open = false;
        if (static_cast<int>(lines.size()) >= maxLines) break;
      } else {
        open = true;
        // CR is dropped here with the other control characters, so CR LF needs no case of its own.
        if (c >= 32 && c <= 126) line += static_cast<char>(c);
      }
    }
  }
  // Keeps a last line without LF, whether end of file, Ctrl+Z, a read error or ReadLimit cut it
  // short.
  if (open && static_cast<int>(lines.size()) < maxLines) lines.push_back(std::move(line));
  (void)s.dos.Close(handle);  // read only
  return lines.empty() ? err : 0;
}

void DrawQuickView(Session& s) {
  const PanelState& o = s.OtherP();
  const PanelState& a = s.ActiveP();
  if (!o.Visible) return;
  const ui::ColorSet& set = config::CurrentSet(s);
  const int bottom = s.prog.PanelBottomRow;
  // Cleared before the early returns below, so no text of the previous entry stays behind.
  ui::FillBox(s, o.TextColumn, 2, o.RightColumn - 1, bottom - 1, set[3]);
  if (a.Count < 1) return;
  const FileEntry& e = EntryAt(a, a.Current);
  if (IsPlaceholder(e)) return;
  if (IsDirectory(e)) {
    ui::PutText(s, "{Directory}", 8, o.TextColumn + 13, set[1]);
    return;
  }
  const std::string ext = KeyExtension(e);
  // Keys may hold lower-case names, depending on the LowerCaseNames setting.
  if (ui::UpperText(ext) == "COM" || ui::UpperText(ext) == "EXE") {
    ui::PutText(s, "{DOS program}", 8, o.TextColumn + 12, set[1]);
    return;
  }
  std::vector<std::string> lines;
  // With bottom 23 this is 20 lines, on rows 2 to 21.
  const int rows = bottom - 3;  // rows 2 .. bottom - 2
  if (ReadFirstLines(s, PanelDirectory(s, a) + PlainName(e), rows, lines) != 0) return;
  const int width = o.RightColumn - o.TextColumn;
  for (size_t i = 0; i < lines.size(); ++i)
    ui::PutText(s, std::string_view(lines[i]).substr(0, static_cast<size_t>(std::min(38, width))),
                static_cast<int>(i) + 2, o.TextColumn, set[3]);
}

}  // namespace pellmar::panels
