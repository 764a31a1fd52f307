// The copy and move engine: copying one file block by block behind a progress window
// with its time stamp and attributes, renaming or moving one file inside a drive, the
// questions asked on the way ("File exists!", "Readonly! Continue?") and the keyboard
// poll between files ("Stop process?"). Paths are full DOS paths of at most 80
// characters; the command-scoped flags live in FileOpsState::flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/dos.hpp"
#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// One copy block: 64 KB. (A 16-bit DOS count stops one byte short of it; blocks that end
// mid-page cost a third of the speed of a copy on the host's page cache.)
constexpr size_t CopyBufferSize = 65536;
using platform::MaxPathLength;

// A choice menu over the given items (their first letters are the hot letters); returns
// the chosen letter, or 0 with Cancelled set after Esc.
uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  uint8_t defaultKey, int placement, ui::Help helpTopic);

// Between files of a long operation: true when the user pressed Esc and then chose
// "Yes" in "Stop process?". Any other key waiting is thrown away with a click.
bool AskStopProcess(Session& s);

// True when the file at path is read-only and must be left alone; false when it is not
// read-only or its read-only bit was cleared. panel is where the question is shown.
bool ConfirmReadOnly(Session& s, int panel, std::string_view path, bool silent);

// True when the existing target must be left alone; clears its system and hidden bits.
bool PrepareTarget(Session& s, std::string_view target, bool silent);

// Copies source to target (which must not be the source itself). True on success or
// when the user declined to overwrite a read-only target. Never asks "File exists!".
// On any failure no part of the target remains and the source is untouched.
bool CopyOneFile(Session& s, std::string_view source, std::string_view target, bool isCopy,
                 bool silent);

// CopyOneFile for a source whose attributes are known (from a directory search);
// targetAbsent: the target directory was just created, so no target can exist yet.
bool CopyFoundFile(Session& s, std::string_view source, uint8_t attr, std::string_view target,
                   bool isCopy, bool silent, bool targetAbsent = false);

// Gives source the name target (moving it within its drive). True when it got the new
// name or the user chose to skip it; false when the rename failed.
bool RenameFile(Session& s, std::string_view source, std::string_view target,
                std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                bool silent);

// "File exists!": returns 'O', 'S' or 'A', or 0 with Cancelled set after Esc.
uint8_t AskOverwrite(Session& s);

// Copies entry index of the active panel to target, asking "File exists!" first unless
// overwriteAll or newerOnly is set. True on success; the entry is then untagged.
bool CopyPanelEntry(Session& s, int index, std::string_view target, bool isCopy);

// The file-exists test: a search for path with read-only, hidden, system and archive.
bool TargetExists(Session& s, std::string_view path);

// The active panel's directory joined with the plain name of entry index (1-based).
std::string EntryPath(Session& s, int index);

}  // namespace pellmar::fileops
