// Fuzz target for the history and defined-commands readers: any bytes give at most 24
// history entries of at most 127 characters without line ends or NUL bytes, and at most
// 1000 menu items of at most 80 characters; a history written and read back is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lists/history.hpp"

using namespace pellmar::lists;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Clean(std::string_view line) {
  return line.find('\n') == std::string_view::npos && line.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HistoryText h = ParseHistoryText(bytes);
  Check(h.Entries.size() <= static_cast<size_t>(HistorySize));
  std::string again;
  for (const auto& e : h.Entries) {
    Check(!e.empty() && e.size() <= MaxCommand && Clean(e) && e.back() != '\r');
    again += e + (h.CrLf ? "\r\n" : "\n");
  }
  HistoryText h2 = ParseHistoryText(again);
  Check(h2.Entries == h.Entries);

  auto items = ParseDefinedCommands(bytes);
  Check(items.size() <= MaxDefinedLines);
  for (const auto& item : items) {
    Check(!item.empty() && item.size() <= MaxDefinedLine && Clean(item));
    std::string command = DefinedCommandOf(item);
    Check(command.find(';') == std::string::npos && command.size() <= item.size());
  }
  return 0;
}
