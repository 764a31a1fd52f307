// A real temporary directory tree for the DOS layer's tests, mapped as drive C:, with
// helpers that make host files the way other programs would (odd names, links, FIFOs,
// extended attributes).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "support/temp_drive.hpp"

namespace dostest {

namespace fs = std::filesystem;

class TempTree {
 public:
  explicit TempTree(const char* base = "/tmp")
      : drive_("dos", base), root_(drive_.Root().string()) {}
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  std::string DriveMap() const { return "C:" + root_; }

  void Write(const std::string& rel, const std::string& content = "x") const {
    std::ofstream(Path(rel), std::ios::binary) << content;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void MkDir(const std::string& rel) const { fs::create_directories(Path(rel)); }
  bool Exists(const std::string& rel) const {
    struct stat st;
    return lstat(Path(rel).c_str(), &st) == 0;
  }
  // Host names in a directory (sorted).
  std::set<std::string> List(const std::string& rel = "") const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(Path(rel))) names.insert(e.path().filename().string());
    return names;
  }

 private:
  pellmar::testing::TempDrive drive_;
  std::string root_;
};

// Every DOS name a search returns, in order.
inline std::vector<std::string> FindAll(pellmar::platform::Dos& dos, const std::string& pattern,
                                        uint8_t mask = pellmar::platform::AttrAnyFile) {
  std::vector<std::string> names;
  pellmar::platform::SearchRec rec;
  for (int e = dos.FindFirst(pattern, mask, rec); e == 0; e = dos.FindNext(rec)) {
    names.push_back(rec.Name);
  }
  return names;
}

inline std::set<std::string> FindSet(pellmar::platform::Dos& dos, const std::string& pattern,
                                     uint8_t mask = pellmar::platform::AttrAnyFile) {
  auto v = FindAll(dos, pattern, mask);
  return {v.begin(), v.end()};
}

}  // namespace dostest
