// The state behind platform::Dos, shared by its implementation files: the drive map,
// the current directories, the name map cache, the tunnelling table and the open handles.
//
// Conventions: DOS paths are CP437 bytes, upper case once expanded, with backslashes.
// A drive's current directory is kept as its DOS path below the root ("\" or "\A\B").
// Host paths are absolute and never end in a separator (so a link's own path is used).
#pragma once

#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos_dirmap.hpp"

namespace pellmar::platform {

inline constexpr int kFirstHandle = 5;  // 0-4 are the standard handles in DOS
inline constexpr int kMaxHandles = 250;

// A file being written to the side: the temporary in its held directory and the name it
// is to take.
struct SideFile {
  std::shared_ptr<WalkDirState> dir;  // the held directory (kept open while this lives)
  int dirFd = -1;                     // its descriptor
  std::string cacheDir;  // the directory's path for the name map cache (empty: a walk's)
  std::string temp;      // host name of the temporary
  std::string target;    // host name it takes at commit
  std::string dos;       // DOS name it answers to afterwards
  bool replace = false;
  bool sync = false;
  int slot = -1;  // its place among the temporaries removed on a signal
};

// The process's umask, read once (reading it sets it for a moment: the first call must
// come before any other thread creates files).
mode_t CurrentUmask();
// Opens the temporary of side in its directory (a replacement's old file must be a
// regular file its owner may write): DosOk and fd, or a DOS error.
int OpenSideFd(SideFile& side, int& fd);
// Ends the temporary fd of side: with commit it gets mtime (when given), its attributes
// and permissions and its name; otherwise, or when that fails, nothing of it stays. fd
// is closed either way. The errno of a failure or 0; named: it has its name now;
// replacing: it took the place of an old file.
int SettleSide(SideFile& side, int fd, uint8_t attr, const struct timespec* mtime, bool commit,
               bool& named, bool& replacing);
// The DOS error for what SettleSide returned.
int SideError(int err);
// Writes all of data to fd; returns the errno of a failure, 0 when all was written.
int WriteAll(int fd, const char* data, size_t count, size_t& done, bool socket);
// Copies what is left of in to out through buffer. onBlock, when given, hears how many
// bytes are copied after each block and stops the copy by answering false. The errno of
// a failure, -1 when stopped, 0 when all was copied.
int CopyBytes(int in, int out, char* buffer, size_t size,
              const std::function<bool(int64_t copied)>& onBlock = nullptr);

// A copy made beside a walk: what it reads and where it goes, then how it ended.
struct HeldCopyState {
  std::shared_ptr<WalkDirState> from;
  std::string sourceHost;
  uint64_t dev = 0, ino = 0;  // the source's identity in the listing (0: not known)
  SideFile side;              // the target (side.dir: the target directory)
  uint8_t attr = 0;
  bool timed = false;
  struct timespec mtime {};
  bool held = false;  // its name went into the target's map when it was prepared
  // Set by Run:
  int result = ErrInvalidHandle;
  bool named = false, replacing = false;
};

// One open handle.
struct OpenFile {
  int fd = -1;
  int pid = -1;              // printer command that reads the pipe, when fd is its input
  bool timePending = false;  // a time stamp was set; set it again at close after writes
  bool writtenSince = false;
  struct timespec mtime {};
  std::shared_ptr<SideFile> side;  // written to the side (dos_side.cpp)
};

// A DOS path resolved on the host.
struct Resolved {
  char drive = 'C';
  std::vector<std::string> parts;  // DOS components below the root
  std::string hostDir;             // host directory that holds the last component
  std::string hostName;            // host name of the last component, when it exists
  std::string host;                // full host path, when it exists (the root too)
  bool exists = false;
  bool isRoot = false;
  std::shared_ptr<DirMap> map;  // map of hostDir (null for the root)
  const std::string& Last() const { return parts.back(); }
};

// What a directory entry looks like in DOS terms.
struct EntryInfo {
  dev_t dev = 0;  // of the entry itself (a link's own)
  ino_t ino = 0;
  uint8_t attr = 0;
  int32_t size = 0;
  uint32_t time = 0;
  bool isLink = false;
};

// Where a DOS name was last handed out: the host name it stood for and the directory.
struct TunnelEntry {
  std::string host;
  dev_t dev = 0;
  ino_t ino = 0;
};

struct Dos::Impl {
  std::vector<DriveMapEntry> drives;
  std::array<std::string, 26> curDir;
  char current = 'C';
  std::string problems;
  DirCache cache;
  std::vector<OpenFile> files;
  std::unordered_map<std::string, TunnelEntry> tunnel;  // DOS name -> host name last seen
  int startCwd = -1;         // the host working directory at start, given back at the end
  unsigned moveCounter = 0;  // numbers the temporary names of moves across file systems

  const DriveMapEntry* Drive(char letter) const;
  // Expands path into drive and upper-case components ("." and ".." applied). With
  // check, components must be valid DOS names (wildcards only in the last one when
  // wildLast) and the whole path must fit DOS.
  int Expand(std::string_view path, char& drive, std::vector<std::string>& parts, bool check,
             bool wildLast) const;
  // Removes a file or link; with refuseReadOnly a read-only file or a directory is 5.
  int Unlink(std::string_view path, bool refuseReadOnly);
  int Resolve(std::string_view path, Resolved& r, bool wildLast = false);
  // Host name for a new entry called dos in map; empty when every candidate would clash
  // with a host name that differs only in case.
  std::string NewHostName(DirMap& map, const std::string& dos);
  void Tunnel(const DirMap& where, const std::string& dos, std::string_view host);
  void SyncHostCwd();
  std::string DosPathOf(std::string_view hostPath);
  // Files.
  int AddHandle(int fd, int pid, int& handle);
  OpenFile* File(int handle);
  int OpenPrinter(int port, int& handle);
  int CreateFile(Dos& dos, std::string_view path, uint8_t attr, bool exclusive, int& handle);
  int MoveAcross(const Resolved& from, const Resolved& to, const std::string& newHost);

  // --- Stable names: targets by host name, identities -------------------------------
  // Bindings: in a directory (device, inode), a DOS name that stands for a host name other
  // than the one the name map gives it, decided by a target call or an identity check.
  // A search of the directory ends them.
  std::map<std::pair<dev_t, ino_t>, std::unordered_map<std::string, std::string>> bindings;
  size_t tunnelLimit = 4096;  // the tunnel table is pruned when it grows to this size
  // Resolve, with the last component taken as the target of a copy or move.
  int ResolveTarget(std::string_view path, Resolved& r);
  // The source of a copy or move (an entry that exists, not a root) and its target (a
  // name, not a root, without wildcards); sameDrive asks both on one drive (17 else).
  int ResolveSourceAndTarget(std::string_view from, std::string_view to, bool sameDrive,
                             Resolved& a, Resolved& b);
  // Source: the names the path resolves are remembered (tunnelled); Target: the last
  // component is a copy's or move's target; Query: nothing is remembered.
  enum class Role { Source, Target, Query };
  int ResolveAs(std::string_view path, Resolved& r, bool wildLast, Role role);
  const std::string* BoundHost(const DirMap& map, const std::string& dos) const;
  void Bind(const DirMap& map, const std::string& dos, const std::string& host);
  void Unbind(const DirMap& map);
  // Records a new entry made for r's last component (and binds the name to it when the
  // directory gave the entry another DOS name).
  void NoteMade(const Resolved& r, const std::string& host, uint8_t type);
  // Checks that path's last component can name the file expect describes (present with
  // that identity, or absent when expect is not Known() and absentOk) and binds the name
  // to it; ErrFileNotFound (ErrFileExists for an absent one that appeared) otherwise.
  int Expect(std::string_view path, const FileId& expect, bool absentOk);

  // Writing to the side and walks (dos_side.cpp, dir_walk.cpp).
  const MoveProgress* moveProgress = nullptr;  // of the RenameWithProgress running
  // Opens a temporary in dir for a file to be named target. Without Replace the caller
  // has found target absent (the commit still never replaces one).
  int OpenSide(std::shared_ptr<WalkDirState> dir, std::string cacheDir, std::string target,
               std::string dos, SideOptions options, int& handle);
  int FinishSide(int handle, uint8_t attr, bool commit);
  // The name map of a held directory, kept with it: the walk's own changes go into it
  // directly (the cache sees the directory changed and reads it again when a path
  // leads there next). Null when it cannot be read.
  DirMap* HeldMap(WalkDirState& dir);
  void HeldAdded(WalkDirState& dir, std::string host, std::string dos, uint8_t type);
  void HeldRemoved(WalkDirState& dir, std::string_view host);
  // The entry of a held directory by DOS or host name, with details.
  DosError WalkFindIn(WalkDir& dir, bool byHost, std::string_view name, WalkEntry& entry);
  // The host name a copy of like takes in map (empty when none is free); exact tells
  // that like's own host name is there already.
  std::string WalkNameFor(WalkDirState& dir, DirMap& map, const WalkEntry& like, bool& exact);
};

std::string JoinHost(const std::string& dir, std::string_view name);
std::string JoinDos(char drive, const std::vector<std::string>& parts);
// DOS error for an errno; notFound is the code for ENOENT (file or path not found).
int DosErrorOf(int err, int notFound = ErrFileNotFound);
// The same as the error enum, for the calls that return it straight.
inline DosError ErrorOf(int err) { return static_cast<DosError>(DosErrorOf(err)); }
// DOS view of a host entry: attributes, size, time. name is the host name (for the
// dot-file rule); path its full host path.
bool StatEntry(const std::string& path, const std::string& name, EntryInfo& info);
uint8_t AttrOf(const struct stat& st, std::string_view name, const std::string& path);
// The attributes of a resolved path: a drive's root is a directory.
int AttrOf(const Resolved& r, uint8_t& attr);
// True when a search with attribute mask mask returns an entry of attributes attr.
bool Admitted(uint8_t attr, uint8_t mask);
// Fills a search record with an entry found under dos, host name host.
void FillSearchRec(SearchRec& rec, const std::string& dos, std::string_view host,
                   const EntryInfo& info);
// An entry reached through its open directory: name in dirFd, and the host path that
// reaches it too, asked for only where the kernel cannot read attributes relative to a
// directory (or, in StatEntry, for everything when dirFd is -1).
struct EntryAt {
  int dirFd;
  const char* name;
  std::function<std::string()> path;
};
bool StatEntryAt(const EntryAt& at, EntryInfo& info);
// The attributes of the entry at at, whose status (of what it leads to, when follow) is st.
uint8_t AttrOfAt(const struct stat& st, const EntryAt& at, bool follow);
uint32_t PackHostTime(time_t t);
// Host seconds of a packed local time stamp.
time_t HostTimeOf(uint32_t packed);
bool RenameNoReplace(const std::string& from, const std::string& to, int& err);
// True when the host directory dir is the directory (topDev, topIno) or lies inside it,
// walking up by identity (past bind mounts into the directory they show).
bool HostDirWithin(const std::string& dir, dev_t topDev, ino_t topIno);
// Printer port (1-3) of a DOS name such as LPT1 or PRN, 0 when it is none.
int PrinterPort(std::string_view dosName);

// Runs f and turns an allocation failure into DOS error 8, so no call throws.
template <class F>
DosError Guarded(F&& f) noexcept {
  try {
    return static_cast<DosError>(f());
  } catch (const std::bad_alloc&) {
    return ErrInsufficientMemory;
  } catch (...) {
    return ErrAccessDenied;
  }
}

}  // namespace pellmar::platform
