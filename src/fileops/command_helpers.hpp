// Helpers shared by the panel file commands: the operation set, panel directories,
// refresh marks and the small questions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panels/panel_state.hpp"
#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// The indexes of the operation set in list order (tagged entries, or the current one).
std::vector<int> OperationSet(Session& s, bool& tagged);
// The entry under the active panel's cursor, or nullptr for an empty list.
panels::FileEntry* CurrentEntry(Session& s);
// A panel's directory, fully expanded and ending in a backslash.
std::string DirOf(Session& s, int n);
// True when both panels show the same directory.
bool SameDirectories(Session& s);
// The directory part of a full path, ending in a backslash.
std::string ParentOf(std::string_view path);
// Case-blind comparison of DOS names and paths.
bool SamePath(std::string_view a, std::string_view b);
// True when directory dir is directory top or lies below it; the names are compared, and
// then the directories themselves, so that a link or an alias of top counts as top.
bool LiesWithin(Session& s, const std::string& dir, const std::string& top);
// True when path still names the host file entry e was read from (and from now on names
// it for the calls that follow); otherwise the active panel is marked for re-reading.
bool EntryStillThere(Session& s, const std::string& path, const panels::FileEntry& e);
// True when path names an existing directory.
bool IsDirectoryPath(Session& s, std::string_view path);
// True for a valid 8.3 name (no path, no wildcard, no character DOS forbids).
bool ValidDosName(std::string_view name);
// A typed name as DOS takes it: upper case, the name part cut to 8 characters and the
// extension to 3 ("longdirectory" is LONGDIRE); what else is wrong with it stays.
std::string CutToShortName(std::string_view name);
// Marks the other panel for re-reading when it shows directory dir.
void MarkOtherIfShows(Session& s, std::string_view dir);
// Puts the active panel's cursor on the entry named name after its next re-read (in
// place of the entry it was on).
void PlaceCursorOn(Session& s, std::string_view name);
// The plain DOS name of a panel entry.
std::string NameOf(const panels::FileEntry& e);

}  // namespace pellmar::fileops
