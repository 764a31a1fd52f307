// The bytes of the viewed file.
#include "qxv/pages.hpp"

#include <algorithm>

namespace pellmar::qxv {

// Serves single bytes from cached blocks and longer runs straight from the reader, which returns
// how many bytes it put into the buffer.
Pages::Pages(Reader reader, uint64_t size) : reader_(std::move(reader)), size_(size) {}

void Pages::SetSize(uint64_t size) {
  size_ = size;
  for (auto& b : blocks_) {
    // No block start equals this value, so Load finds no match; Length 0 makes the quick test in
    // At fail for current_ too.
    b.Start = UINT64_MAX;
    b.Length = 0;
  }
}

int Pages::Load(uint64_t offset) {
  const uint64_t start = offset - offset % kBlock;
  Block* pick = nullptr;
  for (auto& b : blocks_) {
    if (b.Start == start) {
      pick = &b;
      break;
    }
  }
  if (!pick) {
    // Blocks not yet filled have Used 0 and go first.
    pick = &*std::min_element(blocks_.begin(), blocks_.end(),
                              [](const Block& a, const Block& b) { return a.Used < b.Used; });
    pick->Bytes.resize(kBlock);
    pick->Start = start;
    pick->Length = reader_ ? reader_(start, pick->Bytes.data(), kBlock) : 0;
  }
  pick->Used = ++clock_;
  current_ = pick;
  // A file cut short meanwhile reads as ending where its bytes end.
  if (offset - start >= pick->Length) return -1;
  // Without the cast, byte 0xFF could come back as -1, the end mark.
  return static_cast<unsigned char>(pick->Bytes[offset - start]);
}

size_t Pages::Read(uint64_t offset, void* buffer, size_t count) {
  if (offset >= size_ || !reader_) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  return reader_(offset, buffer, count);
}

}  // namespace pellmar::qxv
