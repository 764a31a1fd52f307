// The tree list window. Every step draws only the rows that changed: the cursor line
// stays in the middle row, so a step that scrolls redraws the text rows, and one that
// does not (near the ends) redraws the two rows the cursor left and reached.
#include "tree/tree_list.hpp"

#include <algorithm>

#include "editor/help_viewer.hpp"
#include "platform/keys.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::tree {

namespace k = key;

namespace {

// One run of the window, borrowing the session, table and request. Table lines count from 1. Go
// moves line, Clamp bounds it, Scroll derives top from it, and only then are rows drawn;
// RunTreeList must set the layout and last before the first draw.
struct Window {
  Session& s;
  const TreeTable& t;
  const TreeListRequest& req;
  int first = RootLine, last = RootLine;  // the lines the cursor can reach
  int line = RootLine, top = 1;
  int textTop = 0, height = 0, textLeft = 0, width = 0;
  std::string prefix;  // typed so far, upper case

  std::string Text(int n) const {
    if (n < 1 || n > t.Count()) return {};
    return t.Line(n).Graphics + t.Line(n).Name;
  }
  uint8_t Color(ui::Slot slot) const { return ui::SlotColor(s.screen, slot); }

  // A very short table can leave last below first, and std::clamp needs its bounds in order, hence
  // the max.
  void Clamp() { line = std::clamp(line, first, std::max(first, last)); }
  // The cursor line in the middle row, as far as the text allows.
  void Scroll() {
    top = t.Count() <= height ? 1 : std::clamp(line - (height - 1) / 2, 1, t.Count() - height + 1);
  }

  void DrawRow(int n) {
    int row = textTop + n - top;
    if (row < textTop || row >= textTop + height) return;
    std::string text = ui::PadRight(Text(n).substr(0, static_cast<size_t>(width)), width);
    ui::PutText(s, text, row, textLeft, Color(ui::Slot::SetupLabel));
    if (n != line) return;
    // The cursor line's name stands out, and the part typed so far blinks.
    size_t connectors = t.Line(n).Graphics.size();
    int nameLen = std::min<int>(static_cast<int>(t.Line(n).Name.size()),
                                width - static_cast<int>(connectors));
    if (nameLen <= 0) return;
    int col = textLeft + static_cast<int>(connectors);
    ui::PaintAttr(s, nameLen, row, col, Color(ui::Slot::MenuBar));
    int typed = std::min<int>(static_cast<int>(prefix.size()), nameLen);
    if (typed > 0)
      ui::PaintAttr(s, typed, row, col, static_cast<uint8_t>(Color(ui::Slot::MenuBar) | 0x80));
  }

  void DrawAll() {
    for (int n = top; n < top + height; ++n) {
      if (n <= t.Count()) {
        DrawRow(n);
      } else {
        ui::PutText(s, ui::Spaces(width), textTop + n - top, textLeft, Color(ui::Slot::SetupLabel));
      }
    }
  }

  void DrawTopLine() {
    const ui::Rect& f = req.Frame;
    int inner = f.X2 - f.X1 - 1;
    std::string line(static_cast<size_t>(inner), '\xC4');
    // Nine lines are not scanned directories: the eight of FillHeader, "Root" included, and the
    // end marker. A table of 12 lines shows 3.
    std::string count = ui::IntText(std::max(0, t.Count() - 9));
    std::string path = req.PathOf ? req.PathOf(this->line) : std::string();
    int room = f.X2 - f.X1 + 1 - 6;
    if (static_cast<int>(path.size()) > room) path = ui::CutRight(path, room);
    path = " " + path + " ";
    line.replace(0, std::min(line.size(), count.size()), count.substr(0, line.size()));
    int at = std::max(static_cast<int>(count.size()), (inner - static_cast<int>(path.size())) / 2);
    // A path that does not fit after the count is left out; replace would otherwise lengthen the
    // line past the frame.
    if (at + static_cast<int>(path.size()) <= inner)
      line.replace(static_cast<size_t>(at), path.size(), path);
    ui::PutText(s, line, f.Y1, f.X1 + 1, Color(ui::Slot::DialogFrame));
  }

  void DrawHints() {
    const ui::Rect& f = req.Frame;
    // The literals are split before an F because a hex escape takes in every hex digit after it:
    // \x03F1 would be one escape, not a code and the text F1.
    std::string hints =
        "\x03"
        "F1\x03\x01Help \x03"
        "F2\x03\x01"
        "Find \x03"
        "F3\x03\x01Next \x03"
        "F5\x03\x01Make";
    ui::LoadBarQuartet(s);
    ui::PutMarkedText(s, hints, f.Y2, f.X1 + 2, s.screen.MarkAttrs);
    ui::LoadNormalQuartet(s);
  }

  // Moves the cursor to n and draws what changed.
  void Go(int n) {
    // line changes before DrawRow(old) runs, so the old row is painted without the highlight; a
    // moved top shifts every row.
    int old = line, oldTop = top;
    line = n;
    Clamp();
    Scroll();
    if (top != oldTop) {
      DrawAll();
    } else {
      DrawRow(old);
      DrawRow(line);
    }
    DrawTopLine();
  }

  bool NameStarts(int n) const {
    return platform::DosUpper(t.Line(n).Name).compare(0, prefix.size(), prefix) == 0;
  }

  void TypeChar(uint8_t ch) {
    // Names in the table are cut to MaxTreeName, so a longer prefix could match none.
    if (prefix.size() >= static_cast<size_t>(MaxTreeName)) return ui::Click(s);
    if (prefix.empty()) line = first;
    prefix += static_cast<char>(platform::DosUpper(ch));
    // The cursor line is tested first: when S has led to SRC, typing R stays there, while Y goes
    // on down to a name such as SYSTEM.
    for (int n = line; n <= last; ++n) {
      if (NameStarts(n)) return Go(n);
    }
    // A miss drops the whole prefix, so the next character starts a new search at the first line.
    prefix.clear();
    ui::Click(s);
    Go(line);
  }

  // The directory search: a line holding the text anywhere, from `from` on.
  bool FindFrom(int from, const std::string& text) {
    std::string want = platform::DosUpper(text);
    for (int n = std::max(from, first); n <= last; ++n) {
      // The search starts behind the connectors so that their bytes cannot match. An empty text
      // would match at once, so the callers test for it first.
      if (platform::DosUpper(Text(n)).find(want, t.Line(n).Graphics.size()) != std::string::npos) {
        Go(n);
        return true;
      }
    }
    ui::Click(s);
    return false;
  }
};

}  // namespace

int RunTreeList(Session& s, const TreeTable& t, const TreeListRequest& request) {
  Window w{s, t, request};
  const ui::Rect& f = request.Frame;
  w.textTop = f.Y1 + 1;
  w.height = f.Y2 - f.Y1 - 1;
  w.textLeft = f.X1 + 2;
  w.width = f.X2 - w.textLeft;
  w.last = t.Count() - 1;  // the end marker cannot be reached
  w.line = request.StartLine;
  // A StartLine of 0, which FindCurrentLine returns for a directory it cannot find, becomes
  // RootLine here.
  w.Clamp();
  w.Scroll();
  w.DrawAll();
  w.DrawTopLine();
  w.DrawHints();
  std::string& lastFind = s.panels.TreeFindText;
  for (;;) {
    ui::HideCursor(s);
    uint8_t key = ui::WaitKey(s, false);
    if (s.input.InputClosed) return 0;
    bool keepPrefix = false;
    switch (key) {
      case k::Enter:
        return w.line;
      case k::Esc:
      case k::F10:
        return 0;
      case k::F5:
        return -1;
      case k::F1:
        editor::ShowHelp(s, ui::Help::Tree);
        keepPrefix = true;
        break;
      case k::F2: {
        std::string text = w.prefix.empty() ? lastFind : w.prefix;
        ui::PromptResult r =
            ui::PromptBox(s, " Find dir ", text, {.width = 12, .maxLength = 12, .upperCase = true});
        if (!r.cancelled && !text.empty()) {
          lastFind = text;
          w.FindFrom(w.first, text);
        }
        keepPrefix = true;
        break;
      }
      case k::F3: {
        std::string text = w.prefix.empty() ? lastFind : w.prefix;
        if (text.empty()) {
          ui::Click(s);
        } else {
          // Starting below the cursor keeps F3 from finding the same line again. The search does
          // not wrap: after the last match it clicks and the cursor stays.
          w.FindFrom(w.line + 1, text);
        }
        keepPrefix = true;
        break;
      }
      case k::Up:
        w.Go(w.line - 1);
        break;
      case k::Down:
        w.Go(w.line + 1);
        break;
      case k::PgUp:
        w.Go(w.line - (w.height - 1));
        break;
      case k::PgDn:
        w.Go(w.line + (w.height - 1));
        break;
      case k::Home:
      case k::Left:
      case k::CtrlPgUp:
      case k::CtrlHome:
        w.Go(w.first);
        break;
      case k::End:
      case k::Right:
      case k::CtrlPgDn:
      case k::CtrlEnd:
        w.Go(w.last);
        break;
      default:
        if (key >= 32 && key < 127) {
          w.TypeChar(key);
          keepPrefix = true;
        } else {
          ui::Click(s);
        }
        break;
    }
    // Keys other than characters, F1, F2 and F3 end the typed prefix; the redraw takes the
    // blinking off the cursor line.
    if (!keepPrefix && !w.prefix.empty()) {
      w.prefix.clear();
      w.DrawRow(w.line);
    }
  }
}

}  // namespace pellmar::tree
