// Opening the entry under the cursor in the internal editor or viewer.
#include "editor/editor_entry.hpp"

#include "editor/editor.hpp"
#include "panels/scan.hpp"
#include "platform/keys.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

namespace {

namespace k = key;
constexpr const char* Internal = "{Internal}";

bool InternalEditor(const Session& s) {
  return s.settings.EditorCommand == Internal || s.settings.InternalEditorOnF4;
}

// The full DOS name of the file under the cursor, or empty on a directory or the
// placeholder.
std::string EntryFile(Session& s, int n) {
  auto& p = s.panel[static_cast<size_t>(n)];
  if (p.Current < 1 || p.Current > p.Count || p.Current > static_cast<int>(p.Entries.size()))
    return {};
  const auto& e = p.Entries[static_cast<size_t>(p.Current - 1)];
  if (panels::IsPlaceholder(e) || panels::IsDirectory(e)) return {};
  return ui::AddBackslash(p.Path) + panels::PlainName(e);
}

void Open(Session& s, const std::string& name, ui::EditorKind kind) {
  EditResult r = EditFullScreen(s, name, kind);
  if (r.Saved) {
    // The file's size and time changed: both panels read their directories again.
    s.loop.ReloadActive = true;
    s.loop.ReloadOther = s.OtherP().Visible;
    s.loop.EndRequest = true;
  }
}

}  // namespace

bool OpenEntryInternal(Session& s, int n, uint8_t key) {
  const auto& st = s.settings;
  ui::EditorKind kind;
  switch (key) {
    case k::F4:
      if (!InternalEditor(s)) return false;
      kind = ui::EditorKind::FullEdit;
      break;
    case k::AltF4:
      if (st.InternalEditorOnF4 && st.EditorCommand != Internal) return false;
      kind = ui::EditorKind::FullEdit;
      break;
    case k::F3:
      if (st.Viewer1Command != Internal) return false;
      kind = ui::EditorKind::View;
      break;
    case k::AltF3:
      if (st.Viewer2Command != Internal) return false;
      kind = ui::EditorKind::View;
      break;
    default:
      return false;
  }
  std::string file = EntryFile(s, n);
  if (file.empty()) {
    ui::ErrorBuzz(s);
    return true;
  }
  Open(s, file, kind);
  return true;
}

}  // namespace pellmar::editor
