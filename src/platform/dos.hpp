// DOS file services over the host file system.
//
// Everything above the platform layer names files the DOS way: a drive letter, a colon,
// backslash-separated 8.3 components, attribute bits and packed time stamps. This class
// maps those names onto host paths through the drive map (PELLMAR_DRIVES), keeps one
// current directory per drive, assigns short aliases to host names that are not valid
// 8.3 names, and returns DOS error codes; no call throws and no host error ends the
// program. Paths passed in may be relative to the current drive and directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellmar::platform {

// DOS attribute bits.
enum : uint8_t {
  AttrReadOnly = 0x01,
  AttrHidden = 0x02,
  AttrSystem = 0x04,
  AttrVolume = 0x08,
  AttrDirectory = 0x10,
  AttrArchive = 0x20,
  AttrAnyFile = 0x3F,
};

// DOS error codes (0 = success).
enum DosError : int {
  DosOk = 0,
  ErrFileNotFound = 2,
  ErrPathNotFound = 3,
  ErrTooManyOpenFiles = 4,
  ErrAccessDenied = 5,
  ErrInvalidHandle = 6,
  ErrInsufficientMemory = 8,
  ErrInvalidDrive = 15,
  ErrCurrentDirectory = 16,
  ErrNotSameDevice = 17,
  ErrNoMoreFiles = 18,
  ErrWriteProtect = 19,
  ErrDiskFull = 39,
  ErrFileExists = 80,
};

// Open modes: access in the low bits, sharing mode in bits 4-6 (DOS 3 values).
enum : uint8_t {
  OpenRead = 0x00,
  OpenWrite = 0x01,
  OpenReadWrite = 0x02,
  ShareDenyAll = 0x10,    // ShareExclusiveMode: exclusive flock, a second holder gets error 5
  ShareDenyWrite = 0x20,  // the read-share mode
};

enum SeekFrom : int { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

struct SearchCursor;  // the platform's own state of one directory search

// One result of FindFirst / FindNext, as DOS fills its search record.
struct SearchRec {
  std::string Name;   // DOS name (8.3, upper case, or the alias)
  uint8_t Attr = 0;
  int32_t Size = 0;   // clamped to 2^31-1 for larger host files
  uint32_t Time = 0;  // packed: date in the high 16 bits
  bool IsLink = false;  // the host entry is a symbolic link (walks never descend through it)
  std::shared_ptr<SearchCursor> Cursor;
};

struct DiskSpace {
  int64_t Total = 0;
  int64_t Free = 0;
};

struct DriveMapEntry {
  char Letter = 'C';
  std::string HostDir;  // absolute host directory
  std::string Label;    // volume label, empty when none
};

class Dos {
 public:
  // Builds the drive map from a PELLMAR_DRIVES-style text ("C:/srv/dos;D:/home/me=HOME");
  // an empty text maps C: to the host root. The current drive and directory are those
  // that contain the host working directory.
  explicit Dos(std::string_view driveMap = {});
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Drives.
  const std::vector<DriveMapEntry>& Drives() const;
  // What was wrong with the drive map text (one line per skipped entry), empty when
  // nothing was.
  const std::string& DriveMapProblems() const;
  bool DriveExists(char letter) const;
  char CurrentDrive() const;                         // 'A'..'Z'
  int SetCurrentDrive(char letter);                  // ErrInvalidDrive when not mapped
  int GetCurDir(char letter, std::string& dir) const;  // letter 0 = current; "C:\DIR" form
  int ChDir(std::string_view path);                  // sets that drive's directory, not the current drive
  int DiskFree(char letter, DiskSpace& space) const;
  int VolumeLabel(char letter, std::string& label) const;  // 11 characters at most, no dot

  // Fully expanded DOS path: drive, root backslash, ".." and "." resolved, upper case.
  std::string FullPath(std::string_view path) const;

  // Directory search. The pattern may hold "*" and "?" in its last component; "*.*"
  // also matches names without an extension. Hidden, system and directory entries are
  // returned only when their bits are in attrMask; AttrVolume alone gives the label.
  int FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec);
  int FindNext(SearchRec& rec);

  // Attributes and time stamps.
  int GetAttr(std::string_view path, uint8_t& attr);
  int SetAttr(std::string_view path, uint8_t attr);
  int GetFileTime(int handle, uint32_t& time);
  int SetFileTime(int handle, uint32_t time);
  int SetPathTime(std::string_view path, uint32_t time);

  // Files. Handles are small integers owned by this object.
  int Open(std::string_view path, uint8_t mode, int& handle);
  int Create(std::string_view path, uint8_t attr, int& handle);  // truncates an existing file
  int CreateNew(std::string_view path, uint8_t attr, int& handle);  // ErrFileExists when present
  int Read(int handle, void* buffer, size_t count, size_t& done);
  int Write(int handle, const void* buffer, size_t count, size_t& done);
  int Seek(int handle, int64_t offset, SeekFrom from, int64_t& position);
  int Close(int handle);

  // Names.
  int Delete(std::string_view path);  // a link is removed itself, never its target
  // Removes a file or a link whatever its attributes (read-only too): the delete of a
  // wipe, which takes every file below a directory. A directory is refused with 5.
  int Remove(std::string_view path);
  int Rename(std::string_view from, std::string_view to);  // also moves within a drive
  int MkDir(std::string_view path);
  int RmDir(std::string_view path);
  // A new symbolic link at newPath with the same target as the link at linkPath (the
  // link itself is copied, never what it points to); the structure copies and moves use
  // it for links. ErrAccessDenied when linkPath is not a link or newPath exists.
  int CopyLink(std::string_view linkPath, std::string_view newPath);

  // True when both DOS paths name the same host file (by device and inode).
  bool SameFile(std::string_view a, std::string_view b);

  // The DOS path of a host path, or empty when no drive holds it (or its DOS path would
  // be longer than DOS allows).
  std::string DosPathOf(std::string_view hostPath) const;
  // The host path of a DOS path (for the platform layer's own users: the terminal
  // emulator's child, the process runner). Empty when it cannot be resolved.
  std::string HostPathOf(std::string_view dosPath);
  // For the screen: the host name of an existing entry that is shown under an alias, as
  // code page 437 text (a character without a CP437 form, or a byte that is not UTF-8,
  // as "?"); empty when the entry is shown under its own name or cannot be found.
  std::string AliasedHostName(std::string_view dosPath);
  // Maps hostDir as an extra drive (the highest free letter) unless a drive already
  // holds it; returns its DOS path, or empty when no letter is free.
  std::string EnsureDriveFor(std::string_view hostDir);

  // How many times a host directory has been listed (for tests and benchmarks).
  uint64_t DirectoryReads() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Packs and unpacks DOS time stamps.
struct DosDateTime {
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};
uint32_t PackTime(const DosDateTime& t);
DosDateTime UnpackTime(uint32_t packed);

}  // namespace pellmar::platform
