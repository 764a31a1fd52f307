// The reversible text scramble.
#include "config/scramble.hpp"

#include <algorithm>

namespace pellmar::config {

std::string ScrambleText(std::string_view text, bool encode, uint8_t key) {
  std::string out(text.substr(0, std::min<size_t>(text.size(), 94)));
  // The rotation below needs begin() + 1, which would lie past the end of an empty string.
  if (out.empty()) return out;
  for (char& c : out) {
    auto b = static_cast<uint8_t>(c);
    c = static_cast<char>(encode ? static_cast<uint8_t>(b + key) : static_cast<uint8_t>(b - key));
  }
  // With key 7 "ABC" becomes "HIJ", "JIH", then "IHJ"; the same two moves also undo themselves.
  std::reverse(out.begin(), out.end());
  std::rotate(out.begin(), out.begin() + 1, out.end());
  return out;
}

}  // namespace pellmar::config
