// The found-files list: the menu of the files the last find found, and the list file that
// keeps it (base name + ".LST" in the root of the work drive) for the next find.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The list file: base name + ".LST" in the root of the work drive.
std::string FoundListPath(Session& s);

constexpr size_t MaxFoundLine = 79;  // a path of the list, as a menu line holds it

// What a list file holds: the remembered position and the paths, each cut to 79
// characters, at most maxPaths of them (Cut: more followed). A first line that is no
// number gives position 0, which counts as no list.
struct FoundListFile {
  int Position = 0;
  std::vector<std::string> Paths;
  bool Cut = false;
};
FoundListFile ParseFoundList(const std::vector<std::string>& lines, size_t maxPaths);
// Reads the list file; an absent or unreadable file gives position 0.
FoundListFile ReadFoundList(Session& s, size_t maxPaths);

}  // namespace pellmar::panels
