// Fuzz target for the viewer's reading of file bytes: any bytes laid out as lines, rows
// and cells, in both wrap modes, with the rows found backwards the same as forwards, every
// cell drawn through the renderer's Unicode overlay, and no crash. The first byte picks
// the wrap mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/renderer.hpp"
#include "platform/video.hpp"
#include "qxv/pages.hpp"
#include "qxv/text_layout.hpp"

using namespace pellmar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool wrap = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  qxv::Pages pages(
      [&bytes](uint64_t offset, void* buffer, size_t count) {
        if (offset >= bytes.size()) return size_t{0};
        size_t n = std::min<size_t>(count, bytes.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
      },
      bytes.size());
  qxv::TextLayout layout(pages);
  layout.SetWrap(wrap ? 80 : 0);
  std::vector<uint64_t> rows;
  for (uint64_t r = 0; r < bytes.size(); r = layout.NextRowStart(r)) {
    if (!rows.empty() && r <= rows.back()) std::abort();  // no progress
    rows.push_back(r);
  }
  for (size_t i = 1; i < rows.size(); ++i)
    if (layout.PrevRowStart(rows[i]) != rows[i - 1] || layout.RowStartAt(rows[i]) != rows[i])
      std::abort();

  // Every row's cells through the renderer, as the viewer draws them.
  platform::VideoBuffer video;
  video.Unicode.assign(video.Cells.size(), {});
  platform::Renderer renderer;
  std::string out;
  for (size_t i = 0; i < rows.size() && i < 25; ++i) {
    qxv::LaidLine l;
    uint64_t start = layout.LineStartAt(rows[i]);
    qxv::LayOutLine(pages, start, layout.NextLineStart(start), wrap ? 80 : 0, l);
    for (size_t c = 0; c < l.Cells.size() && c < 80; ++c) {
      const qxv::ViewCell& vc = l.Cells[c];
      platform::Cell& cell = video.At(static_cast<int>(i) + 1, static_cast<int>(c) + 1);
      cell = {vc.TextLength || vc.Covered ? uint8_t{0} : vc.Ch, 7};
      video.Unicode[i * 80 + c] = {std::string(l.Utf8(vc)), vc.Covered, 0};
    }
  }
  renderer.Render(video, out);
  for (char ch : out)
    if (ch == '\x07' || ch == '\x08' || ch == '\x0A' || ch == '\x0D')
      std::abort();  // no raw controls
  return 0;
}
