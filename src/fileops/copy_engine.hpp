// The copy and move engine: copying one file block by block with its time stamp and
// attributes, renaming or moving one file inside a drive. Its questions ("File
// exists!", "Readonly! Continue?", "Stop process?") and its progress go through the
// OperationUi the caller hands in; every call returns how it ended. Paths are full DOS
// paths of at most 80 characters; the command-scoped flags live in FileOpsState::flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fileops/operation_ui.hpp"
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

// True when the file at path is read-only and must be left alone; false when it is not
// read-only or its read-only bit was cleared. panel is where the question is shown.
bool ConfirmReadOnly(Session& s, OperationUi& opUi, int panel, std::string_view path, bool silent);

// True when the existing target must be left alone; clears its system and hidden bits.
bool PrepareTarget(Session& s, OperationUi& opUi, std::string_view target, bool silent);

// Copies source to target (which must not be the source itself): Done, Declined (a
// read-only target left alone), Stopped or Failed. Never asks "File exists!". On any
// failure no part of the target remains and the source is untouched.
Outcome CopyOneFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                    bool isCopy, bool silent);

// CopyOneFile for a source whose attributes are known (from a directory search);
// targetAbsent: the target directory was just created, so no target can exist yet.
Outcome CopyFoundFile(Session& s, OperationUi& opUi, std::string_view source, uint8_t attr,
                      std::string_view target, bool isCopy, bool silent, bool targetAbsent = false);

// Gives source the name target (moving it within its drive): Done (also when target is
// source under another name), Skipped ("Skip this file"), Declined (a read-only target
// left alone), Stopped (Esc in "File exists!") or Failed.
Outcome RenameFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                   std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                   bool silent);

// Copies entry index of the active panel to target, asking "File exists!" first unless
// overwriteAll or newerOnly is set; Done untags the entry, and so does Declined for a
// copy (a move must keep its source then). Failed has been reported to the user.
Outcome CopyPanelEntry(Session& s, OperationUi& opUi, int index, std::string_view target,
                       bool isCopy);

// The file-exists test: a search for path with read-only, hidden, system and archive.
bool TargetExists(Session& s, std::string_view path);

// The active panel's directory joined with the plain name of entry index (1-based).
std::string EntryPath(Session& s, int index);

}  // namespace pellmar::fileops
