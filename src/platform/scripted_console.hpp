// A console for screen tests: presents nothing, hands out scripted keys, records sounds.
// When the script is used up it reports itself closed, which ends every wait.
#pragma once

#include <deque>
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
  void Push(uint8_t code, uint8_t shift = 0) { keys_.push_back({code, shift}); }
  // A typed character of 128 or more (as the terminal's UTF-8 gives it), not an extended key.
  void PushChar(uint8_t code) { keys_.push_back({code, 0, code >= 128}); }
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
  void SetRows(int rows) { rows_ = rows; resized_ = true; }
  // The terminal changes to `rows` rows once the keys pushed so far have been read.
  void PushResize(int rows) {
    keys_.push_back({0, 0});
    resizes_.push_back({read_ + keys_.size(), rows});
  }

  void Present(const VideoBuffer&) override { ++presents_; }
  bool ReadKey(KeyPress& key, int) override {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    ++read_;
    if (!resizes_.empty() && resizes_.front().first == read_) {
      SetRows(resizes_.front().second);
      resizes_.pop_front();
      return false;
    }
    last_ = key.Shift;
    return true;
  }
  uint8_t ShiftFlags() override { return held_ ? held_ : last_; }
  int Rows() override { return rows_; }
  bool TakeResize() override { bool r = resized_; resized_ = false; return r; }
  bool Closed() override { return keys_.empty(); }
  void Beep(Sound s) override { sounds_.push_back(s); }
  // Scripted keys stand for keys typed later, never ahead, so a flush keeps them.
  void FlushInput() override {}
  ColorSupport Colors() override { return colors_; }
  void SetColors(ColorSupport c) { colors_ = c; }

  const std::vector<Sound>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  size_t Pending() const { return keys_.size(); }
  int Presents() const { return presents_; }

 private:
  std::deque<KeyPress> keys_;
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
