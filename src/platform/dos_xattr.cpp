// Parsing and writing the user.DOSATTRIB extended attribute.
//
// Samba's layouts: the legacy text "0x<hex>" (NUL-terminated or not), and an NDR record:
// a NUL-terminated ASCII text (the hex value, or empty), padding to 2, a 16-bit version,
// the same value again as the union switch, padding to 4, then the version's record,
// all little-endian. Version 3: valid flags, attributes, EA size, size, allocation size,
// create time, change time (44 bytes). Version 4: valid flags, attributes, itime, create
// time (24 bytes). Version 5: valid flags, attributes, create time (16 bytes). Bit 0 of
// the valid flags says the attributes are present. Padding must be zero and the record
// must end exactly at the end of the value.
#include "platform/dos_xattr.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace pellmar::platform {
namespace {

constexpr size_t kMaxValue = 256;

bool ParseHexText(const unsigned char* p, size_t n, uint32_t& value) {
  if (n < 3 || n > 10 || p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return false;
  uint32_t v = 0;
  for (size_t i = 2; i < n; ++i) {
    unsigned char c = p[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v << 4 | uint32_t(d);
  }
  value = v;
  return true;
}

uint32_t Le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

// Advances off to a multiple of align; the skipped bytes must exist and be zero.
bool Align(const unsigned char* data, size_t size, size_t& off, size_t align) {
  while (off % align != 0) {
    if (off >= size || data[off] != 0) return false;
    ++off;
  }
  return true;
}

}  // namespace

bool ParseDosAttrib(const unsigned char* data, size_t size, uint32_t& attrib) {
  if (data == nullptr || size == 0 || size > kMaxValue) return false;
  size_t nul = 0;
  while (nul < size && data[nul] != 0) ++nul;
  if (nul == size) return ParseHexText(data, size, attrib);
  if (nul + 1 == size) return ParseHexText(data, nul, attrib);

  uint32_t textValue;
  if (nul != 0 && !ParseHexText(data, nul, textValue)) return false;
  size_t off = nul + 1;
  if (!Align(data, size, off, 2) || off + 4 > size) return false;
  uint32_t version = Le16(data + off);
  uint32_t level = Le16(data + off + 2);
  off += 4;
  if (version != level) return false;
  size_t recordSize;
  switch (version) {
    case 3:
      recordSize = 44;
      break;
    case 4:
      recordSize = 24;
      break;
    case 5:
      recordSize = 16;
      break;
    default:
      return false;
  }
  if (!Align(data, size, off, 4) || off + recordSize != size) return false;
  uint32_t validFlags = Le32(data + off);
  if ((validFlags & 1) == 0) return false;
  attrib = Le32(data + off + 4);
  return true;
}

std::string FormatDosAttrib(uint32_t attrib) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "0x%x", unsigned(attrib));
  return std::string(buf, size_t(n) + 1);
}

ssize_t GetDosAttribAt(int dirFd, const char* name, bool follow, unsigned char* buf, size_t size) {
  // getxattrat(2); glibc has no wrapper yet. Its number comes from the common table of
  // new system calls, which most architectures share; the others read through paths.
#if defined(SYS_getxattrat)
  constexpr long kGetXattrAt = SYS_getxattrat;
#elif (defined(__x86_64__) && !defined(__ILP32__)) || defined(__i386__) || defined(__aarch64__) || \
    defined(__arm__) || defined(__riscv) || defined(__powerpc__) || defined(__s390__) ||           \
    defined(__loongarch__)
  constexpr long kGetXattrAt = 464;
#else
  constexpr long kGetXattrAt = -1;
#endif
  static bool missing = kGetXattrAt < 0;
  if (missing) {
    errno = ENOSYS;
    return -1;
  }
  struct {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
  } args{reinterpret_cast<uintptr_t>(buf), uint32_t(size), 0};
  long n = syscall(kGetXattrAt, dirFd, name, follow ? 0 : AT_SYMLINK_NOFOLLOW, kDosAttribName,
                   &args, sizeof args);
  if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
    // EPERM: a seccomp filter that refuses calls it does not know. Reading through paths
    // from then on is slower, never wrong.
    missing = true;
    errno = ENOSYS;
  }
  return ssize_t(n);
}

int WriteDosAttrib(const std::string& path, const std::string& text) {
  if (setxattr(path.c_str(), kDosAttribName, text.data(), text.size(), 0) == 0) return 0;
  int err = errno;
  struct stat st;
  if (err != EACCES || stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0 ||
      st.st_uid != geteuid()) {
    return err;
  }
  mode_t mode = st.st_mode & 07777;
  if (chmod(path.c_str(), mode | S_IWUSR) != 0) return err;
  err = setxattr(path.c_str(), kDosAttribName, text.data(), text.size(), 0) == 0 ? 0 : errno;
  if (chmod(path.c_str(), mode) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace pellmar::platform
