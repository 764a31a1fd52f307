// Finding a run of bytes in memory with the C library's search (two-way, vectorised),
// which keeps its speed whatever the bytes are: the text search of Find files uses it.
#pragma once

#include <cstddef>

namespace pellmar::platform {

// The first place of needle (m bytes) in data (n bytes), or nullptr; an empty needle is
// found at data.
const char* FindBytes(const char* data, size_t n, const char* needle, size_t m);

}  // namespace pellmar::platform
