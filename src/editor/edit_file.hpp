// Loading a file into the edit buffer and saving it back.
//
// Loading reads the whole file (or, for the read-only kinds, its first part when it is
// larger than the buffer). Saving never truncates the old file before the new text is
// safely on disk: the text is first written completely to the side of the file; a file of
// one name then takes the new one's place (permissions, owner where possible, DOS
// attributes and the symbolic link that led to it kept), while a file with several hard
// links is rewritten in place so that all its names keep seeing it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/edit_buffer.hpp"
#include "ui/messages.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

enum class LoadResult : uint8_t {
  Loaded,     // the whole file
  NewText,    // no such file (or no name): an empty text saved under the name
  ReadError,  // the path does not exist, the file cannot be opened or read, or is a directory
  TooLarge,   // larger than the buffer (the editing kinds)
  Partial,    // its first part only (the read-only kinds)
  ReadOnly,   // a read-only file outside expert mode (the editing kinds)
};

struct LoadOptions {
  bool ReadOnlyKind = false;    // View, TreeList: a large file is shown in part
  bool RefuseReadOnly = false;  // a read-only file gives ReadOnly
};

LoadResult LoadFile(Session& s, std::string_view name, const LoadOptions& options,
                    EditBuffer& buffer);

// The message of a load result that closes the editor (EditorDetail, the zero value, for
// the others).
ui::Msg LoadMessage(LoadResult r);

// Writes bytes as the new contents of the file, keeping the old contents until the new
// ones are complete. Returns a DOS error code (0 on success).
int SaveBytesSafely(Session& s, std::string_view name, std::string_view bytes);

// Reads a whole file of at most maxSize bytes (FileRead, Paste). DOS error code; 8 when
// it is larger.
int ReadWholeFile(Session& s, std::string_view name, size_t maxSize, std::string& bytes);

}  // namespace pellmar::editor
