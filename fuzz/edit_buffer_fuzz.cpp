// Fuzz target: the edit buffer's load and save of any bytes (the same bytes must come
// back), then a series of line operations read from the rest of the input, after each of
// which the lines must still join up to the buffer's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/edit_buffer.hpp"

using pellmar::editor::EditBuffer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = data[0] * size / 256;
  std::string_view text(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
  EditBuffer b;
  b.Load(text);
  if (b.Bytes() != text) __builtin_trap();
  for (size_t i = split; i + 2 < size; i += 3) {
    int n = 1 + data[i + 1] % (b.LineCount() + 1);
    int col = 1 + data[i + 2] % 40;
    switch (data[i] % 6) {
      case 0:
        b.InsertBreak(n, col);
        break;
      case 1:
        b.DeleteLine(n);
        break;
      case 2:
        b.JoinWithPrevious(n);
        break;
      case 3:
        b.ReplaceLine(n, std::string(static_cast<size_t>(col), '\r'));
        break;
      case 4:
        b.InsertAtLine(n, b.LinesBytes(1, col));
        break;
      case 5:
        b.Block = {n, n + col};
        b.RemoveLines(col, col + 2);
        break;
    }
    std::string joined;
    for (int l = 1; l <= b.LineCount(); ++l) {
      joined += b.Line(l);
      joined += b.LineEndOf(l);
    }
    std::string all = b.Bytes();
    if (joined != all.substr(0, all.size() - b.Tail().size())) __builtin_trap();
    if (b.Block.Defined() && b.Block.Begin < 1) __builtin_trap();
  }
  return 0;
}
