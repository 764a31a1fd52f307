// A file read by its host path at 64-bit offsets, for the companion viewer: files of any
// size are read piece by piece where they lie, never whole. Only regular files open (a
// directory, FIFO, socket or device is refused before anything could block on it); the
// open does not block and does not become the controlling terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::platform {

class HostFile {
 public:
  HostFile() = default;
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // A DOS error code (0 when open); Why() then says in a few words what went wrong.
  int Open(std::string_view hostPath);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Why() const { return why_; }
  // The size when opened or last refreshed.
  uint64_t Size() const { return size_; }
  // Reads the size again (a file that grows while it is viewed); returns it.
  uint64_t RefreshSize();
  // Reads up to count bytes at offset; fewer at the end of the file, 0 past it or on an
  // error.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string why_;
};

}  // namespace pellmar::platform
