// Searching the viewed file and counting its lines, chunk by chunk, so that a search or a
// jump to a line of a file of any size reads it only once, can be stopped between chunks
// and shows how far it got.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qxv/pages.hpp"

namespace pellmar::qxv {

// Called between chunks with the bytes looked at so far and the bytes to look at in all;
// false stops the work.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;

enum class SearchOutcome { Found, NotFound, Stopped };

struct SearchResult {
  SearchOutcome Outcome = SearchOutcome::NotFound;
  uint64_t Offset = 0;  // where the match starts
};

// The first match that starts at from or after it.
SearchResult SearchForward(Pages& pages, const std::string& needle, bool foldCase, uint64_t from,
                           const Progress& progress);
// The last match that starts before `before`.
SearchResult SearchBackward(Pages& pages, const std::string& needle, bool foldCase, uint64_t before,
                            const Progress& progress);

// Line numbers: the LFs counted in blocks from the start of the file, as far as a question
// needed them. Line 1 starts at offset 0; line n after the (n-1)th LF.
class LineIndex {
 public:
  static constexpr uint64_t kStep = 1 << 20;

  // The line that holds offset, when the count reaches that far (or needs at most
  // maxScan more bytes to get there).
  std::optional<uint64_t> LineOf(Pages& pages, uint64_t offset, uint64_t maxScan);
  // The start of line n (1-based); the start of the last line when the file has fewer.
  // Empty when stopped.
  std::optional<uint64_t> StartOfLine(Pages& pages, uint64_t line, const Progress& progress);
  // Counts on towards offset by at most budget bytes (work done while no key is waiting);
  // true once the count reaches offset.
  bool Advance(Pages& pages, uint64_t offset, uint64_t budget);
  void Forget() { counts_.clear(); }

 private:
  // Counts the blocks up to the one holding offset (or to the end); false when stopped.
  bool Extend(Pages& pages, uint64_t offset, const Progress& progress);
  uint64_t CountIn(Pages& pages, uint64_t from, uint64_t to);

  std::vector<uint64_t> counts_;  // counts_[k]: the LFs in the first k + 1 blocks
};

}  // namespace pellmar::qxv
