// The viewer's rules on bytes in memory: line pieces found backwards are the ones found
// forwards, rows of wrapped lines step both ways, cells of UTF-8 and of other bytes, and
// searching and line counting across the chunks they read in.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "qxv/pages.hpp"
#include "qxv/search.hpp"
#include "qxv/text_layout.hpp"

namespace pellmar::qxv {
namespace {

Pages InMemory(const std::string& bytes) {
  return Pages(
      [&bytes](uint64_t offset, void* buffer, size_t count) {
        if (offset >= bytes.size()) return size_t{0};
        size_t n = std::min<size_t>(count, bytes.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
      },
      bytes.size());
}

// Short lines, a line of 20,000 bytes, 30,000 bytes without any LF across several piece
// boundaries, an LF just before a boundary, and no LF at the end.
std::string Mixed() {
  std::string t;
  for (int i = 0; i < 50; ++i) t += "line " + std::to_string(i) + "\n";
  t += std::string(20000, 'x') + "\n";
  t += std::string(30000, 'y');
  t.resize(5 * kPiece - 1, 'z');
  t += "\nafter the boundary\n\t\tend";
  return t;
}

TEST(QxvLayout, LinePiecesFoundBackwardsAreThoseFoundForwards) {
  const std::string text = Mixed();
  Pages pages = InMemory(text);
  TextLayout layout(pages);
  std::set<uint64_t> starts;
  for (uint64_t s = 0; s < text.size(); s = layout.NextLineStart(s)) {
    starts.insert(s);
    EXPECT_LE(layout.NextLineStart(s) - s, 2 * kPiece) << "piece at " << s;
  }
  EXPECT_TRUE(starts.count(5 * kPiece));  // the LF right before the boundary starts a line there
  std::set<uint64_t> probes = {0, text.size()};
  for (uint64_t p = 0; p < text.size(); p += 37) probes.insert(p);
  for (uint64_t b = kPiece; b < text.size(); b += kPiece)
    for (uint64_t d : {b - 1, b, b + 1}) probes.insert(d);
  for (uint64_t p : probes) {
    auto it = starts.upper_bound(p);
    ASSERT_NE(it, starts.begin());
    EXPECT_EQ(layout.LineStartAt(p), *std::prev(it)) << "at " << p;
  }
}

TEST(QxvLayout, WrappedRowsStepForwardsAndBackwardsAlike) {
  const std::string text = Mixed();
  Pages pages = InMemory(text);
  TextLayout layout(pages);
  layout.SetWrap(80);
  std::vector<uint64_t> rows;
  for (uint64_t r = 0; r < text.size(); r = layout.NextRowStart(r)) {
    ASSERT_TRUE(rows.empty() || r > rows.back());
    rows.push_back(r);
  }
  ASSERT_GT(rows.size(), 500u);
  EXPECT_EQ(layout.LastRowStart(), rows.back());
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(layout.PrevRowStart(rows[i]), rows[i - 1]) << "row " << i;
    ASSERT_EQ(layout.RowStartAt(rows[i]), rows[i]);
    if (i + 1 < rows.size() && rows[i] + 1 < rows[i + 1])
      ASSERT_EQ(layout.RowStartAt(rows[i] + 1), rows[i]);
  }
}

struct CellCase {
  const char* what;
  std::string line;
  int wrap;
  std::vector<std::string> rows;  // each row's cells: CP437 bytes as they are, UTF-8 cells as
                                  // "<utf8>", covered halves as "|"
};

std::string RowText(const LaidLine& l, size_t row) {
  std::string out;
  for (size_t i = l.RowStarts[row]; i < l.RowEndCell(row); ++i) {
    const ViewCell& c = l.Cells[i];
    if (c.Covered)
      out += "|";
    else if (c.TextLength > 0)
      out += "<" + std::string(l.Utf8(c)) + ">";
    else
      out += static_cast<char>(c.Ch);
  }
  return out;
}

TEST(QxvLayout, CellsShowUtf8AsCharactersAndOtherBytesAsCp437) {
  const CellCase cases[] = {
      {"tab to column 9, CR LF hidden", "a\tb\r\n", 0, {"a       b"}},
      {"a character CP437 has", "\xC3\xA9t\xC3\xA9", 0, {"\x82t\x82"}},
      {"wide characters", "\xE6\x97\xA5\xE6\x9C\xAC!", 0, {"<\xE6\x97\xA5>|<\xE6\x9C\xAC>|!"}},
      {"a combining mark joins its base", "e\xCC\x81x", 0, {"<e\xCC\x81>x"}},
      {"bytes that are no UTF-8", "\xFF\xC3(\xE2\x82", 0, {"\xFF\xC3(\xE2\x82"}},
      {"controls and steering characters", "\x1B[\xE2\x80\xAE\xC2\x85", 0, {"\x1B[??"}},
      {"a wide character that does not fit moves on",
       std::string(79, 'a') + "\xE6\x97\xA5",
       80,
       {std::string(79, 'a'), "<\xE6\x97\xA5>|"}},
      {"a tab stops at the row's end",
       std::string(78, 'a') + "\tb",
       80,
       {std::string(78, 'a') + "  ", "b"}},
      {"exactly one row", std::string(80, 'a') + "\n", 80, {std::string(80, 'a')}},
  };
  for (const auto& c : cases) {
    Pages pages = InMemory(c.line);
    LaidLine l;
    LayOutLine(pages, 0, c.line.size(), c.wrap, l);
    ASSERT_EQ(l.RowCount(), c.rows.size()) << c.what;
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(RowText(l, r), c.rows[r]) << c.what;
  }
}

TEST(QxvSearch, FindsMatchesAcrossChunksBothWaysWithoutRegardToCase) {
  std::string text(3 << 20, '.');
  const uint64_t first = (1 << 20) - 3;  // across the first chunk boundary
  const uint64_t second = (2 << 20) + 5;
  text.replace(first, 6, "NeEdLe");
  text.replace(second, 6, "needle");
  Pages pages = InMemory(text);
  auto none = Progress();
  EXPECT_EQ(SearchForward(pages, "needle", true, 0, none).Offset, first);
  EXPECT_EQ(SearchForward(pages, "needle", true, first + 1, none).Offset, second);
  EXPECT_EQ(SearchForward(pages, "needle", false, 0, none).Offset, second);
  EXPECT_EQ(SearchForward(pages, "needle", true, second + 1, none).Outcome,
            SearchOutcome::NotFound);
  EXPECT_EQ(SearchBackward(pages, "needle", true, text.size(), none).Offset, second);
  EXPECT_EQ(SearchBackward(pages, "needle", true, second, none).Offset, first);
  EXPECT_EQ(SearchBackward(pages, "needle", true, first, none).Outcome, SearchOutcome::NotFound);
  // A stop between chunks is reported as such.
  auto stop = [](uint64_t, uint64_t) { return false; };
  EXPECT_EQ(SearchForward(pages, "absent", true, 0, stop).Outcome, SearchOutcome::Stopped);
}

TEST(QxvSearch, CountsLinesAcrossBlocks) {
  std::string text;
  for (int i = 1; i <= 300000; ++i) text += std::to_string(i) + "\n";  // about 2 MB
  Pages pages = InMemory(text);
  LineIndex index;
  EXPECT_EQ(index.StartOfLine(pages, 1, nullptr), 0u);
  uint64_t at = *index.StartOfLine(pages, 250000, nullptr);
  EXPECT_EQ(text.substr(at, 7), "250000\n");
  EXPECT_EQ(index.LineOf(pages, at, 0), 250000u);
  EXPECT_EQ(index.LineOf(pages, at + 3, 0), 250000u);
  // Past the last line: the last one (the final LF starts no line).
  at = *index.StartOfLine(pages, 999999, nullptr);
  EXPECT_EQ(text.substr(at), "300000\n");
  LineIndex fresh;
  EXPECT_FALSE(fresh.LineOf(pages, text.size() - 1, 1 << 20).has_value());  // too far to count now
}

}  // namespace
}  // namespace pellmar::qxv
