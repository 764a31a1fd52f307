// Searching and counting lines.
#include "qxv/search.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace pellmar::qxv {

namespace {

// Searches both ways and counts LFs in pieces of about 1 MiB, so memory use does not grow with the
// file's size except for one total per block. Both searches compare through a Matcher and overlap
// neighbouring chunks by n - 1 bytes. LineIndex appends running totals to counts_; LineOf and
// StartOfLine pick a block by them and scan only that block. The totals hold until Forget, even if
// the bytes change.
constexpr size_t kChunk = 1 << 20;

// Only ASCII A to Z is folded ('A', 65, becomes 97); other bytes map to themselves, so accented
// letters must match exactly.
std::array<unsigned char, 256> FoldTable(bool foldCase) {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<size_t>(i)] =
        static_cast<unsigned char>(foldCase && i >= 'A' && i <= 'Z' ? i + 32 : i);
  }
  return t;
}

struct Matcher {
  Matcher(const std::string& needle, bool foldCase) : fold(FoldTable(foldCase)) {
    for (char c : needle) folded.push_back(fold[static_cast<unsigned char>(c)]);
  }
  // Reads as many bytes as the needle has, with no bounds check: the caller keeps p + n inside the
  // bytes read.
  bool At(const unsigned char* p) const {
    for (size_t k = 0; k < folded.size(); ++k)
      if (fold[p[k]] != folded[k]) return false;
    return true;
  }
  std::array<unsigned char, 256> fold;
  std::vector<unsigned char> folded;
};

}  // namespace

SearchResult SearchForward(Pages& pages, const std::string& needle, bool foldCase, uint64_t from,
                           const Progress& progress) {
  const uint64_t size = pages.Size();
  const size_t n = needle.size();
  // The order matters: size - from would wrap if from were past the end. An empty needle must
  // leave here because the loop reads folded[0].
  if (n == 0 || from >= size || size - from < n) return {};
  Matcher m(needle, foldCase);
  std::vector<unsigned char> buf(kChunk + n);
  for (uint64_t pos = from; pos + n <= size; pos += kChunk) {
    // The n - 1 extra bytes let a match begin at the chunk's last byte; the next chunk starts
    // kChunk further on, so no start is tried twice.
    size_t got = pages.Read(pos, buf.data(), kChunk + n - 1);
    if (got < n) break;
    const unsigned char* p = buf.data();
    for (size_t j = 0; j + n <= got; ++j) {
      if (m.fold[p[j]] == m.folded[0] && m.At(p + j)) return {SearchOutcome::Found, pos + j};
    }
    if (progress && !progress(pos + kChunk - from, size - from)) return {SearchOutcome::Stopped, 0};
  }
  return {};
}

SearchResult SearchBackward(Pages& pages, const std::string& needle, bool foldCase, uint64_t before,
                            const Progress& progress) {
  const uint64_t size = pages.Size();
  const size_t n = needle.size();
  if (n == 0 || size < n || before == 0) return {};
  Matcher m(needle, foldCase);
  // Matches start below `before`, so their bytes end below hi.
  uint64_t hi = std::min<uint64_t>(size, before + n - 1);
  const uint64_t total = hi;
  std::vector<unsigned char> buf(kChunk + n);
  while (hi >= n) {
    uint64_t lo = hi > kChunk + n - 1 ? hi - (kChunk + n - 1) : 0;
    size_t got = pages.Read(lo, buf.data(), static_cast<size_t>(hi - lo));
    // Goes down from the last place where a whole needle fits, so the first hit is the one nearest
    // to `before`; a short read gives no starts.
    for (size_t j = got >= n ? got - n + 1 : 0; j-- > 0;) {
      if (m.fold[buf[j]] == m.folded[0] && m.At(buf.data() + j))
        return {SearchOutcome::Found, lo + j};
    }
    if (lo == 0) break;
    // With n = 3 and lo = 1000, hi becomes 1002, so the next window's highest start is 999.
    hi = lo + n - 1;
    if (progress && !progress(total - hi, total)) return {SearchOutcome::Stopped, 0};
  }
  return {};
}

uint64_t LineIndex::CountIn(Pages& pages, uint64_t from, uint64_t to) {
  std::vector<char> buf(std::min<uint64_t>(kChunk, to - from));
  uint64_t lfs = 0;
  while (from < to) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), to - from));
    size_t got = pages.Read(from, buf.data(), want);
    if (got == 0) break;
    lfs += static_cast<uint64_t>(
        std::count(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got), '\n'));
    from += got;
  }
  return lfs;
}

bool LineIndex::Extend(Pages& pages, uint64_t offset, const Progress& progress) {
  const uint64_t size = pages.Size();
  const uint64_t want = std::min(offset, size);
  // A block is due while its start is at or below want: offset 1 MiB needs two blocks if the file
  // goes on past it.
  while (counts_.size() * kStep <= want && counts_.size() * kStep < size) {
    uint64_t start = counts_.size() * kStep;
    uint64_t lfs = CountIn(pages, start, std::min(start + kStep, size));
    counts_.push_back((counts_.empty() ? 0 : counts_.back()) + lfs);
    // The block's total is already stored, so a stopped count resumes after it.
    if (progress && !progress(start + kStep, want)) return false;
  }
  return true;
}

bool LineIndex::Advance(Pages& pages, uint64_t offset, uint64_t budget) {
  const uint64_t size = pages.Size();
  const uint64_t want = std::min(offset, size);
  // Works in whole blocks: a budget of 3 MiB counts at most three.
  for (uint64_t done = 0;
       counts_.size() * kStep <= want && counts_.size() * kStep < size && done < budget;
       done += kStep) {
    uint64_t start = counts_.size() * kStep;
    uint64_t lfs = CountIn(pages, start, std::min(start + kStep, size));
    counts_.push_back((counts_.empty() ? 0 : counts_.back()) + lfs);
  }
  return counts_.size() * kStep > want || counts_.size() * kStep >= size;
}

std::optional<uint64_t> LineIndex::LineOf(Pages& pages, uint64_t offset, uint64_t maxScan) {
  offset = std::min(offset, pages.Size());
  uint64_t known = counts_.size() * kStep;
  if (offset >= known && offset - known > maxScan) return std::nullopt;
  if (!Extend(pages, offset, nullptr)) return std::nullopt;
  uint64_t block = offset / kStep;
  uint64_t base = block == 0 ? 0 : counts_[static_cast<size_t>(block - 1)];
  return base + CountIn(pages, block * kStep, offset) + 1;
}

std::optional<uint64_t> LineIndex::StartOfLine(Pages& pages, uint64_t line,
                                               const Progress& progress) {
  if (line <= 1) return 0;
  const uint64_t wanted = line - 1;  // LFs before the line
  const uint64_t size = pages.Size();
  while ((counts_.empty() || counts_.back() < wanted) && counts_.size() * kStep < size) {
    // Asking for the first uncounted offset adds exactly one block, so the total is tested after
    // each.
    if (!Extend(pages, counts_.size() * kStep, progress)) return std::nullopt;
  }
  // Running totals never fall, so a binary search finds the first block that reaches the wanted
  // LF.
  auto it = std::lower_bound(counts_.begin(), counts_.end(), wanted);
  if (it == counts_.end()) {
    // Fewer lines: the start of the last one (a final LF ends it, it starts no line).
    uint64_t total = counts_.empty() ? 0 : counts_.back();
    bool endsWithLf = size > 0 && pages.At(size - 1) == '\n';
    uint64_t last = endsWithLf ? total : total + 1;
    if (last <= 1 || last >= line) return 0;
    return StartOfLine(pages, last, progress);
  }
  size_t block = static_cast<size_t>(it - counts_.begin());
  uint64_t seen = block == 0 ? 0 : counts_[block - 1];
  uint64_t pos = static_cast<uint64_t>(block) * kStep;
  std::vector<char> buf(kChunk);
  // A whole block fits into buf only while kStep is no larger than kChunk.
  size_t got =
      pages.Read(pos, buf.data(), static_cast<size_t>(std::min<uint64_t>(kStep, size - pos)));
  for (size_t j = 0; j < got; ++j) {
    if (buf[j] == '\n' && ++seen == wanted) return pos + j + 1;
  }
  return size;
}

}  // namespace pellmar::qxv
