// Per-directory name maps and their cache.
#include "platform/dos_dirmap.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "platform/names.hpp"

namespace pellmar::platform {

namespace {

// Eight bytes at a time: DOS names are at most 12 bytes, host names rarely much longer.
uint64_t HashName(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size();
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  for (size_t k = 0; k < n; ++k) w |= uint64_t(static_cast<unsigned char>(p[k])) << (8 * k);
  h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 29);
}

}  // namespace

void NameIndex::Reserve(size_t n) {
  if (slots_.empty() && n > 0) {
    size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    slots_.assign(cap, Slot{kEmpty, 0});
  }
}

int64_t NameIndex::Find(std::string_view name, const std::vector<DirEntry>& entries) const {
  if (slots_.empty()) return -1;
  size_t mask = slots_.size() - 1;
  uint64_t h = HashName(name);
  uint32_t tag = uint32_t(h >> 32);
  for (size_t k = h & mask;; k = (k + 1) & mask) {
    Slot slot = slots_[k];
    if (slot.entry == kEmpty) return -1;
    if (slot.entry != kGone && slot.tag == tag && Key(entries[slot.entry]) == name) {
      return slot.entry;
    }
  }
}

void NameIndex::Grow(const std::vector<DirEntry>& entries, size_t more) {
  std::vector<Slot> old = std::move(slots_);
  size_t live = 0;
  for (Slot slot : old) live += slot.entry < kGone;
  size_t cap = 16;
  while (cap < (live + more) * 4) cap <<= 1;
  slots_.assign(cap, Slot{kEmpty, 0});
  filled_ = 0;
  size_t mask = cap - 1;
  for (Slot slot : old) {
    if (slot.entry >= kGone) continue;
    uint64_t h = HashName(Key(entries[slot.entry]));
    size_t k = h & mask;
    while (slots_[k].entry != kEmpty) k = (k + 1) & mask;
    slots_[k] = Slot{slot.entry, uint32_t(h >> 32)};
    ++filled_;
  }
}

bool NameIndex::Place(uint32_t i, uint64_t h, const std::vector<DirEntry>& entries) {
  std::string_view name = Key(entries[i]);
  size_t mask = slots_.size() - 1;
  size_t free = SIZE_MAX;
  uint32_t tag = uint32_t(h >> 32);
  size_t k = h & mask;
  for (;; k = (k + 1) & mask) {
    Slot slot = slots_[k];
    if (slot.entry == kEmpty) break;
    if (slot.entry == kGone) {
      if (free == SIZE_MAX) free = k;
    } else if (slot.tag == tag && Key(entries[slot.entry]) == name) {
      return false;
    }
  }
  if (free == SIZE_MAX) {
    free = k;
    ++filled_;
  }
  slots_[free] = Slot{i, tag};
  return true;
}

bool NameIndex::Insert(uint32_t i, const std::vector<DirEntry>& entries) {
  if (slots_.empty() || (filled_ + 1) * 2 > slots_.size()) Grow(entries);
  return Place(i, HashName(Key(entries[i])), entries);
}

void NameIndex::InsertAll(const std::vector<uint32_t>& ids, const std::vector<DirEntry>& entries,
                          std::vector<uint32_t>& clashes) {
  if (ids.empty()) return;
  if (slots_.empty() || (filled_ + ids.size()) * 2 > slots_.size()) Grow(entries, ids.size());
  // The slot of each name is fetched this many names before it is needed.
  constexpr size_t kAhead = 16;
  std::array<uint64_t, kAhead> hashes;
  const size_t mask = slots_.size() - 1;
  for (size_t k = 0; k < ids.size() + kAhead; ++k) {
    if (k >= kAhead) {
      size_t j = k - kAhead;  // its hash sits where that of k goes next
      if (!Place(ids[j], hashes[j % kAhead], entries)) clashes.push_back(ids[j]);
    }
    if (k < ids.size()) {
      uint64_t h = HashName(Key(entries[ids[k]]));
      __builtin_prefetch(&slots_[h & mask], 1);
      hashes[k % kAhead] = h;
    }
  }
}

void NameIndex::Erase(std::string_view name, const std::vector<DirEntry>& entries) {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  uint64_t h = HashName(name);
  uint32_t tag = uint32_t(h >> 32);
  for (size_t k = h & mask;; k = (k + 1) & mask) {
    Slot slot = slots_[k];
    if (slot.entry == kEmpty) return;
    if (slot.entry != kGone && slot.tag == tag && Key(entries[slot.entry]) == name) {
      slots_[k].entry = kGone;
      return;
    }
  }
}

uint64_t AliasBook::HostKey(std::string_view host) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : host) h = (h ^ c) * 1099511628211ULL;
  // A second, independent mix so that names sharing a long beginning spread well.
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

uint32_t AliasBook::NumberOf(std::string_view host) const {
  if (numbers_.empty() && added_.empty()) return 0;
  uint64_t key = HostKey(host);
  if (!added_.empty()) {
    auto it = added_.find(key);
    if (it != added_.end()) return it->second;
  }
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), std::make_pair(key, uint32_t(0)));
  return it != numbers_.end() && it->first == key ? it->second : 0;
}

void AliasBook::SetNumber(std::string_view host, uint32_t n) { added_[HostKey(host)] = n; }

void AliasBook::ReplaceNumbers(std::vector<std::pair<uint64_t, uint32_t>> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers_ = std::move(numbers);
  numbers_.shrink_to_fit();
  added_.clear();
}

void AliasBook::HoldIn(Runs& runs, uint32_t n) {
  auto next = runs.upper_bound(n);
  if (next != runs.begin()) {
    auto prev = std::prev(next);
    if (prev->second >= n) return;  // held already
    if (prev->second + 1 == n) {
      prev->second = n;
      if (next != runs.end() && next->first == n + 1) {
        prev->second = next->second;
        runs.erase(next);
      }
      return;
    }
  }
  if (next != runs.end() && next->first == n + 1) {
    uint32_t last = next->second;
    runs.erase(next);
    runs.emplace(n, last);
    return;
  }
  runs.emplace(n, n);
}

uint32_t AliasBook::FirstFreeIn(const Runs& runs, uint32_t lo, uint32_t hi) {
  auto next = runs.upper_bound(lo);
  uint32_t n = lo;
  if (next != runs.begin()) {
    auto prev = std::prev(next);
    if (prev->second >= lo) n = prev->second + 1;  // runs never touch, so this one is free
  }
  return n <= hi && n != 0 ? n : 0;
}

uint32_t AliasBook::FirstFree(const std::string& key, uint32_t lo, uint32_t hi) const {
  auto it = held_.find(key);
  return it == held_.end() ? lo : FirstFreeIn(it->second, lo, hi);
}

size_t AliasBook::RunCount() const {
  size_t n = 0;
  for (const auto& [key, runs] : held_) n += runs.size();
  return n;
}

void DirMap::SnapshotNumbers() {
  if (!book_) return;
  std::vector<std::pair<uint64_t, uint32_t>> numbers;
  for (const DirEntry& e : entries_) {
    size_t tilde = e.dos.rfind('~');
    if (e.removed || tilde == std::string::npos || e.dos == PlainShortName(e.host)) continue;
    uint32_t n = 0;
    for (size_t k = tilde + 1; k < e.dos.size() && e.dos[k] >= '0' && e.dos[k] <= '9'; ++k) {
      n = n * 10 + uint32_t(e.dos[k] - '0');
    }
    if (n != 0) numbers.emplace_back(AliasBook::HostKey(e.host), n);
  }
  book_->ReplaceNumbers(std::move(numbers));
}

AliasBook& DirMap::Book() {
  if (!book_) book_ = std::make_shared<AliasBook>();
  return *book_;
}

bool DirMap::TakeAlias(uint32_t i, uint32_t n) {
  std::string dos = FormatAlias(MakeAliasStem(entries_[i].host), n);
  if (dos.empty()) return false;
  entries_[i].dos = std::move(dos);
  if (dosIndex_.Insert(i, entries_)) return true;
  entries_[i].dos.clear();
  return false;
}

std::shared_ptr<DirMap> DirMap::Load(int dirFd, DirMap* previous, std::shared_ptr<AliasBook> book,
                                     int& err) {
  // The directory is read straight from the descriptor (it is only ever used as the
  // base of *at calls, so its read position is free), without a second open. The blocks
  // the kernel fills are kept as they are, at their filled size: the names in them end
  // in a NUL already, so the entries point into them and no name is copied. All blocks
  // are read before the list is made, so that it is made at its final size (grown entry
  // by entry, a list of 100,000 would be moved some seventeen times).
  if (lseek(dirFd, 0, SEEK_SET) != 0) {
    err = errno;
    return nullptr;
  }
  constexpr size_t kBlock = 64 * 1024;
  auto scratch = std::make_unique_for_overwrite<char[]>(kBlock);
  std::vector<std::pair<std::unique_ptr<char[]>, size_t>> blocks;
  size_t records = 0;
  for (;;) {
    ssize_t got = getdents64(dirFd, scratch.get(), kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return nullptr;
    }
    if (got == 0) break;
    auto block = std::make_unique_for_overwrite<char[]>(size_t(got));
    std::memcpy(block.get(), scratch.get(), size_t(got));
    for (ssize_t at = 0; at < got;
         at += reinterpret_cast<const dirent64*>(block.get() + at)->d_reclen)
      ++records;  // "." and ".." among them
    blocks.emplace_back(std::move(block), size_t(got));
  }
  auto map = std::make_shared<DirMap>();
  map->book_ = std::move(book);
  auto& entries = map->entries_;
  entries.reserve(records);
  for (const auto& [block, size] : blocks) {
    for (size_t at = 0; at < size;) {
      const auto* e = reinterpret_cast<const dirent64*>(block.get() + at);
      at += e->d_reclen;
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      entries.push_back(DirEntry{HostName(n, strlen(n)), {}, e->d_type, false});
    }
  }
  map->hostBlocks_.reserve(blocks.size());
  for (auto& [block, size] : blocks) map->hostBlocks_.push_back(std::move(block));

  const uint32_t count = uint32_t(entries.size());
  map->dosIndex_.Reserve(count);
  std::vector<uint8_t> sticky(count, 0);

  // Names handed out before keep their DOS names: the previous map knows plain names as
  // well (of names that differ only in case), the book knows every alias.
  if (previous != nullptr) {
    previous->IndexHosts();
    for (uint32_t i = 0; i < count; ++i) {
      int64_t p = previous->FindHost(entries[i].host);
      if (p < 0 || previous->entries_[p].removed || previous->entries_[p].dos.empty()) continue;
      entries[i].dos = previous->entries_[p].dos;
      if (map->dosIndex_.Insert(i, entries)) {
        sticky[i] = 1;
      } else {
        entries[i].dos.clear();
      }
    }
  }
  if (map->book_) {
    for (uint32_t i = 0; i < count; ++i) {
      if (sticky[i]) continue;
      uint32_t n = map->book_->NumberOf(entries[i].host);
      if (n != 0 && map->TakeAlias(i, n)) sticky[i] = 1;
    }
  }

  // Plain names; of names that differ only in case the first in byte order keeps it.
  std::vector<uint32_t> pending, plain, clashes;
  for (uint32_t i = 0; i < count; ++i) {
    if (sticky[i]) continue;
    entries[i].dos = PlainShortName(entries[i].host);
    (entries[i].dos.empty() ? pending : plain).push_back(i);
  }
  map->dosIndex_.InsertAll(plain, entries, clashes);
  for (uint32_t i : clashes) {
    int64_t found = map->dosIndex_.Find(entries[i].dos, entries);
    uint32_t holder = uint32_t(found);
    if (sticky[holder] || entries[holder].host < entries[i].host) {
      entries[i].dos.clear();
      pending.push_back(i);
      continue;
    }
    map->dosIndex_.Erase(entries[i].dos, entries);
    entries[holder].dos.clear();
    map->dosIndex_.Insert(i, entries);
    pending.push_back(holder);
  }

  // Every present name of the alias form holds its number, plain names that look like
  // aliases too: once gone, their numbers are not given to another file.
  std::string key;
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (sticky[i]) continue;  // held since it was handed out
    if (entries[i].dos.find('~') != std::string::npos && ParseAlias(entries[i].dos, key, n)) {
      map->Book().Hold(key, n);
    }
  }
  map->AssignAliases(pending, false);

  return map;
}

namespace {

// The bytes of h from at as one big-endian number, zeros past its end: the numbers of
// two names compare as those bytes do.
uint64_t Chunk(std::string_view h, size_t at) {
  if (at + 8 <= h.size()) {
    uint64_t w;
    std::memcpy(&w, h.data() + at, 8);
    return __builtin_bswap64(w);
  }
  uint64_t w = 0;
  for (size_t k = 0; k < 8; ++k) {
    w = w << 8 | (at + k < h.size() ? static_cast<unsigned char>(h[at + k]) : 0);
  }
  return w;
}

struct SortKey {
  uint64_t chunk;
  uint32_t pos;  // into the list being ordered
};

// Orders n keys by their chunks: a radix sort by bytes for many keys (the names of a
// large directory), which passes over the bytes all keys share.
void SortByChunk(SortKey* keys, size_t n) {
  if (n < 1024) {
    std::sort(keys, keys + n, [](const SortKey& a, const SortKey& b) { return a.chunk < b.chunk; });
    return;
  }
  std::vector<std::array<uint32_t, 256>> counts(8);
  for (size_t i = 0; i < n; ++i) {
    uint64_t c = keys[i].chunk;
    for (int b = 0; b < 8; ++b) ++counts[size_t(b)][(c >> (8 * b)) & 0xFF];
  }
  std::vector<SortKey> spare(n);
  SortKey *from = keys, *to = spare.data();
  for (int b = 0; b < 8; ++b) {
    auto& count = counts[size_t(b)];
    if (count[(from[0].chunk >> (8 * b)) & 0xFF] == n) continue;  // one value for all
    uint32_t at = 0;
    for (uint32_t& c : count) {
      uint32_t here = c;
      c = at;
      at += here;
    }
    for (size_t i = 0; i < n; ++i) to[count[(from[i].chunk >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

// The length of the beginning that all names of keys[first, last) share, given that
// they share at least their first `at` bytes.
template <typename NameOf>
size_t SharedLength(const std::vector<SortKey>& keys, size_t first, size_t last, size_t at,
                    const NameOf& nameOf) {
  std::string_view f = nameOf(keys[first].pos);
  size_t common = f.size();
  for (size_t k = first + 1; k < last && common > at; ++k) {
    std::string_view h = nameOf(keys[k].pos);
    size_t j = at, n = std::min(common, h.size());
    while (j < n && h[j] == f[j]) ++j;
    common = j;
  }
  return common;
}

// Orders keys[first, last), whose names share their first `at` bytes, by the bytes of
// the names: eight bytes at a time as numbers, and for the names that tie there, once
// more from the end of what they all share. Names never hold a NUL, so names that tie
// on eight bytes all go on past them; the names of a large directory often share a long
// beginning ("Report 000001 ..."), which this passes over once per run of ties instead
// of in every comparison.
template <typename NameOf>
void SortFrom(std::vector<SortKey>& keys, size_t first, size_t last, size_t at,
              const NameOf& nameOf) {
  for (size_t k = first; k < last; ++k) keys[k].chunk = Chunk(nameOf(keys[k].pos), at);
  SortByChunk(keys.data() + first, last - first);
  for (size_t run = first; run < last;) {
    size_t end = run + 1;
    while (end < last && keys[end].chunk == keys[run].chunk) ++end;
    if (end - run > 1) {
      size_t shared = SharedLength(keys, run, end, at + 8, nameOf);
      // Equal names (which a directory cannot hold) would share everything.
      if (shared > at) SortFrom(keys, run, end, shared, nameOf);
    }
    run = end;
  }
}

// The positions of names in byte order of the names.
template <typename NameOf>
std::vector<uint32_t> ByteOrder(size_t count, const NameOf& nameOf) {
  std::vector<SortKey> keys(count);
  for (size_t k = 0; k < count; ++k) keys[k] = SortKey{0, uint32_t(k)};
  if (count > 1) SortFrom(keys, 0, count, SharedLength(keys, 0, count, 0, nameOf), nameOf);
  std::vector<uint32_t> order(count);
  for (size_t k = 0; k < count; ++k) order[k] = keys[k].pos;
  return order;
}

// Hands out alias numbers for stems. An alias keeps fewer characters of its base as its
// number grows, so stems that differ only past those characters share numbers: numbers
// are held per base as the alias shows it, one key per digit count. Numbers are only
// ever taken during a run, so a digit count found full for a stem stays full for it;
// the numberer remembers that, and the held numbers of each count, for the stem it was
// last asked about.
class Numberer {
 public:
  explicit Numberer(AliasBook& book) : book_(book) {}
  // The lowest number never held for stem, now held; 0 when every number is taken.
  uint32_t Take(const AliasStem& stem) {
    static constexpr uint32_t kLow[8] = {0, 1, 10, 100, 1000, 10000, 100000, 1000000};
    static constexpr uint32_t kHigh[8] = {0, 9, 99, 999, 9999, 99999, 999999, 9999999};
    if (!haveLast_ || !(stem == last_)) {
      // A digit count whose key (the base cut for that many digits, and the extension)
      // is the same for this stem keeps its runs, and its fullness; names in byte order
      // often share those keys for long stretches.
      for (size_t digits = 1; digits <= 7; ++digits) {
        size_t cut = 7 - digits;
        bool same = haveLast_ && last_.Ext() == stem.Ext() &&
                    last_.Base().substr(0, cut) == stem.Base().substr(0, cut);
        if (same) continue;
        runs_[digits] = nullptr;
        firstDigits_ = std::min(firstDigits_, digits);
      }
      last_ = stem;
      haveLast_ = true;
    }
    for (size_t digits = firstDigits_; digits <= 7;) {
      if (runs_[digits] == nullptr) {
        key_.assign(stem.Base().substr(0, 7 - digits));
        key_ += '.';
        key_ += stem.Ext();
        runs_[digits] = &book_.RunsOf(key_);
      }
      uint32_t n = AliasBook::FirstFreeIn(*runs_[digits], kLow[digits], kHigh[digits]);
      if (n == 0) {
        firstDigits_ = ++digits;
        continue;
      }
      AliasBook::HoldIn(*runs_[digits], n);
      return n;
    }
    return 0;
  }

 private:
  AliasBook& book_;
  std::array<AliasBook::Runs*, 8> runs_{};
  size_t firstDigits_ = 1;
  AliasStem last_;
  bool haveLast_ = false;
  std::string key_;
};

}  // namespace

void DirMap::AssignAliases(const std::vector<uint32_t>& pending, bool record) {
  if (pending.empty()) return;
  AliasBook& book = Book();
  // The entries are read in list order, once: their stems, then their names in byte
  // order; numbers are handed out in that order, and the aliases written in list order.
  // The sort reads names in the order it makes, far apart: from a list of the names
  // themselves it reaches each with one load fewer than through the entries.
  std::vector<std::string_view> names(pending.size());
  std::vector<AliasStem> stems(pending.size());
  for (size_t k = 0; k < pending.size(); ++k) {
    names[k] = entries_[pending[k]].host;
    stems[k] = MakeAliasStem(names[k]);
  }
  std::vector<uint32_t> order = ByteOrder(pending.size(), [&](uint32_t k) { return names[k]; });
  std::vector<uint32_t> numbers(pending.size(), 0);
  Numberer numberer(book);
  // The stems are gathered in that order first: a loop of loads alone keeps many of them
  // under way, where the numberer would wait for each.
  std::vector<AliasStem> ordered(order.size());
  for (size_t j = 0; j < order.size(); ++j) ordered[j] = stems[order[j]];
  for (size_t j = 0; j < order.size(); ++j) numbers[order[j]] = numberer.Take(ordered[j]);
  std::vector<uint32_t> given, clashes;
  given.reserve(pending.size());
  for (size_t k = 0; k < pending.size(); ++k) {
    if (numbers[k] == 0) continue;  // with every number taken the entry stays without a DOS name
    entries_[pending[k]].dos = FormatAlias(stems[k], numbers[k]);
    given.push_back(pending[k]);
  }
  dosIndex_.InsertAll(given, entries_, clashes);
  for (uint32_t i : clashes) entries_[i].dos.clear();
  if (record) {
    for (size_t k = 0; k < pending.size(); ++k) {
      const DirEntry& e = entries_[pending[k]];
      if (numbers[k] != 0 && !e.dos.empty()) book.SetNumber(e.host, numbers[k]);
    }
  }
  // Every name of the alias form present here holds its number, so an alias just handed
  // out is free; should a name hold it all the same, the entry takes the next number.
  for (uint32_t i : clashes) {
    size_t k = size_t(std::find(pending.begin(), pending.end(), i) - pending.begin());
    DirEntry& e = entries_[i];
    while (uint32_t n = numberer.Take(stems[k])) {
      e.dos = FormatAlias(stems[k], n);
      if (dosIndex_.Insert(i, entries_)) {
        if (record) book.SetNumber(e.host, n);
        break;
      }
      e.dos.clear();
    }
  }
}

int64_t DirMap::FindDos(std::string_view upperDos) const {
  return dosIndex_.Find(upperDos, entries_);
}

void DirMap::IndexHosts() {
  if (hostsIndexed_) return;
  hostIndex_.Reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].removed) hostIndex_.Insert(i, entries_);
  }
  hostsIndexed_ = true;
}

int64_t DirMap::FindHost(std::string_view host) {
  IndexHosts();
  return hostIndex_.Find(host, entries_);
}

bool DirMap::HostNameTaken(std::string_view host) {
  if (!foldedBuilt_) {
    for (const DirEntry& e : entries_) {
      if (!e.removed) ++folded_[FoldHostName(e.host)];
    }
    foldedBuilt_ = true;
  }
  auto it = folded_.find(FoldHostName(host));
  return it != folded_.end() && it->second > 0;
}

std::string DirMap::Add(std::string host, const std::string& dos, uint8_t type) {
  IndexHosts();
  if (FindHost(host) >= 0) return {};
  uint32_t i = uint32_t(entries_.size());
  const std::string& kept = addedHosts_.emplace_back(std::move(host));
  entries_.push_back(DirEntry{HostName(kept.data(), kept.size()), {}, type, false});
  DirEntry& e = entries_.back();
  std::string plain = PlainShortName(e.host);
  std::string key;
  uint32_t n = 0;
  bool given = false;
  if (!plain.empty()) {
    // The plain name when it is free; a plain name that looks like an alias must also
    // never have been held.
    bool alias = ParseAlias(plain, key, n);
    if (!alias || book_ == nullptr || book_->FirstFree(key, n, n) == n) {
      e.dos = plain;
      given = dosIndex_.Insert(i, entries_);
      if (given && alias) Book().Hold(key, n);
    }
  } else if (book_ != nullptr && (n = book_->NumberOf(e.host)) != 0) {
    given = TakeAlias(i, n);  // the name removed by the layer comes back under its alias
  } else if (ParseAlias(dos, key, n) && FormatAlias(MakeAliasStem(e.host), n) == dos &&
             Book().FirstFree(key, n, n) == n) {
    // The requested alias (the name the file was made under) when this directory never
    // gave it to another file.
    e.dos = dos;
    given = dosIndex_.Insert(i, entries_);
    if (given) {
      Book().Hold(key, n);
      Book().SetNumber(e.host, n);
    }
  }
  if (!given) {
    e.dos.clear();
    std::vector<uint32_t> one{i};
    AssignAliases(one, true);
  }
  hostIndex_.Insert(i, entries_);
  if (foldedBuilt_) ++folded_[FoldHostName(entries_[i].host)];
  return entries_[i].dos;
}

void DirMap::Remove(std::string_view host) {
  int64_t i = FindHost(host);
  if (i < 0) return;
  DirEntry& e = entries_[i];
  hostIndex_.Erase(e.host, entries_);
  // The alias number stays held, and the book keeps the host's number until the next read
  // (a read map has not written it there yet), so the layer's own remove and re-create of
  // a name (a file replaced through the side) gives it its alias back.
  std::string key;
  uint32_t n = 0;
  if (!e.dos.empty() && e.dos != PlainShortName(e.host) && ParseAlias(e.dos, key, n) &&
      FormatAlias(MakeAliasStem(e.host), n) == e.dos) {
    Book().SetNumber(e.host, n);
  }
  if (!e.dos.empty()) dosIndex_.Erase(e.dos, entries_);
  if (foldedBuilt_) --folded_[FoldHostName(e.host)];
  e.removed = true;
  ++removed_;
}

namespace {

constexpr long kHotNs = 50'000'000;  // how long after a change its instant counts as open

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when t lies within kHotNs before now, or after it.
bool IsHot(const timespec& t, const timespec& now) {
  long long dt = (long long)(now.tv_sec - t.tv_sec) * 1'000'000'000LL + (now.tv_nsec - t.tv_nsec);
  return dt < kHotNs;
}

}  // namespace

DirCache::Slot* DirCache::Find(const std::string& hostDir, struct stat& st) {
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto it = slots_.find({st.st_dev, st.st_ino});
  return it == slots_.end() ? nullptr : &it->second;
}

std::shared_ptr<DirMap> DirCache::Get(const std::string& hostDir, int& err) {
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) {
    err = errno;
    return nullptr;
  }
  // The directory is opened only when it must be read.
  int fd = -1;
  auto map = Lookup(
      st,
      [&] {
        fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd;
      },
      err);
  if (fd >= 0) close(fd);
  return map;
}

std::shared_ptr<DirMap> DirCache::GetHeld(int dirFd, int& err) {
  struct stat st;
  if (fstat(dirFd, &st) != 0) {
    err = errno;
    return nullptr;
  }
  return Lookup(
      st, [&] { return dirFd; }, err);
}

std::shared_ptr<DirMap> DirCache::Lookup(const struct stat& st, const std::function<int()>& open,
                                         int& err) {
  if (!S_ISDIR(st.st_mode)) {
    err = ENOTDIR;
    return nullptr;
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  auto key = std::make_pair(st.st_dev, st.st_ino);
  auto it = slots_.find(key);
  if (it != slots_.end() && !it->second.stale && SameTime(it->second.mtime, st.st_mtim) &&
      SameTime(it->second.ctime, st.st_ctim)) {
    // A map read (or changed by us) in the instant of the last change may miss a change
    // made in that same instant; it serves until the instant has passed, then the
    // directory is read once more.
    if (!it->second.hot || IsHot(st.st_ctim, now)) {
      return it->second.map;
    }
  }
  int fd = open();
  if (fd < 0) {
    err = errno;
    if (it != slots_.end()) {
      if (it->second.map) it->second.map->SnapshotNumbers();
      slots_.erase(it);
    }
    return nullptr;
  }
  // Maps are dropped when the cache is full; their alias books stay.
  if (it == slots_.end() && slots_.size() >= 1024) DropMaps();
  Slot& slot = slots_[key];
  auto book = books_.find(key);
  auto map = DirMap::Load(fd, slot.map.get(), book == books_.end() ? nullptr : book->second, err);
  ++reads_;
  if (map == nullptr) {
    if (slot.map) slot.map->SnapshotNumbers();
    slots_.erase(key);
    return nullptr;
  }
  map->SetIdentity(st.st_dev, st.st_ino);
  if (book == books_.end() && map->SharedBook()) books_.emplace(key, map->SharedBook());
  slot.map = map;
  slot.mtime = st.st_mtim;
  slot.ctime = st.st_ctim;
  slot.hot = IsHot(st.st_ctim, now);
  slot.stale = false;
  return map;
}

DirCache::Slot* DirCache::Changed(const std::string& hostDir) {
  // One stat, taken after the change, both finds the slot and records the new times.
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto it = slots_.find({st.st_dev, st.st_ino});
  if (it == slots_.end()) return nullptr;
  Slot& slot = it->second;
  slot.mtime = st.st_mtim;
  slot.ctime = st.st_ctim;
  slot.hot = true;
  return &slot;
}

std::string DirCache::NoteAdded(const std::string& hostDir, std::string host,
                                const std::string& dos, uint8_t type) {
  Slot* slot = Changed(hostDir);
  if (slot == nullptr) return {};
  std::string given = slot->map->Add(std::move(host), dos, type);
  if (given.empty()) {
    slot->stale = true;  // the map no longer matches: read it again next time
    return {};
  }
  auto key = std::make_pair(slot->map->Dev(), slot->map->Ino());
  if (slot->map->SharedBook() && books_.find(key) == books_.end()) {
    books_.emplace(key, slot->map->SharedBook());
  }
  return given;
}

void DirCache::DropMaps() {
  for (auto& [key, slot] : slots_) {
    if (slot.map) slot.map->SnapshotNumbers();
  }
  slots_.clear();
}

const AliasBook* DirCache::BookOf(dev_t dev, ino_t ino) const {
  auto it = books_.find({dev, ino});
  return it == books_.end() ? nullptr : it->second.get();
}

void DirCache::NoteRemoved(const std::string& hostDir, std::string_view host) {
  Slot* slot = Changed(hostDir);
  if (slot == nullptr) return;
  slot->map->Remove(host);
  // Many renames in one directory leave as many marked entries: once they outnumber the
  // present ones the directory is read again, which keeps only what is there (searches
  // under way keep the old map).
  const DirMap& m = *slot->map;
  if (m.Removed() > 1024 && m.Removed() * 2 > m.Size()) slot->stale = true;
}

void DirCache::Invalidate(const std::string& hostDir) {
  struct stat st;
  if (Slot* slot = Find(hostDir, st)) slot->stale = true;
}

}  // namespace pellmar::platform
