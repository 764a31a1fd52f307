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
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellmar::platform {

// The longest full DOS path ("C:\..."), the same for every layer.
inline constexpr size_t MaxPathLength = 80;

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

// DOS error codes (0 = success). Every call below returns one; a caller acts on it or
// says why it does not matter.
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
  ErrWriteFault = 29,  // a printer command that ended with a failure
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

// Which host file a DOS name stood for when it was read: its host name and, when known,
// its device and inode (0 when not). The calls that change or remove a file can be given
// the identity a panel entry was read with; they then touch only that file.
struct FileId {
  std::string Host;
  uint64_t Dev = 0;
  uint64_t Ino = 0;
  bool Known() const { return Ino != 0; }
};

// One result of FindFirst / FindNext, as DOS fills its search record.
struct SearchRec {
  std::string Name;  // DOS name (8.3, upper case, or the alias)
  uint8_t Attr = 0;
  int32_t Size = 0;     // clamped to 2^31-1 for larger host files
  uint32_t Time = 0;    // packed: date in the high 16 bits
  bool IsLink = false;  // the host entry is a symbolic link (walks never descend through it)
  FileId Id;            // the host file found (empty for ".", "..", the label)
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

// ---------------------------------------------------------------------------------------
// Writing to the side and walking with held directories

// A long operation broken off by its caller (Esc in a progress window).
inline constexpr DosError ErrStopped = static_cast<DosError>(83);

// How a file written to the side goes into place.
struct SideOptions {
  bool Replace = false;  // an existing file of that name is replaced (else: ErrFileExists)
  bool Sync = false;     // data and directory are on disk before CommitSide returns
};

// Progress of a move that copies: bytes done of total. Returning false stops it.
using MoveProgress = std::function<bool(int64_t done, int64_t total)>;

struct WalkDirState;   // the platform's own state of one held directory
struct HeldCopyState;  // the platform's own state of one copy made beside a walk

// A directory held open by a walk: the walk goes on in it whatever happens to the names
// on the way to it, and never leaves the tree through a directory swapped for a link.
struct WalkDir {
  std::string Path;           // its DOS path ("C:\A\B")
  bool PseudoFs = false;      // proc, sysfs and the like: scans do not enter it
  uint64_t Dev = 0, Ino = 0;  // its identity when it was opened (a walk's loop check)
  std::shared_ptr<WalkDirState> State;
  bool IsOpen() const { return State != nullptr; }
};

// One entry of a held directory, in DOS terms.
struct WalkEntry {
  std::string Name;   // the DOS name the panels show (empty when none could be formed)
  uint8_t Attr = 0;   // AttrDirectory always; the other bits with details
  int64_t Size = 0;   // with details, regular files only
  uint32_t Time = 0;  // with details
  bool IsLink = false;
  bool Details = false;
  // The layer's own: which host entry this is, and its identity when known.
  std::string Host;
  uint64_t Dev = 0, Ino = 0;
  bool IsDir() const { return (Attr & AttrDirectory) != 0 && !IsLink; }
};

// How a copy made beside a walk goes into place (see Dos::WalkPrepareCopy).
struct HeldCopyOptions {
  bool Replace = false;  // the target exists and is to be replaced
  uint8_t Attr = 0;      // the copy's attributes
  bool Timed = false;    // the copy gets the time stamp Time
  uint32_t Time = 0;
};

// A whole copy of one file of a held directory into another, made in one go on any
// thread. It holds both directories open until it is dropped.
class HeldCopy {
 public:
  HeldCopy();
  ~HeldCopy();
  HeldCopy(HeldCopy&&) noexcept;
  HeldCopy& operator=(HeldCopy&&) noexcept;
  // Does the copy on the host: opens the source (still the file that was listed),
  // writes its bytes to the side through buffer, gives the copy its time stamp and
  // attributes and links it into place. It touches nothing but what the copy holds, so
  // it may run on any thread; one buffer serves one copy at a time.
  void Run(uint8_t* buffer, size_t size) noexcept;

 private:
  friend class Dos;
  std::unique_ptr<HeldCopyState> state_;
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
  char CurrentDrive() const;                            // 'A'..'Z'
  [[nodiscard]] DosError SetCurrentDrive(char letter);  // ErrInvalidDrive when not mapped
  [[nodiscard]] DosError GetCurDir(char letter,
                                   std::string& dir) const;  // letter 0 = current; "C:\DIR" form
  [[nodiscard]] DosError ChDir(
      std::string_view path);  // sets that drive's directory, not the current drive
  [[nodiscard]] DosError DiskFree(char letter, DiskSpace& space) const;
  [[nodiscard]] DosError VolumeLabel(char letter,
                                     std::string& label) const;  // 11 characters at most, no dot

  // Fully expanded DOS path: drive, root backslash, ".." and "." resolved, upper case.
  std::string FullPath(std::string_view path) const;

  // Directory search. The pattern may hold "*" and "?" in its last component; "*.*"
  // also matches names without an extension. Hidden, system and directory entries are
  // returned only when their bits are in attrMask; AttrVolume alone gives the label.
  [[nodiscard]] DosError FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec);
  [[nodiscard]] DosError FindNext(SearchRec& rec);

  // Attributes and time stamps.
  [[nodiscard]] DosError GetAttr(std::string_view path, uint8_t& attr);
  [[nodiscard]] DosError SetAttr(std::string_view path, uint8_t attr);
  [[nodiscard]] DosError GetFileTime(int handle, uint32_t& time);
  [[nodiscard]] DosError SetFileTime(int handle, uint32_t time);
  [[nodiscard]] DosError SetPathTime(std::string_view path, uint32_t time);

  // Files. Handles are small integers owned by this object.
  [[nodiscard]] DosError Open(std::string_view path, uint8_t mode, int& handle);
  [[nodiscard]] DosError Create(std::string_view path, uint8_t attr,
                                int& handle);  // truncates an existing file
  [[nodiscard]] DosError CreateNew(std::string_view path, uint8_t attr,
                                   int& handle);  // ErrFileExists when present
  [[nodiscard]] DosError Read(int handle, void* buffer, size_t count, size_t& done);
  [[nodiscard]] DosError Write(int handle, const void* buffer, size_t count, size_t& done);
  [[nodiscard]] DosError Seek(int handle, int64_t offset, SeekFrom from, int64_t& position);
  [[nodiscard]] DosError Close(int handle);

  // Names.
  [[nodiscard]] DosError Delete(
      std::string_view path);  // a link is removed itself, never its target
  // Removes a file or a link whatever its attributes (read-only too): the delete of a
  // wipe, which takes every file below a directory. A directory is refused with 5.
  [[nodiscard]] DosError Remove(std::string_view path);
  [[nodiscard]] DosError Rename(std::string_view from,
                                std::string_view to);  // also moves within a drive
  // Moves from onto the existing file to, inside one host file system, replacing it in
  // one step: the old file keeps its name until the moved one takes it, so a failure
  // leaves both. ErrFileNotFound when to does not exist, ErrAccessDenied when either is a
  // directory or both are names of one file, ErrNotSameDevice across host file systems.
  [[nodiscard]] DosError RenameOver(std::string_view from, std::string_view to);
  [[nodiscard]] DosError MkDir(std::string_view path);
  [[nodiscard]] DosError RmDir(std::string_view path);
  // A new symbolic link at newPath with the same target as the link at linkPath (the
  // link itself is copied, never what it points to); the structure copies and moves use
  // it for links. ErrAccessDenied when linkPath is not a link or newPath exists.
  [[nodiscard]] DosError CopyLink(std::string_view linkPath, std::string_view newPath);

  // True when both DOS paths name the same host file (by device and inode).
  bool SameFile(std::string_view a, std::string_view b);
  // How many names the file has (its hard links), counted where a link leads; 0 when the
  // path names no file.
  [[nodiscard]] int LinkCount(std::string_view path);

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

  // --- Identities, targets and containment -----------------------------------------
  //
  // The changing calls given the identity an entry was read with (SearchRec::Id): they
  // act on the host file of that name in the path's directory whatever the last
  // component now means there, and answer ErrFileNotFound, touching nothing, when that
  // file is gone or is no longer the same file (device and inode, when known).
  [[nodiscard]] DosError Delete(std::string_view path, const FileId& expect);
  [[nodiscard]] DosError Remove(std::string_view path, const FileId& expect);
  [[nodiscard]] DosError RmDir(std::string_view path, const FileId& expect);
  [[nodiscard]] DosError Rename(std::string_view from, std::string_view to, const FileId& expect);
  [[nodiscard]] DosError SetAttr(std::string_view path, uint8_t attr, const FileId& expect);
  [[nodiscard]] DosError SetPathTime(std::string_view path, uint32_t time, const FileId& expect);
  [[nodiscard]] DosError Open(std::string_view path, uint8_t mode, int& handle,
                              const FileId& expect);
  // Overwrites the expected file (expect.Known()), or makes a new file under expect.Host
  // (ErrFileExists when one has appeared).
  [[nodiscard]] DosError Create(std::string_view path, uint8_t attr, int& handle,
                                const FileId& expect);
  // What a DOS path names now.
  [[nodiscard]] DosError Identify(std::string_view path, FileId& id);
  // Checks that path can name the file expect describes and makes it name that file for
  // the calls that follow, until its directory is searched again: a command checks its
  // entry once and then works with plain paths. ErrFileNotFound when the file is gone
  // or another one stands in its place.
  [[nodiscard]] DosError Check(std::string_view path, const FileId& expect);

  // Targets. The target of a copy or move is the host file the data will be written to:
  // a name handed out in another directory (LONGNA~1.TXT for LongName1.txt) stands for
  // that host name, and the target exists when that host name exists in the target
  // directory, under whatever DOS name it has there; a file that holds the same DOS name
  // there under another host name is never the target. Create, CreateNew, Open for
  // writing, MkDir, CopyLink's new name and Rename's target follow this rule, and so do
  // the other calls on the same path in that directory until the directory is searched
  // again. FindTarget answers like FindFirst for that one target (rec.Name is its DOS
  // name in the target directory); when it is absent it gives ErrFileNotFound with
  // rec.Id.Host set to the host name a new file would get.
  [[nodiscard]] DosError FindTarget(std::string_view path, uint8_t attrMask, SearchRec& rec);
  [[nodiscard]] DosError GetTargetAttr(std::string_view path, uint8_t& attr);

  // Whether directory dir is top or lies inside it, by host identity: dir and each of its
  // host ancestors are compared with top by device and inode, so no link, drive mapping
  // or bind mount hides that a target lies inside its source.
  [[nodiscard]] DosError DirWithin(std::string_view dir, std::string_view top, bool& within);

  // For tests and benchmarks: forget every name map, as the cache does when it is full
  // (alias books are kept); the number of host names and held alias runs the books keep.
  void DropNameMaps();
  size_t AliasBookSize() const;

  // --- Writing to the side -------------------------------------------------------------
  // A file written as a whole goes to a new temporary in the target's directory (made
  // exclusively, never through a link) and takes its name only at CommitSide, so the old
  // file stays whole until then. The handle takes Write, Seek, SetFileTime and
  // GetFileTime; Close or AbandonSide drops the temporary. A target that is a link to a
  // regular file is written where the link points.
  [[nodiscard]] DosError CreateSide(std::string_view path, SideOptions options, int& handle);
  // Gives the file its attributes (hidden, system, archive, read-only; a replaced file's
  // permissions otherwise stay) and its name. The handle is closed in every case; on
  // failure the temporary is gone and the old file untouched.
  [[nodiscard]] DosError CommitSide(int handle, uint8_t attr);
  [[nodiscard]] DosError AbandonSide(int handle);
  // Rename that reports the progress of a move which has to copy (across host file
  // systems inside the drive) and stops when progress says so: ErrStopped, with the
  // source whole and nothing of the target left.
  [[nodiscard]] DosError RenameWithProgress(std::string_view from, std::string_view to,
                                            const MoveProgress& progress);

  // --- Walks ---------------------------------------------------------------------------
  // A directory is resolved once (WalkOpen) and the walk goes down from it by entries:
  // each directory is entered through its held parent, never through a link, and checked
  // to be the one that was listed.
  [[nodiscard]] DosError WalkOpen(std::string_view dosDir, WalkDir& dir);
  // Every entry of dir (not "." and "..", not the layer's temporaries), in directory
  // order, with DOS names from the directory's name map. Without details only the
  // directory and link facts are given, which is all a wipe needs.
  [[nodiscard]] DosError WalkList(WalkDir& dir, bool details, std::vector<WalkEntry>& entries);
  [[nodiscard]] DosError WalkEnter(const WalkDir& parent, const WalkEntry& entry, WalkDir& child);
  // The entry of dir with this DOS name, or the one with the host name of like (the
  // target of a copy of like): ErrFileNotFound when there is none.
  [[nodiscard]] DosError WalkFind(WalkDir& dir, std::string_view dosName, WalkEntry& entry);
  [[nodiscard]] DosError WalkFindLike(WalkDir& dir, const WalkEntry& like, WalkEntry& entry);
  // A new directory in parent named like the source entry like, held as child.
  [[nodiscard]] DosError WalkMkDir(WalkDir& parent, const WalkEntry& like, WalkDir& child);
  // Removes a file or a link whatever its attributes (a directory is 5).
  [[nodiscard]] DosError WalkRemove(WalkDir& dir, const WalkEntry& entry);
  // Removes an empty directory (a link shown as one goes as itself).
  [[nodiscard]] DosError WalkRmDir(WalkDir& dir, const WalkEntry& entry);
  // Opens a regular file of dir for reading (never through a link).
  [[nodiscard]] DosError WalkOpenFile(WalkDir& dir, const WalkEntry& entry, int& handle);
  // CreateSide for a copy of like into dir.
  [[nodiscard]] DosError WalkCreateSide(WalkDir& dir, const WalkEntry& like, SideOptions options,
                                        int& handle);
  // A copy of the link entry of from, in to.
  [[nodiscard]] DosError WalkCopyLink(WalkDir& from, const WalkEntry& entry, WalkDir& to);
  // Sets or clears the read-only bit of a regular file of dir (its write bits), the file
  // itself and never through a link: the structure copies clear it on a target they
  // replace and give it back when the copy fails.
  [[nodiscard]] DosError WalkSetReadOnly(WalkDir& dir, const WalkEntry& entry, bool readOnly);
  // Moves entry of from into to under its own names (ErrNotSameDevice across file
  // systems, ErrAccessDenied when the target name is taken).
  [[nodiscard]] DosError WalkRename(WalkDir& from, const WalkEntry& entry, WalkDir& to);
  // Moves entry of from onto old, a file or link of to (as WalkFindLike found it),
  // replacing it in one step, so a failure leaves both. ErrAccessDenied when either is a
  // directory, both are one file, or old is no longer what was found; ErrNotSameDevice
  // across file systems.
  [[nodiscard]] DosError WalkRenameOver(WalkDir& from, const WalkEntry& entry, WalkDir& to,
                                        const WalkEntry& old);

  // --- Copies beside a walk --------------------------------------------------------------
  // A copy that shows no progress (a file of one copy block) can be made on another
  // thread while the walk goes on. WalkPrepareCopy decides the target's host name as
  // WalkCreateSide decides it and holds that name in the target's map at once, so the
  // names decided after it come out as they would after the finished copy; the copy is
  // then Run on any thread, and WalkFinishCopy, back on the walk's thread, gives its
  // result (the map lets a name go again when its copy failed). False from
  // WalkPrepareCopy: this one must go the ordinary way (WalkCreateSide, which gives the
  // reason), once every copy prepared before it has finished.
  bool WalkPrepareCopy(WalkDir& from, const WalkEntry& entry, WalkDir& to,
                       const HeldCopyOptions& options, HeldCopy& copy);
  [[nodiscard]] DosError WalkFinishCopy(HeldCopy& copy);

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
