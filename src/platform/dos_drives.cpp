// Parsing the drive map and small host path helpers.
#include "platform/dos_drives.hpp"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>

#include "platform/names.hpp"

namespace pellmar::platform {

// Works on the text alone, without asking the file system: "/a/./b/../c/" collects a and c and
// gives "/a/c". A relative path also comes out with a leading slash.
std::string NormalizeHostPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    if (c == "..") {
      // A ".." with nothing left to drop is ignored, so the result never climbs above "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.push_back(c);
    }
    i = j + 1;
  }
  std::string r;
  for (auto c : parts) {
    r += '/';
    r += c;
  }
  return r.empty() ? "/" : r;
}

bool HostPathWithin(std::string_view path, std::string_view dir, std::string_view& rest) {
  // The root is the one normalized directory that ends in a slash, so the separator test below
  // would look one character too far and refuse "/srv".
  if (dir == "/") {
    if (path.empty() || path[0] != '/') return false;
    rest = path.substr(1);
    return true;
  }
  if (path.size() < dir.size() || path.substr(0, dir.size()) != dir) return false;
  if (path.size() == dir.size()) {
    rest = {};
    return true;
  }
  // Without this test "/srv/dosbox" would count as lying below "/srv/dos".
  if (path[dir.size()] != '/') return false;
  rest = path.substr(dir.size() + 1);
  return true;
}

std::string NormalizeLabel(std::string_view label) {
  std::string t = DosUpper(HostToCp437(label).text);
  std::string r;
  for (unsigned char c : t) {
    // Counts kept characters only, so dropped ones use up none of the 11.
    if (r.size() == 11) break;
    if (IsDosNameChar(c) || (c == ' ' && !r.empty())) r += char(c);
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

void ParseDriveMap(std::string_view text, std::vector<DriveMapEntry>& drives,
                   std::string& problems) {
  drives.clear();
  problems.clear();
  size_t i = 0;
  bool anyText = false;
  while (i <= text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view e = text.substr(i, j - i);
    // Advanced before any continue, so a skipped entry cannot stall the loop.
    i = j + 1;
    while (!e.empty() && (e.front() == ' ' || e.front() == '\t')) e.remove_prefix(1);
    while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.remove_suffix(1);
    if (e.empty()) continue;
    anyText = true;
    char letter = char(DosUpper(static_cast<unsigned char>(e[0])));
    if (e.size() < 3 || letter < 'A' || letter > 'Z' || e[1] != ':' || e[2] != '/') {
      problems += "drive entry \"" + std::string(e) +
                  "\" is not a letter, a colon and an absolute directory\n";
      continue;
    }
    std::string_view dir = e.substr(2);
    std::string label;
    size_t eq = dir.rfind('=');
    // The last "=" starts a label only when no slash follows it: "D:/a=b/c" is all directory,
    // "D:/a=b" is /a with label B, and "D:/a=b=" is /a=b without a label.
    if (eq != std::string_view::npos && dir.find('/', eq) == std::string_view::npos) {
      label = NormalizeLabel(dir.substr(eq + 1));
      dir = dir.substr(0, eq);
    }
    if (std::any_of(drives.begin(), drives.end(),
                    [&](const DriveMapEntry& d) { return d.Letter == letter; })) {
      problems += std::string("drive ") + letter + ": is mapped twice; the first entry holds\n";
      continue;
    }
    std::string host = NormalizeHostPath(dir);
    char real[PATH_MAX];
    // When realpath fails, as for a directory that does not exist, the drive stays mapped to the
    // normalized path.
    if (realpath(host.c_str(), real) != nullptr) host = real;
    drives.push_back({letter, host, label});
  }
  // Also reached when every entry was refused; a text of only blanks and ";" gets the default
  // without a message.
  if (drives.empty()) {
    if (anyText) problems += "no usable drive in the drive map; C: is the host root\n";
    drives.push_back({'C', "/", ""});
  }
  std::sort(drives.begin(), drives.end(),
            [](const DriveMapEntry& a, const DriveMapEntry& b) { return a.Letter < b.Letter; });
}

}  // namespace pellmar::platform
