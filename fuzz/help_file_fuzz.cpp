// Fuzz target for the help file reader and the help source parser. Any bytes read as a
// help file give, for every topic, a read error or a topic whose height and texts keep
// the layout's limits; any bytes read as a source give an error or topics that compile
// and read back to the same topics.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/help_file.hpp"
#include "editor/help_source.hpp"

using namespace pellmar::editor;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckTopic(const HelpTopic& t) {
  Check(t.Height() >= 1 && t.Height() <= 99 && t.Width >= 0 && t.Width <= 99);
  Check(t.Title.size() <= static_cast<size_t>(HelpTextMax));
  for (const std::string& l : t.Lines) {
    Check(l.size() <= static_cast<size_t>(HelpTextMax));
    Check(l.empty() || static_cast<uint8_t>(l.back()) > 32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HelpRecordReader read = HelpBytesReader(bytes);
  for (int n = 0; n <= 76; ++n) {
    HelpTopic t;
    if (ReadHelpTopic(read, n, t) == HelpReadResult::Ok) {
      Check(n >= 1 && n <= 75 && t.Number == n);
      CheckTopic(t);
    }
  }

  std::vector<HelpTopic> topics;
  HelpSourceError error;
  if (ParseHelpSource(bytes, topics, error)) {
    std::string file, why;
    // The file holds the topics by number, whatever the order of the source.
    std::sort(topics.begin(), topics.end(),
              [](const HelpTopic& a, const HelpTopic& b) { return a.Number < b.Number; });
    if (BuildHelpFile(topics, file, why)) {
      std::vector<HelpTopic> back = ReadHelpFile(file);
      Check(back.size() == topics.size());
      for (size_t i = 0; i < back.size(); ++i) {
        CheckTopic(back[i]);
        Check(back[i].Number == topics[i].Number && back[i].Title == topics[i].Title &&
              back[i].Width == topics[i].Width && back[i].Lines == topics[i].Lines);
      }
      std::vector<HelpTopic> again;
      Check(ParseHelpSource(FormatHelpSource(back), again, error));
      Check(again.size() == back.size());
    }
  } else {
    Check(!error.Text.empty());
  }
  return 0;
}
