// The find pattern's 8.3 form and the text search in one file.
#include "panels/file_search.hpp"

#include <algorithm>
#include <cstring>

#include "platform/byte_search.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"

namespace pellmar::panels {

std::string ShortenPattern(std::string_view pattern) {
  std::string p(pattern);
  size_t dot = p.find('.');
  if (dot == std::string::npos) return p.substr(0, 8);
  if (dot > 8) p = p.substr(0, 8) + "." + ui::Trim(p.substr(dot + 1));
  dot = p.find('.');
  return p.substr(0, dot + 1 + 3);
}

bool BadFindPattern(std::string_view pattern) {
  return pattern.find(':') != std::string_view::npos ||
         pattern.find('\\') != std::string_view::npos;
}

TextSearch::TextSearch(std::string_view text, size_t blockSize)
    : text_(text), block_(std::max(blockSize, text.size() + 1)) {}

TextSearch::~TextSearch() = default;

bool TextSearch::Find(const char* data, size_t size) const {
  return platform::FindBytes(data, size, text_.data(), text_.size()) != nullptr;
}

Contains TextSearch::FileContains(Session& s, std::string_view path,
                                  const std::function<bool()>& interrupted) {
  int handle = 0;
  if (s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle) !=
      platform::DosOk)
    return Contains::No;
  return HandleContains(s, handle, interrupted);
}

Contains TextSearch::HandleContains(Session& s, int handle,
                                    const std::function<bool()>& interrupted) {
  if (!buffer_) buffer_ = std::make_unique<char[]>(block_);
  const size_t keep = text_.empty() ? 0 : text_.size() - 1;
  size_t have = 0;  // bytes carried over from the block before
  Contains result = Contains::No;
  bool first = true;
  for (;;) {
    if (!first && interrupted && interrupted()) {
      result = Contains::Interrupted;
      break;
    }
    first = false;
    size_t done = 0;
    if (s.dos.Read(handle, buffer_.get() + have, block_ - have, done) != platform::DosOk ||
        done == 0)
      break;
    size_t size = have + done;
    if (Find(buffer_.get(), size)) {
      result = Contains::Yes;
      break;
    }
    // A short read is the end of the file (only regular files are opened).
    if (done < block_ - have) break;
    // The last m - 1 bytes may begin a match that the next block completes.
    have = std::min(keep, size);
    std::memmove(buffer_.get(), buffer_.get() + size - have, have);
  }
  (void)s.dos.Close(handle);
  return result;
}

}  // namespace pellmar::panels
