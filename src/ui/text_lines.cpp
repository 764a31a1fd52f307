// Text files read line by line.
#include "ui/text_lines.hpp"

#include <memory>

#include "platform/dos.hpp"
#include "session/session.hpp"

namespace pellmar::ui {

namespace {

// Collects lines from bytes handed in pieces.
struct LineSplitter {
  TextLines& out;
  size_t maxLines, maxLength;
  std::string line;
  bool open = false;  // a line has begun and not yet ended

  bool Full() const { return out.Lines.size() >= maxLines; }

  // False once enough lines are kept and more text follows.
  bool Feed(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size()) {
      if (Full()) {
        out.Cut = true;
        return false;
      }
      size_t nl = bytes.find('\n', pos);
      std::string_view part =
          bytes.substr(pos, (nl == std::string_view::npos ? bytes.size() : nl) - pos);
      // Keep one byte more than the limit so that a CR at the limit can still be told
      // from the line's own text.
      if (line.size() <= maxLength) line.append(part.substr(0, maxLength + 1 - line.size()));
      open = true;
      if (nl == std::string_view::npos) break;
      End();
      pos = nl + 1;
    }
    return true;
  }

  void End() {
    if (!line.empty() && line.back() == '\r' && line.size() <= maxLength + 1) line.pop_back();
    if (line.size() > maxLength) line.resize(maxLength);
    out.Lines.push_back(std::move(line));
    line.clear();
    open = false;
  }

  void Finish() {
    if (open && !Full())
      End();
    else if (open)
      out.Cut = true;
  }
};

}  // namespace

TextLines SplitTextLines(std::string_view text, size_t maxLines, size_t maxLength) {
  TextLines out;
  LineSplitter split{out, maxLines, maxLength, {}, false};
  if (split.Feed(text)) split.Finish();
  return out;
}

TextLines ReadTextLines(Session& s, std::string_view path, size_t maxLines, size_t maxLength) {
  TextLines out;
  int handle = 0;
  out.Error =
      s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle);
  if (out.Error != platform::DosOk) return out;
  constexpr size_t Block = 64 * 1024;
  auto buffer = std::make_unique<char[]>(Block);
  LineSplitter split{out, maxLines, maxLength, {}, false};
  for (;;) {
    size_t done = 0;
    int err = s.dos.Read(handle, buffer.get(), Block, done);
    if (err != platform::DosOk) {
      out.Error = err;
      break;
    }
    if (done == 0) {
      split.Finish();
      break;
    }
    if (!split.Feed(std::string_view(buffer.get(), done))) break;
  }
  (void)s.dos.Close(handle);
  return out;
}

}  // namespace pellmar::ui
