// Finding a run of bytes in memory.
#include "platform/byte_search.hpp"

#include <string.h>

namespace pellmar::platform {

const char* FindBytes(const char* data, size_t n, const char* needle, size_t m) {
  if (m == 0) return data;
  return static_cast<const char*>(memmem(data, n, needle, m));
}

}  // namespace pellmar::platform
