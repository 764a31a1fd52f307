// A console for screen tests: presents nothing, hands out scripted keys, records sounds.
// When the script is used up it reports itself closed, which ends every wait.
//
// It can also record what the user saw: with `video` pointing at the session's video
// buffer, the screen as it stood when each key was taken goes into `shots` (and, with
// recordPresents, every presented screen too), so that a test can read a question or a
// window that is closed again by the time the call returns. Keys pushed with PushTyped
// were typed ahead, during a long operation; with typeAhead off, a poll (a read with no
// wait) finds only those, as a real user answers a question only once it is asked and
// the poll between the files of an operation must not swallow that answer.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "platform/key_names.hpp"

namespace pellmar::platform {

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(int rows = 25) : rows_(rows) {}
  void Push(uint8_t code, uint8_t shift = 0) { keys_.push_back({{code, shift}, false}); }
  // A key typed ahead, seen by polls even with typeAhead off.
  void PushTyped(uint8_t code) { keys_.push_back({{code, 0}, true}); }
  // A typed character of 128 or more (as the terminal's UTF-8 gives it), not an extended key.
  void PushChar(uint8_t code) { keys_.push_back({{code, 0, code >= 128}, false}); }
  void PushText(std::string_view text) {
    for (char c : text) Push(static_cast<uint8_t>(c));
  }
  // Pushes the keys of a key script ("<f5><enter>", "dir<enter>"); false, pushing
  // nothing, when the script holds an unknown name.
  bool PushKeys(std::string_view script) {
    std::optional<std::string> codes = KeyCodes(script);
    if (codes) PushText(*codes);
    return codes.has_value();
  }
  // The shift flags ShiftFlags reports while no key is being read.
  void HoldShift(uint8_t flags) { held_ = flags; }
  void SetRows(int rows) {
    rows_ = rows;
    resized_ = true;
  }
  // The terminal changes to `rows` rows once the keys pushed so far have been read.
  void PushResize(int rows) {
    keys_.push_back({{0, 0}, true});
    resizes_.push_back({read_ + keys_.size(), rows});
  }

  void Present(const VideoBuffer& v) override {
    ++presents_;
    if (video && recordPresents) shots.push_back(v);
  }
  bool ReadKey(KeyPress& key, int timeoutMs) override {
    if (keys_.empty() || (timeoutMs == 0 && !typeAhead && !keys_.front().typedAhead)) return false;
    key = keys_.front().key;
    keys_.pop_front();
    ++read_;
    if (!resizes_.empty() && resizes_.front().first == read_) {
      SetRows(resizes_.front().second);
      resizes_.pop_front();
      return false;
    }
    last_ = key.Shift;
    ++taken_;
    if (video) shots.push_back(*video);
    auto hook = atKey.find(taken_);
    if (hook != atKey.end()) hook->second();
    return true;
  }
  uint8_t ShiftFlags() override { return held_ ? held_ : last_; }
  int Rows() override { return rows_; }
  bool TakeResize() override {
    bool r = resized_;
    resized_ = false;
    return r;
  }
  bool Closed() override { return keys_.empty(); }
  void Beep(Sound s) override { sounds_.push_back(s); }
  // Scripted keys stand for keys typed later, never ahead, so a flush keeps them.
  void FlushInput() override {}
  ColorSupport Colors() override { return colors_; }
  void SetColors(ColorSupport c) { colors_ = c; }
  bool TooSmall() override { return tooSmall; }

  const std::vector<Sound>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  size_t Pending() const { return keys_.size(); }
  int Presents() const { return presents_; }

  // What the user saw (see the top of the file).
  const VideoBuffer* video = nullptr;
  std::vector<VideoBuffer> shots;
  bool recordPresents = false;
  // The terminal is too small to show anything (TooSmall).
  bool tooSmall = false;
  bool typeAhead = true;
  // Work done as key n (1-based) is taken: a file changing under the program.
  std::map<size_t, std::function<void()>> atKey;

  // Row r of the screen recorded as key n (1-based) was taken, as CP437 bytes.
  std::string RowAtKey(size_t n, int r) const {
    std::string out;
    if (n < 1 || n > shots.size()) return out;
    for (int c = 1; c <= shots[n - 1].Columns; ++c)
      out += static_cast<char>(shots[n - 1].At(r, c).Ch);
    return out;
  }
  // The whole screen recorded as key n (1-based) was taken: its rows, each ended by "\n".
  std::string ScreenAtKey(size_t n) const {
    std::string out;
    if (n < 1 || n > shots.size()) return out;
    for (int r = 1; r <= shots[n - 1].Rows; ++r) out += RowOf(shots[n - 1], r) + '\n';
    return out;
  }
  uint8_t AttrAtKey(size_t n, int r, int c) const {
    return n >= 1 && n <= shots.size() ? shots[n - 1].At(r, c).Attr : 0;
  }
  // How many recorded screens showed the text; Asked: at least one.
  int TimesAsked(std::string_view text) const {
    int n = 0;
    for (const auto& shot : shots)
      for (int r = 1; r <= shot.Rows; ++r)
        if (RowOf(shot, r).find(text) != std::string::npos) {
          ++n;
          break;
        }
    return n;
  }
  bool Asked(std::string_view text) const { return TimesAsked(text) > 0; }

 private:
  struct Scripted {
    KeyPress key;
    bool typedAhead;
  };
  static std::string RowOf(const VideoBuffer& v, int r) {
    std::string out;
    for (int c = 1; c <= v.Columns; ++c) out += static_cast<char>(v.At(r, c).Ch);
    return out;
  }
  std::deque<Scripted> keys_;
  size_t taken_ = 0;
  ColorSupport colors_ = ColorSupport::Color;
  std::deque<std::pair<size_t, int>> resizes_;  // (keys read when it happens, new rows)
  size_t read_ = 0;
  std::vector<Sound> sounds_;
  uint8_t held_ = 0, last_ = 0;
  int rows_;
  bool resized_ = false;
  int presents_ = 0;
};

}  // namespace pellmar::platform
