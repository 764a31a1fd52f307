// The found-files list: the menu of the files the last find found, and the list file that
// keeps it (base name + ".LST" in the root of the work drive) for the next find.
#pragma once

#include <cstdint>

#include "ui/menus.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// What the user asked for besides going to the file.
enum class FoundRequest : uint8_t { Go, View, Edit, AltView, AltEdit };

struct FoundChoice {
  int item = 0;  // 1-based; 0 when the list was left
  FoundRequest request = FoundRequest::Go;
};

// Shows the menu lines (filled by the caller, lettered) as the found-files list, starting
// on RememberedItem, and rewrites the list file on leaving.
FoundChoice FoundFilesMenu(Session& s, ui::Help help);
// Rewrites the list file: the remembered position, then one line per item (without the
// two-character letter prefix the lettered menu gave it).
void WriteFoundList(Session& s);

}  // namespace pellmar::panels
