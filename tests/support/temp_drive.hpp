// The temporary drive of a test: a fresh host directory (made with mkdtemp under the
// system's temporary directory, or under a given one such as /dev/shm) that the test maps
// as a drive, removed with everything in it when the test ends, read-only files and
// directories included. The DOS layer moves the process into the directories it changes
// to, so the drive also puts back the working directory the test started in (or the
// temporary directory, when a test before removed that one).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pellmar::testing {

inline void WriteHost(const std::filesystem::path& p, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadHost(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class TempDrive {
 public:
  explicit TempDrive(std::string_view tag = "test", std::filesystem::path under = {}) {
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec);
    if (under.empty()) under = std::filesystem::temp_directory_path();
    std::string tmpl = (under / ("pellmar-" + std::string(tag) + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return;
    root_ = buf.data();
    // Open to others as a directory made the ordinary way is (tests that run a part as
    // another user need to reach it).
    std::filesystem::permissions(root_, std::filesystem::perms(0755), ec);
  }
  ~TempDrive() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(cwd_.empty() ? fs::temp_directory_path() : cwd_, ec);
    if (root_.empty()) return;
    // Read-only directories would stop the removal; links are left as they are.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The host path of a path relative to the drive's root ("" for the root itself).
  std::filesystem::path Host(std::string_view rel) const {
    return rel.empty() ? root_ : root_ / rel;
  }
  // The drive map entry that maps this directory as drive `letter`.
  std::string Map(char letter = 'C') const { return std::string(1, letter) + ":" + root_.string(); }

  void Write(std::string_view rel, std::string_view bytes = "x") const {
    WriteHost(Host(rel), bytes);
  }
  std::string Read(std::string_view rel) const { return ReadHost(Host(rel)); }
  void MkDir(std::string_view rel) const {
    std::error_code ec;
    std::filesystem::create_directories(Host(rel), ec);
  }

 private:
  std::filesystem::path root_, cwd_;
};

}  // namespace pellmar::testing
