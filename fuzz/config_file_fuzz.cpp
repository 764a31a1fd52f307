// Fuzz target for the configuration file reader (and the network set-up file's text).
// Any input must leave every setting in its range, and what the writer makes of the
// result must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.hpp"
#include "config/network_setup.hpp"

using namespace pellmar::config;

namespace {

// Aborts by hand instead of using assert, so the checks also hold in builds that define NDEBUG,
// and the fuzzer records the abort as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRanges(const Settings& st) {
  Check(st.SwapDrive >= 'C' && st.SwapDrive <= 'Z');
  Check(st.ColorMode >= 0 && st.ColorMode <= 2);
  Check(st.ScreenSaverMinutes >= 0 && st.ScreenSaverMinutes <= 9);
  Check(st.ActivePanel == 1 || st.ActivePanel == 2);
  // Sides are numbered from 1, so slot 0 is not checked. The view leaves out the literal's closing
  // NUL, so a zero sort key fails too.
  for (int side : {1, 2})
    Check(std::string_view("ADEFSU").find(st.SortKey[side]) != std::string_view::npos);
  Check(st.SavedFlagsLine.size() <= 32 && st.PrinterSetup.size() <= 19 &&
        st.NetworkUserName.size() <= 8);
  Check(st.Viewer1Command.size() <= 80 && st.Viewer2Command.size() <= 80 &&
        st.EditorCommand.size() <= 80);
  Check(st.ScreenSaverPassword.size() <= 8 && st.MultiEditorCommand.size() <= 80);
  for (const auto& a : st.ProgramAssociations)
    Check(a.Extension.size() <= 3 && a.Command.size() <= 64);
  for (const auto& c : st.ColorAssociations)
    Check(c.Extension.size() <= 3 && c.Color >= 0 && c.Color <= 12);
  for (const auto& h : st.HotkeyCommands) Check(h.Text.size() <= 6 && h.Command.size() <= 64);
  for (const auto& d : st.IgnoredDirectories) Check(d.size() <= 26);
  for (uint8_t c : st.DriveColors) Check(c <= 7);
  for (const auto& set : st.FilterSets)
    for (const auto& slot : set) Check(slot.size() <= 3);
  for (const auto& q : st.QuickDirectories) Check(q.size() <= 66);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int mode : {LoadStartUp, LoadAfterSetup, LoadAfterChild}) {
    // Fresh defaults for each mode keep one parse's settings from reaching the next.
    Settings st;
    SetDefaultSettings(st, "PELLMAR", 2);
    // The result is ignored because arbitrary bytes may be refused; the settings must be in range
    // either way.
    ParseConfigText(text, st, mode);
    CheckRanges(st);
    if (mode != LoadStartUp) continue;
    std::string once = FormatConfigText(st, true);
    Settings back;
    // Starts from the same defaults as st, so a difference can only come from the text.
    SetDefaultSettings(back, "PELLMAR", 2);
    Check(ParseConfigText(once, back, LoadStartUp));
    // Compares the two written texts, not the input, which need not be in the writer's form.
    Check(FormatConfigText(back, true) == once);
  }
  // The same bytes are read again as a network set-up file, independent of the settings above.
  NetworkSetup net;
  ParseNetworkSetupText(text, net);
  Check(net.NetworkUserDirectory.size() <= 80 && net.NetworkSharedDirectory.size() <= 80);
  return 0;
}
