// Files read by host path.
#include "platform/host_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.hpp"
#include "platform/dos_impl.hpp"

namespace pellmar::platform {

HostFile::~HostFile() {
  if (fd_ >= 0) close(fd_);
}

int HostFile::Open(std::string_view hostPath) {
  // Whatever was open is dropped before the new path is tried, so a failed Open leaves the object
  // closed with size 0 instead of still reading the old file.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
  why_.clear();
  std::string path(hostPath);
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because the calls that follow may change errno.
    int err = errno;
    why_ = std::strerror(err);
    return DosErrorOf(err);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why_ = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    close(fd);
    return ErrAccessDenied;
  }
  // Reads from here on may wait for the disk as usual.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return DosOk;
}

uint64_t HostFile::RefreshSize() {
  struct stat st {};
  // When nothing is open or fstat fails, the last known size stays and is returned.
  if (fd_ >= 0 && fstat(fd_, &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
  return size_;
}

size_t HostFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (fd_ < 0) return 0;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    // pread takes its own offset and moves no shared file position, so this can be const and reads
    // may come in any order.
    ssize_t n = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // End of file or an error ends the loop, but bytes already read still count.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace pellmar::platform
