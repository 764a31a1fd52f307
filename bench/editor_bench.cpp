// Editor benchmark: opening a 65,000-byte file to the first complete frame, a find that
// runs through the whole text without a match, and the bytes the renderer sends for one
// typed character and for scrolling the text by one line.
//
// Usage: editor_bench [work directory (default /tmp)]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/color_sets.hpp"
#include "editor/editor.hpp"
#include "platform/renderer.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "ui/keyboard.hpp"

namespace fs = std::filesystem;
using namespace pellmar;
using Clock = std::chrono::steady_clock;

namespace {

// Renders every frame; remembers for each frame its bytes, its time and how many keys
// had been read before it.
class RecordingConsole : public platform::ScriptedConsole {
 public:
  struct Frame {
    size_t bytes;
    Clock::time_point at;
    int keysRead;
  };
  void Present(const platform::VideoBuffer& video) override {
    std::string sink;
    size_t n = renderer.Render(video, sink);
    frames.push_back({n, Clock::now(), keysRead});
  }
  bool ReadKey(platform::KeyPress& key, int timeoutMs) override {
    bool got = platform::ScriptedConsole::ReadKey(key, timeoutMs);
    if (got) {
      ++keysRead;
      keyTimes.push_back(Clock::now());
    }
    return got;
  }
  // Bytes of the frames shown after key n (1-based) was read and before the next one.
  size_t BytesAfterKey(int n) const {
    size_t total = 0;
    for (const Frame& f : frames)
      if (f.keysRead == n) total += f.bytes;
    return total;
  }
  // The time from key n being read to the first frame after it.
  double MsAfterKey(int n) const {
    for (const Frame& f : frames)
      if (f.keysRead == n)
        return std::chrono::duration<double, std::milli>(f.at -
                                                         keyTimes[static_cast<size_t>(n - 1)])
            .count();
    return -1;
  }
  platform::Renderer renderer;
  std::vector<Frame> frames;
  std::vector<Clock::time_point> keyTimes;
  int keysRead = 0;
};

struct Run {
  RecordingConsole console;
  std::unique_ptr<Session> s;
  explicit Run(const fs::path& dir) {
    s = std::make_unique<Session>(console, "C:" + dir.string());
    s->screen.Colors = config::BuiltInColorSet(2);
    s->settings.ShowClock = false;
  }
};

std::string SourceText(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "    if (value_" + std::to_string(i) + " > limit) { count += value_" +
            std::to_string(i) + "; }\n";
  }
  text.resize(size - 1);
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = fs::path(argc > 1 ? argv[1] : "/tmp") / "pellmar-editor-bench";
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "big.c", std::ios::binary) << SourceText(65000);
  namespace k = ui::key;

  // (a) open to the first frame, best of five.
  double openMs = 1e9;
  for (int i = 0; i < 5; ++i) {
    Run r(work);
    r.console.Push(k::Esc);
    auto t0 = Clock::now();
    editor::EditFile(*r.s, {.FileName = "C:\\BIG.C", .Kind = ui::EditorKind::FullEdit});
    if (!r.console.frames.empty())
      openMs = std::min(
          openMs, std::chrono::duration<double, std::milli>(r.console.frames[0].at - t0).count());
    if (i == 0)
      std::printf("first frame: %zu bytes\n",
                  r.console.frames.empty() ? 0 : r.console.frames[0].bytes);
  }

  // (b) a find without a match runs to the end of the text: from the Enter that ends
  // the prompt to the frame with the message.
  double findMs = 1e9;
  for (int i = 0; i < 5; ++i) {
    Run r(work);
    r.console.Push(k::F4);
    r.console.PushText("nowhere\r");
    r.console.Push(k::Esc);  // ends the message
    r.console.Push(k::Esc);
    editor::EditFile(*r.s, {.FileName = "C:\\BIG.C", .Kind = ui::EditorKind::FullEdit});
    findMs = std::min(findMs, r.console.MsAfterKey(9));
  }

  // (c) one character typed inside a line, (d) one line scrolled at the window's bottom.
  size_t typeBytes = 0, scrollBytes = 0;
  {
    Run r(work);
    r.console.Push(k::Right);
    r.console.Push('x');
    r.console.Push(k::CtrlPgDn);
    r.console.Push(k::Down);
    r.console.Push(k::Esc);
    r.console.Push('N');
    editor::EditFile(*r.s, {.FileName = "C:\\BIG.C", .Kind = ui::EditorKind::FullEdit});
    typeBytes = r.console.BytesAfterKey(2);
    scrollBytes = r.console.BytesAfterKey(4);
  }

  std::printf("editor, 65,000-byte file\n");
  std::printf("  open to the first frame   %7.2f ms (limit 16)\n", openMs);
  std::printf("  find to the end           %7.2f ms (limit 16)\n", findMs);
  std::printf("  one character typed       %7zu bytes (limit 200)\n", typeBytes);
  std::printf("  one line scrolled         %7zu bytes (limit 80 cells and cursor moves: 400)\n",
              scrollBytes);
  fs::remove_all(work);
  bool ok = openMs < 16 && findMs < 16 && typeBytes <= 200 && scrollBytes <= 400;
  std::printf("\n%s\n", ok ? "within limits" : "OVER LIMIT");
  return ok ? 0 : 1;
}
