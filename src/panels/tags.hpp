// Tagging: single entries, by pattern, inverting, and the operation set that the file
// commands work on (the tagged entries, or the entry under the cursor when none is
// tagged). Only files are ever tagged.
#pragma once

#include <cstdint>

#include "panels/panel_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

struct TagTotals {
  bool Any = false;
  int Count = 0;
  double Bytes = 0;
};

// Counts the tagged entries and their sizes; sets the bounds of the operation set
// (RangeFirst..RangeLast: 1..Count when something is tagged, else the current entry).
TagTotals TaggedSummary(Session& s, PanelState& p);
// The tagged count and bytes without touching the bounds.
TagTotals CountTagged(const PanelState& p);
// True when the entry may carry a tag (a file, not a pseudo entry).
bool Taggable(const FileEntry& e);

// Ins: invert the tag of the entry under the cursor (not for directories), move down.
void ToggleTag(Session& s, int n);
// "+" and "-": tag or untag by a pattern asked for in a prompt.
void TagByPattern(Session& s, int n);
void UntagByPattern(Session& s, int n);
// The work of both, without the prompt: returns the number of names matched.
int ApplyTagPattern(Session& s, int n, const std::string& pattern, bool tag);
// "*": invert every file's tag of panel n (for the other panel the key is stuffed).
void InvertTags(Session& s, int n);
// Inverts the tags of every file of the list.
void InvertPanelTags(PanelState& p);

}  // namespace pellmar::panels
