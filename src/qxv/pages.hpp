// The bytes of the viewed file, read piece by piece: a few blocks of 64 KiB kept in memory
// (least recently used goes first), so that paging, jumping and searching read only what
// they look at, whatever the file's size. The reader is a function, so that the viewer's
// rules can be tried on bytes in memory as well as on a real file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pellmar::qxv {

class Pages {
 public:
  using Reader = std::function<size_t(uint64_t offset, void* buffer, size_t count)>;
  static constexpr size_t kBlock = 64 * 1024;
  static constexpr size_t kBlocks = 16;

  Pages(Reader reader, uint64_t size);

  uint64_t Size() const { return size_; }
  // A new size (the file grew or shrank): what was kept is dropped.
  void SetSize(uint64_t size);
  // The byte at offset, or -1 at and past the end.
  int At(uint64_t offset) {
    if (offset >= size_) return -1;
    if (offset - current_->Start < current_->Length && current_->Start <= offset)
      return static_cast<unsigned char>(current_->Bytes[offset - current_->Start]);
    return Load(offset);
  }
  // Copies up to count bytes from offset (fewer at the end); straight from the file.
  size_t Read(uint64_t offset, void* buffer, size_t count);

 private:
  struct Block {
    uint64_t Start = UINT64_MAX;
    size_t Length = 0;
    uint64_t Used = 0;
    std::vector<char> Bytes;
  };
  int Load(uint64_t offset);

  Reader reader_;
  uint64_t size_ = 0;
  uint64_t clock_ = 0;
  std::array<Block, kBlocks> blocks_;
  Block* current_ = &blocks_[0];
};

}  // namespace pellmar::qxv
