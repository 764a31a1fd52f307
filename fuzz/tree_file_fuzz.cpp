// Fuzz target for the readers of the tree file and of the found-files list file: any
// bytes must give a table within its limits whose every line leads to a path and back
// without a crash, and a list within the menu's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panels/found_list.hpp"
#include "tree/tree_table.hpp"
#include "ui/text_lines.hpp"

using namespace pellmar;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  bool cut = false;
  tree::TreeTable t = tree::ParseTreeFile(text, &cut);
  Check(t.Count() <= tree::MaxTreeLines);
  for (int n = 1; n <= t.Count(); ++n) {
    const tree::TreeLine& l = t.Line(n);
    Check(l.Graphics.size() <= 12 && l.Name.size() <= 12 && l.Level >= -1 &&
          l.Level < tree::MaxReadLine);
    std::string path = tree::LineToPath(t, n);
    Check(path.size() <= static_cast<size_t>(n) * 13);
    if (!path.empty()) {
      int back = tree::FindCurrentLine(t, path);
      Check(back >= 0 && back <= t.Count());
    }
  }
  // The scan's own drawing over whatever levels the file gave.
  tree::DrawConnectors(t);
  Check(!tree::TreeFileText(t).empty());

  ui::TextLines lines = ui::SplitTextLines(text, 1001, panels::MaxFoundLine);
  panels::FoundListFile list = panels::ParseFoundList(lines.Lines, 1000);
  Check(list.Paths.size() <= 1000);
  for (const auto& p : list.Paths) Check(!p.empty() && p.size() <= panels::MaxFoundLine);
  return 0;
}
