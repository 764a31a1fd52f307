// Text, number and path formatting. Texts are code page 437 bytes; lengths are counts of
// characters. Paths are DOS paths with backslashes.
#include "ui/format.hpp"

#include <cmath>
#include <cstdio>

#include "platform/names.hpp"
#include "session/session.hpp"

namespace pellmar::ui {

namespace {

// Inserts "," before every third digit from the right of a plain decimal text; a leading
// minus sign stays in front.
std::string InsertCommas(std::string digits) {
  std::string sign;
  // The sign is taken off first so that it does not count as a digit: "-123456" becomes "-123,456"
  // and not "-,123,456".
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  // Works from the right, so an insertion does not move the places still to come: "1234567" gets
  // its commas at 4 and then at 1. Stopping above 0 keeps a comma from standing first.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return sign + digits;
}

}  // namespace

std::string RepeatChar(char c, int n) {
  // The test comes before the cast, since a negative n would turn into a huge size.
  return n <= 0 ? std::string() : std::string(static_cast<size_t>(n), c);
}

std::string Spaces(int n) { return RepeatChar(' ', n); }

std::string UpperText(std::string_view text) { return platform::DosUpper(text); }

std::string LowerText(std::string_view text) { return platform::DosLower(text); }

std::string PadRight(std::string_view text, int n, char fill) {
  std::string r(text);
  // Pads only; a longer text comes back whole, so a caller that needs a fixed width must cut it
  // first.
  if (static_cast<int>(r.size()) < n) r.append(static_cast<size_t>(n) - r.size(), fill);
  return r;
}

std::string PadLeft(std::string_view text, int n) {
  // Unlike PadRight, a width of zero or less gives an empty text here.
  if (n <= 0) return {};
  std::string r(text);
  if (static_cast<int>(r.size()) < n) r.insert(0, static_cast<size_t>(n) - r.size(), ' ');
  return r;
}

std::string Trim(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string TrimRightControl(std::string_view text) {
  // The bytes are compared as unsigned, otherwise code page characters above 127 could count as
  // negative and be stripped too.
  size_t n = text.size();
  while (n > 0 && static_cast<uint8_t>(text[n - 1]) <= 32) --n;
  return std::string(text.substr(0, n));
}

std::string CutRight(std::string_view text, int n) {
  if (static_cast<int>(text.size()) <= n) return std::string(text);
  // Below two columns there is no room for the dots, so the text is simply cut, and a negative n
  // gives an empty one.
  if (n < 2) return std::string(text.substr(0, n < 0 ? 0 : static_cast<size_t>(n)));
  return std::string(text.substr(0, static_cast<size_t>(n - 2))) + "..";
}

std::string CutMiddle(std::string_view text, int n) {
  if (static_cast<int>(text.size()) <= n) return std::string(text);
  if (n < 5) return CutRight(text, n);
  // 3 + 2 + (n - 5) is exactly n. The first three characters hold a drive and its root:
  // "C:\DOS\UTIL\A.TXT" cut to 10 gives "C:\..A.TXT".
  return std::string(text.substr(0, 3)) + ".." +
         std::string(text.substr(text.size() - static_cast<size_t>(n - 5)));
}

std::string FitLeft(std::string_view text, int n) {
  if (n <= 0) return {};
  if (static_cast<int>(text.size()) > n) {
    if (n < 2) return std::string(static_cast<size_t>(n), '.');
    // Keeps the end, where a path has its name: "C:\DOS\UTIL" in 6 columns gives "..UTIL".
    return ".." + std::string(text.substr(text.size() - static_cast<size_t>(n - 2)));
  }
  return PadRight(text, n);
}

std::string FitRight(std::string_view text, int n) {
  if (n <= 0) return {};
  // A text that is too long is cut as in FitLeft; only the side of the padding differs.
  if (static_cast<int>(text.size()) > n) return FitLeft(text, n);
  return PadLeft(text, n);
}

std::string PluralS(int64_t count) { return count == 1 ? std::string() : std::string("s"); }

std::string TwoDigits(int n) {
  std::string t = std::to_string(n);
  return t.size() == 1 ? "0" + t : t;
}

std::string TwoWide(int n) {
  std::string t = std::to_string(n);
  return t.size() == 1 ? " " + t : t;
}

std::string IntText(int64_t n) { return std::to_string(n); }

std::string IntTextCommas(int64_t n) { return InsertCommas(std::to_string(n)); }

std::string RealText(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v));
  std::string t = buf;
  // A value such as -0.3 rounds to negative zero, which prints with its sign.
  if (t == "-0") t = "0";
  return t.size() > 24 ? t.substr(0, 24) : t;
}

std::string RealTextCommas(double v) { return InsertCommas(RealText(v)); }

int32_t TextToInt(std::string_view text) {
  std::string t = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate; callers pass digits
  }
  if (negative) v = -v;
  // The digits stop at 2147483648, one more than the largest positive value, so that the smallest
  // negative one can still be reached; a positive number is brought down to 2147483647 here. Text
  // without leading digits gives 0.
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int32_t>(v);
}

std::string PathPart(std::string_view path, int which) {
  // The colon counts as a separator too, so "C:A.TXT" splits into "C:" and "A.TXT". The two parts
  // joined give the path again.
  size_t cut = path.find_last_of("\\:");
  size_t dirLen = cut == std::string_view::npos ? 0 : cut + 1;
  if (which == 1) return std::string(path.substr(0, dirLen));
  return std::string(path.substr(dirLen));
}

std::string AddBackslash(std::string_view path) {
  std::string r(path);
  if (r.empty() || r.back() != '\\') r += '\\';
  return r;
}

std::string StripBackslash(std::string_view path) {
  std::string r(path);
  if (!r.empty() && r.back() == '\\') r.pop_back();
  // A bare "C:" means the drive's current directory in DOS, so a root keeps its backslash, and
  // "C:" itself comes back as "C:\".
  if (r.size() == 2 && r[1] == ':') r += '\\';
  return r;
}

std::string DirNoRoot(std::string_view path) {
  std::string r = AddBackslash(path);
  // Only a drive's root loses the backslash: "C:\" gives "C:", "C:\DOS" gives "C:\DOS\".
  if (r.size() == 3 && r[1] == ':') r.pop_back();
  return r;
}

bool FileExists(Session& s, std::string_view path) {
  if (path.empty()) return false;
  platform::SearchRec rec;
  uint8_t mask =
      platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
  return s.dos.FindFirst(path, mask, rec) == platform::DosOk;
}

bool DirExists(Session& s, std::string_view path) {
  if (path.empty()) return false;
  std::string saved;
  // The test below changes the current directory, so the old one has to be read before it.
  bool known = s.dos.GetCurDir(0, saved) == platform::DosOk;
  bool ok = s.dos.ChDir(path) == platform::DosOk;
  if (known) (void)s.dos.ChDir(saved);  // it was current a moment ago
  return ok;
}

}  // namespace pellmar::ui
