// Per-directory name maps and their cache.
#include "platform/dos_dirmap.hpp"

#include <dirent.h>
#include <errno.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/names.hpp"

namespace pellmar::platform {

namespace {

uint64_t HashName(std::string_view s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h ^ (h >> 29);
}

}  // namespace

void NameIndex::Reserve(size_t n) {
  if (slots_.empty() && n > 0) {
    size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    slots_.assign(cap, kEmpty);
    tags_.assign(cap, 0);
  }
}

int64_t NameIndex::Find(std::string_view name, const std::vector<DirEntry>& entries) const {
  if (slots_.empty()) return -1;
  size_t mask = slots_.size() - 1;
  uint64_t h = HashName(name);
  uint32_t tag = uint32_t(h >> 32);
  for (size_t k = h & mask;; k = (k + 1) & mask) {
    uint32_t v = slots_[k];
    if (v == kEmpty) return -1;
    if (v != kGone && tags_[k] == tag && entries[v].*field_ == name) return v;
  }
}

void NameIndex::Grow(const std::vector<DirEntry>& entries) {
  std::vector<uint32_t> old = std::move(slots_);
  size_t live = 0;
  for (uint32_t v : old) live += v < kGone;
  size_t cap = 16;
  while (cap < (live + 1) * 4) cap <<= 1;
  slots_.assign(cap, kEmpty);
  tags_.assign(cap, 0);
  filled_ = 0;
  size_t mask = cap - 1;
  for (uint32_t v : old) {
    if (v >= kGone) continue;
    uint64_t h = HashName(entries[v].*field_);
    size_t k = h & mask;
    while (slots_[k] != kEmpty) k = (k + 1) & mask;
    slots_[k] = v;
    tags_[k] = uint32_t(h >> 32);
    ++filled_;
  }
}

bool NameIndex::Insert(uint32_t i, const std::vector<DirEntry>& entries) {
  if (slots_.empty() || (filled_ + 1) * 2 > slots_.size()) Grow(entries);
  std::string_view name = entries[i].*field_;
  size_t mask = slots_.size() - 1;
  size_t free = SIZE_MAX;
  uint64_t h = HashName(name);
  uint32_t tag = uint32_t(h >> 32);
  size_t k = h & mask;
  for (;; k = (k + 1) & mask) {
    uint32_t v = slots_[k];
    if (v == kEmpty) break;
    if (v == kGone) {
      if (free == SIZE_MAX) free = k;
    } else if (tags_[k] == tag && entries[v].*field_ == name) {
      return false;
    }
  }
  if (free == SIZE_MAX) {
    free = k;
    ++filled_;
  }
  slots_[free] = i;
  tags_[free] = tag;
  return true;
}

void NameIndex::Erase(std::string_view name, const std::vector<DirEntry>& entries) {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  uint64_t h = HashName(name);
  uint32_t tag = uint32_t(h >> 32);
  for (size_t k = h & mask;; k = (k + 1) & mask) {
    uint32_t v = slots_[k];
    if (v == kEmpty) return;
    if (v != kGone && tags_[k] == tag && entries[v].*field_ == name) {
      slots_[k] = kGone;
      return;
    }
  }
}

std::shared_ptr<DirMap> DirMap::Load(const std::string& hostDir, DirMap* previous, int& err) {
  DIR* d = opendir(hostDir.c_str());
  if (d == nullptr) {
    err = errno;
    return nullptr;
  }
  auto map = std::make_shared<DirMap>();
  auto& entries = map->entries_;
  entries.reserve(64);
  errno = 0;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    entries.push_back(DirEntry{n, {}, e->d_type, false});
  }
  closedir(d);

  const uint32_t count = uint32_t(entries.size());
  map->dosIndex_.Reserve(count);
  std::vector<uint8_t> sticky(count, 0);

  // Names handed out before keep their DOS names; aliases of names gone are retired.
  if (previous != nullptr) {
    previous->IndexHosts();
    std::vector<uint8_t> survived(previous->entries_.size(), 0);
    for (uint32_t i = 0; i < count; ++i) {
      int64_t p = previous->FindHost(entries[i].host);
      if (p < 0 || previous->entries_[p].removed || previous->entries_[p].dos.empty()) continue;
      survived[p] = 1;
      entries[i].dos = previous->entries_[p].dos;
      if (map->dosIndex_.Insert(i, entries)) {
        sticky[i] = 1;
      } else {
        entries[i].dos.clear();
      }
    }
    map->retired_ = previous->retired_;
    for (size_t p = 0; p < previous->entries_.size(); ++p) {
      const DirEntry& old = previous->entries_[p];
      if (!survived[p] && old.dos.find('~') != std::string::npos) map->retired_.insert(old.dos);
    }
  }

  // Plain names; of names that differ only in case the first in byte order keeps it.
  std::vector<uint32_t> pending;
  for (uint32_t i = 0; i < count; ++i) {
    if (sticky[i]) continue;
    std::string plain = PlainShortName(entries[i].host);
    if (plain.empty()) {
      pending.push_back(i);
      continue;
    }
    int64_t found = map->dosIndex_.Find(plain, entries);
    if (found < 0) {
      entries[i].dos = std::move(plain);
      map->dosIndex_.Insert(i, entries);
      continue;
    }
    uint32_t holder = uint32_t(found);
    if (sticky[holder] || entries[holder].host < entries[i].host) {
      pending.push_back(i);
      continue;
    }
    map->dosIndex_.Erase(plain, entries);
    entries[i].dos = std::move(entries[holder].dos);
    entries[holder].dos.clear();
    map->dosIndex_.Insert(i, entries);
    pending.push_back(holder);
  }
  map->AssignAliases(pending);
  return map;
}

namespace {

// Orders names by their bytes. The names of a large directory often share a long
// beginning ("Report 000001 ..."), so the first eight bytes after the common beginning
// are compared as one number before the rest.
void SortByHostName(std::vector<uint32_t>& order, const std::vector<DirEntry>& entries) {
  if (order.size() < 2) return;
  std::string_view first = entries[order[0]].host;
  size_t common = first.size();
  for (uint32_t i : order) {
    std::string_view h = entries[i].host;
    size_t k = 0, n = std::min(common, h.size());
    while (k < n && h[k] == first[k]) ++k;
    common = k;
  }
  struct Key {
    uint64_t prefix;
    uint32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(order.size());
  for (uint32_t i : order) {
    std::string_view h = entries[i].host;
    uint64_t p = 0;
    for (size_t k = 0; k < 8; ++k) {
      p = p << 8 | (common + k < h.size() ? static_cast<unsigned char>(h[common + k]) : 0);
    }
    keys.push_back({p, i});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return entries[a.index].host < entries[b.index].host;
  });
  for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].index;
}

}  // namespace

void DirMap::AssignAliases(std::vector<uint32_t>& pending) {
  SortByHostName(pending, entries_);
  std::string key;
  AliasStem last;
  std::array<uint32_t*, 7> counters{};  // the counters of `last`, by digit count
  for (uint32_t i : pending) {
    AliasStem stem = MakeAliasStem(entries_[i].host);
    if (stem.base != last.base || stem.ext != last.ext) {
      counters = {};
      last = stem;
    }
    DirEntry& e = entries_[i];
    // The lowest free number. An alias keeps fewer characters of its base as its number
    // grows, so stems that differ only past those characters share numbers: the next
    // number is kept per base as the alias shows it, which keeps the search short.
    uint32_t n = 1;
    for (;;) {
      size_t digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : n < 100000 ? 5 : 6;
      if (counters[digits] == nullptr) {
        key.assign(stem.base, 0, std::min(stem.base.size(), 7 - digits));
        key += '.';
        key += stem.ext;
        counters[digits] = &nextNumber_.try_emplace(key, 1).first->second;
      }
      uint32_t& next = *counters[digits];
      if (next > n) {
        n = next;
        continue;
      }
      e.dos = FormatAlias(stem, n);
      if (e.dos.empty()) break;  // no number left: the entry stays without a DOS name
      if ((retired_.empty() || retired_.count(e.dos) == 0) && dosIndex_.Insert(i, entries_)) {
        next = n + 1;
        break;
      }
      ++n;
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

bool DirMap::Add(std::string host, std::string dos, uint8_t type) {
  if (dos.empty() || dosIndex_.Find(dos, entries_) >= 0) return false;
  IndexHosts();
  if (FindHost(host) >= 0) return false;
  uint32_t i = uint32_t(entries_.size());
  entries_.push_back(DirEntry{std::move(host), std::move(dos), type, false});
  DirEntry& e = entries_.back();
  dosIndex_.Insert(i, entries_);
  hostIndex_.Insert(i, entries_);
  if (foldedBuilt_) ++folded_[FoldHostName(e.host)];
  return true;
}

void DirMap::Remove(std::string_view host) {
  int64_t i = FindHost(host);
  if (i < 0) return;
  DirEntry& e = entries_[i];
  hostIndex_.Erase(e.host, entries_);
  if (!e.dos.empty()) {
    dosIndex_.Erase(e.dos, entries_);
    if (e.dos.find('~') != std::string::npos) retired_.insert(e.dos);
  }
  if (foldedBuilt_) --folded_[FoldHostName(e.host)];
  e.removed = true;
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
  if (it == slots_.end() && slots_.size() >= 1024) slots_.clear();
  Slot& slot = slots_[key];
  auto map = DirMap::Load(hostDir, slot.map.get(), err);
  ++reads_;
  if (map == nullptr) {
    slots_.erase(key);
    return nullptr;
  }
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

void DirCache::NoteAdded(const std::string& hostDir, std::string host, std::string dos,
                         uint8_t type) {
  Slot* slot = Changed(hostDir);
  if (slot == nullptr) return;
  if (!slot->map->Add(std::move(host), std::move(dos), type)) {
    slot->stale = true;  // the map no longer matches: read it again next time
  }
}

void DirCache::NoteRemoved(const std::string& hostDir, std::string_view host) {
  if (Slot* slot = Changed(hostDir)) slot->map->Remove(host);
}

void DirCache::Invalidate(const std::string& hostDir) {
  struct stat st;
  if (Slot* slot = Find(hostDir, st)) slot->stale = true;
}

}  // namespace pellmar::platform
