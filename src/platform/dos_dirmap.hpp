// Per-directory name maps: which DOS name every host name of a directory is shown as,
// and the cache that keeps them between calls.
//
// A map is built from one readdir pass. Host names that are valid 8.3 names once upper
// cased keep that name (of several that differ only in case, the first in byte order
// does); every other name gets an alias BASE~N.EXT, assigned in host name order so the
// same listing always gives the same aliases. Aliases are stable for the whole run: each
// directory has an alias book that outlives its map (the cache may drop maps), which
// keeps the number of every present host name that has an alias and every alias number
// the directory has held. A host name keeps its alias whenever the directory is read
// again, and a new name takes the lowest number never held there, so a name shown in a
// panel never silently comes to mean a different file.
//
// Entries are never erased: removed entries are only marked, so a directory search can
// go on while the layer changes the directory it walks. Entry numbers stay valid.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellmar::platform {

// A host name as its map holds it: a view of the map's own storage that ends in a NUL,
// so it can be handed to the system as it is. A directory of 100,000 names needs no
// allocation per name.
class HostName {
 public:
  HostName() = default;
  HostName(const char* text, size_t size) : text_(text), size_(uint32_t(size)) {}
  const char* c_str() const { return text_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return text_[i]; }
  operator std::string_view() const { return {text_, size_}; }
  std::string str() const { return {text_, size_}; }

 private:
  const char* text_ = "";
  uint32_t size_ = 0;
};

inline bool operator==(HostName a, std::string_view b) { return std::string_view(a) == b; }
inline bool operator<(HostName a, HostName b) { return std::string_view(a) < std::string_view(b); }

struct DirEntry {
  HostName host;
  std::string dos;   // empty when no DOS name could be formed
  uint8_t type = 0;  // d_type from readdir (DT_UNKNOWN when the file system gives none)
  bool removed = false;
};

// Index from a name (the DOS name or the host name) to entry number: open addressing
// over entry numbers, so a directory of 100,000 names needs no allocation per name.
// The key of a slot is the chosen name of the entry it holds.
class NameIndex {
 public:
  // By the entries' host names, or by their DOS names.
  explicit NameIndex(bool byHost) : byHost_(byHost) {}
  void Reserve(size_t n);
  int64_t Find(std::string_view name, const std::vector<DirEntry>& entries) const;
  // Adds entry i under its name; false when that name is already present.
  bool Insert(uint32_t i, const std::vector<DirEntry>& entries);
  // Adds the entries ids under their names, in that order, reading ahead of the one it
  // adds (a large table lies mostly outside the cache); the entries whose names were
  // present already go to clashes.
  void InsertAll(const std::vector<uint32_t>& ids, const std::vector<DirEntry>& entries,
                 std::vector<uint32_t>& clashes);
  void Erase(std::string_view name, const std::vector<DirEntry>& entries);
  bool Empty() const { return slots_.empty(); }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF, kGone = 0xFFFFFFFE;
  // An entry number beside the high half of its name's hash: a probe reads the entry
  // only when the tag matches, so a lookup in a large directory touches few entries, and
  // the two share one cache line.
  struct Slot {
    uint32_t entry;
    uint32_t tag;
  };
  // Makes room for at least `more` further names.
  void Grow(const std::vector<DirEntry>& entries, size_t more = 1);
  bool Place(uint32_t i, uint64_t hash, const std::vector<DirEntry>& entries);
  std::string_view Key(const DirEntry& e) const {
    return byHost_ ? std::string_view(e.host) : std::string_view(e.dos);
  }
  bool byHost_;
  std::vector<Slot> slots_;
  size_t filled_ = 0;  // slots not empty (gone ones included)
};

// The alias history of one directory for the run. Host names are kept as 64-bit hashes
// and only those present when the directory's map was last dropped (while a map is
// cached, it knows the names itself), and held numbers as runs per alias key, so the
// book stays small however many names come and go. A hash collision
// can only cost a name its old alias, never give it another file's: an alias is handed
// to a host only when no present name holds it.
class AliasBook {
 public:
  // The alias number host had, 0 when none.
  uint32_t NumberOf(std::string_view host) const;
  void SetNumber(std::string_view host, uint32_t n);
  // The numbers of the present names, as a read finds them (host key, number).
  void ReplaceNumbers(std::vector<std::pair<uint64_t, uint32_t>> numbers);
  static uint64_t HostKey(std::string_view host);
  // Numbers held by key ("BASE.EXT" as ParseAlias gives it), as runs first -> last that
  // never touch.
  using Runs = std::map<uint32_t, uint32_t>;
  void Hold(const std::string& key, uint32_t n) { HoldIn(RunsOf(key), n); }
  // The lowest number in [lo, hi] never held under key, 0 when none is left.
  uint32_t FirstFree(const std::string& key, uint32_t lo, uint32_t hi) const;
  Runs& RunsOf(const std::string& key) { return held_[key]; }
  static void HoldIn(Runs& runs, uint32_t n);
  static uint32_t FirstFreeIn(const Runs& runs, uint32_t lo, uint32_t hi);
  // Memory the book holds (for tests and benchmarks): host numbers and held runs.
  size_t Hosts() const { return numbers_.size() + added_.size(); }
  size_t RunCount() const;

 private:
  // Sorted by host key, one block however large the directory; names the layer adds
  // between two reads go to added_.
  std::vector<std::pair<uint64_t, uint32_t>> numbers_;
  std::unordered_map<uint64_t, uint32_t> added_;
  std::unordered_map<std::string, Runs> held_;
};

class DirMap {
 public:
  DirMap() = default;
  DirMap(const DirMap&) = delete;  // its entries point into its own storage
  DirMap& operator=(const DirMap&) = delete;
  // Reads the directory open as dirFd (from its start). previous, when given, is the map
  // of the same directory from before (its DOS names are kept); book is the directory's
  // alias book, null when it has none yet (the map makes one when it needs one: Book()).
  // Returns null and sets err to the errno on failure.
  static std::shared_ptr<DirMap> Load(int dirFd, DirMap* previous, std::shared_ptr<AliasBook> book,
                                      int& err);
  // Writes the alias numbers of the present names into the book, for when this map is
  // dropped: the next read of the directory gives every name its alias again from there.
  void SnapshotNumbers();
  // The map's alias book, null when the directory never needed one.
  const std::shared_ptr<AliasBook>& SharedBook() const { return book_; }

  size_t Size() const { return entries_.size(); }
  // Entries the layer removed since the map was read (still in the list, marked).
  size_t Removed() const { return removed_; }
  const DirEntry& At(size_t i) const { return entries_[i]; }
  // Index of the entry with this DOS name (upper case), or -1.
  int64_t FindDos(std::string_view upperDos) const;
  // Index of the entry with exactly this host name, or -1.
  int64_t FindHost(std::string_view host);
  // True when a present host name equals host, ignoring case.
  bool HostNameTaken(std::string_view host);

  // The layer's own changes. Add gives the new host name its DOS name: dos when that is
  // the host's plain name or one of its aliases that is free and was never held here,
  // else the name a read would give it. Empty when the host name is present already or
  // no DOS name could be formed.
  std::string Add(std::string host, const std::string& dos, uint8_t type);
  void Remove(std::string_view host);

  // The directory's identity (device and inode), set by the cache.
  dev_t Dev() const { return dev_; }
  ino_t Ino() const { return ino_; }
  void SetIdentity(dev_t dev, ino_t ino) {
    dev_ = dev;
    ino_ = ino;
  }

 private:
  void IndexHosts();
  // Gives the pending entries aliases; record keeps their numbers in the book at once
  // (a read leaves that to SnapshotNumbers when its map is dropped).
  void AssignAliases(const std::vector<uint32_t>& pending, bool record);
  // Gives entry i the alias stem(host)~n when no present name holds it.
  bool TakeAlias(uint32_t i, uint32_t n);
  AliasBook& Book();

  std::vector<DirEntry> entries_;
  // Where the host names live: the blocks a read got from the kernel, and the names
  // added since (a deque never moves what it holds).
  std::vector<std::unique_ptr<char[]>> hostBlocks_;
  std::deque<std::string> addedHosts_;
  NameIndex dosIndex_{false};
  NameIndex hostIndex_{true};
  bool hostsIndexed_ = false;
  std::unordered_map<std::string, uint32_t> folded_;
  bool foldedBuilt_ = false;
  std::shared_ptr<AliasBook> book_;
  size_t removed_ = 0;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Keeps the maps of recently used directories, keyed by device and inode, and reads a
// directory again only when its modification or change time changed, or once more after
// a read made in the same instant as the last change (which that read may have missed).
class DirCache {
 public:
  // The map of hostDir (links followed). Null with err set when it cannot be read;
  // ENOTDIR when hostDir is not a directory.
  std::shared_ptr<DirMap> Get(const std::string& hostDir, int& err);
  // The same for a directory held open (a walk's): read through the descriptor itself.
  std::shared_ptr<DirMap> GetHeld(int dirFd, int& err);
  // Record the layer's own change in hostDir so that the next Get needs no new read.
  // NoteAdded gives the DOS name the new entry got (empty when the map was not kept and
  // the next read names it).
  std::string NoteAdded(const std::string& hostDir, std::string host, const std::string& dos,
                        uint8_t type);
  void NoteRemoved(const std::string& hostDir, std::string_view host);
  // Forget hostDir's map (the next Get reads it again).
  void Invalidate(const std::string& hostDir);
  // Number of directory reads so far (for tests and benchmarks).
  uint64_t Reads() const { return reads_; }
  // The map of a directory as the cache holds it, without looking at the directory.
  DirMap* Peek(dev_t dev, ino_t ino) {
    auto it = slots_.find({dev, ino});
    return it == slots_.end() ? nullptr : it->second.map.get();
  }
  // The alias book of a directory, null when it has none (for tests and benchmarks).
  const AliasBook* BookOf(dev_t dev, ino_t ino) const;
  // Forget every map, as the cache does when it is full; their books keep what the maps
  // knew.
  void DropMaps();
  // Host numbers and held runs of all books (for tests and benchmarks).
  size_t BooksSize() const {
    size_t n = 0;
    for (const auto& [key, book] : books_) n += book->Hosts() + book->RunCount();
    return n;
  }

 private:
  struct Slot {
    struct timespec mtime {};
    struct timespec ctime {};  // also moves when a program sets the time stamps back
    bool hot = false;          // read or changed in the instant of the last change
    bool stale = false;        // known not to match the directory until it is read again
    std::shared_ptr<DirMap> map;
  };
  using Key = std::pair<dev_t, ino_t>;
  Slot* Find(const std::string& hostDir, struct stat& st);
  // The map of the directory st describes: the cached one while it still matches, else
  // read from the descriptor open() gives (-1 with errno set when it cannot be opened).
  std::shared_ptr<DirMap> Lookup(const struct stat& st, const std::function<int()>& open, int& err);
  // The slot of hostDir after the layer changed it, with the directory's new times.
  Slot* Changed(const std::string& hostDir);
  std::map<Key, Slot> slots_;
  // Alias books outlive the maps: one per directory that has held an alias this run.
  std::map<Key, std::shared_ptr<AliasBook>> books_;
  uint64_t reads_ = 0;
};

}  // namespace pellmar::platform
