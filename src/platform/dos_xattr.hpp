// The user.DOSATTRIB extended attribute: parsing the forms Samba writes and writing the
// text form. The attribute comes from the file system and is treated as untrusted input:
// anything that is not exactly one of the known layouts is rejected.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pellmar::platform {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

// Reads the attribute bits from a DOSATTRIB value: the hexadecimal text ("0x22", with
// or without a terminating NUL) or the binary records of versions 3, 4 and 5. False when
// the value is malformed or carries no attribute.
bool ParseDosAttrib(const unsigned char* data, size_t size, uint32_t& attrib);

// The text form of an attribute value, with its terminating NUL, as Samba reads it.
std::string FormatDosAttrib(uint32_t attrib);

// Reads the attribute's value of name in the directory open as dirFd (links followed
// when follow) into buf: its length, or -1 with errno set. ENOSYS where the kernel has no
// getxattrat (before Linux 6.13); the caller then reads it through a path.
ssize_t GetDosAttribAt(int dirFd, const char* name, bool follow, unsigned char* buf, size_t size);

// Writes the attribute value text to the file at path (links followed). Writing an
// extended attribute needs write permission, so a read-only file of ours is lent its
// owner's write bit for the write and has it taken back at once. The errno of a
// failure, or 0.
int WriteDosAttrib(const std::string& path, const std::string& text);

}  // namespace pellmar::platform
