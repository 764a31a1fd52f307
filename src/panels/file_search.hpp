// The pieces of Find files that need no walk: the 8.3 form of a find pattern, and the
// text search in one file. The text search reads a file once, front to back, in large
// blocks, and compares bytes exactly (letter case matters) with a search whose speed does
// not depend on the bytes; a match that straddles two blocks is found, because the end of
// each block is carried into the next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// The pattern in the 8.3 form: a name part of at most 8 characters before the dot (a
// longer one is cut, and the rest after the dot trimmed), at most 3 after it; without a
// dot at most 8 characters. LONGFILENAME.TEXT gives LONGFILE.TEX.
std::string ShortenPattern(std::string_view pattern);

// True when the pattern cannot be a find pattern (it holds a colon or a backslash).
bool BadFindPattern(std::string_view pattern);

enum class Contains : uint8_t { No, Yes, Interrupted };

// One text search over many files: the reading buffer is made once.
class TextSearch {
 public:
  // blockSize: the bytes read at a time (tests use small blocks to put matches on the
  // seams).
  explicit TextSearch(std::string_view text, size_t blockSize = DefaultBlock);
  ~TextSearch();
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  // Searches the file at the DOS path. A file that cannot be opened (also a FIFO, a
  // device or a socket, which the file layer never opens) does not match. Between blocks
  // `interrupted` is asked whether the user stopped the whole search.
  Contains FileContains(Session& s, std::string_view path,
                        const std::function<bool()>& interrupted = {});
  // The same on a file the caller opened for reading; the handle is closed.
  Contains HandleContains(Session& s, int handle, const std::function<bool()>& interrupted = {});
  // The search in memory, for the blocks and for tests.
  bool Find(const char* data, size_t size) const;

  const std::string& Text() const { return text_; }

  static constexpr size_t DefaultBlock = 1 << 20;

 private:
  std::string text_;
  size_t block_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace pellmar::panels
