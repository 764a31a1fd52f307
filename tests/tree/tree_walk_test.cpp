// The walks of the tree scan and of Find files where the host's file systems get in the
// way: a pseudo file system mounted inside the drive and a directory loop made by a bind
// mount (each in a private mount name space of a child process), and links.
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>

#include "fileops/fileops_fixture.hpp"
#include "fileops/tree_walker.hpp"
#include "panels/find_files.hpp"
#include "platform/dos_sandbox.hpp"
#include "platform/keys.hpp"
#include "tree/tree_scan.hpp"
#include "ui/menus.hpp"

namespace pellmar::tree {
namespace {

using fileops_test::FileOpsTest;
using testing::ReadHost;
namespace fs = std::filesystem;

class TreeWalkTest : public FileOpsTest {
 protected:
  // The body of the tree file a scan of drive C: writes (without its header).
  std::string ScanBody() {
    s->prog.BaseName = "PELLMAR";
    s->ActiveP().Path = "C:\\";
    if (!BuildTree(*s, false)) return "scan failed";
    std::string tree = ReadHost(H("pellmar.tre"));
    size_t root = tree.find("Root\r\n");
    return root == std::string::npos ? tree : tree.substr(root + 6);
  }
  // Runs body with a private mount name space in which mount(source, target, type) held.
  template <class Body>
  std::string WithMount(const std::string& source, const fs::path& target, const char* type,
                        unsigned long flags, Body body) {
    return dostest::InChild(
        [&]() -> std::string {
          if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount name space: ") + strerror(errno);
          if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no private mounts";
          if (mount(source.c_str(), target.c_str(), type, flags, nullptr) != 0)
            return std::string("cannot mount: ") + strerror(errno);
          return {};
        },
        body);
  }
};

TEST_F(TreeWalkTest, PseudoFileSystemsAreListedButNeverEntered) {
  fs::create_directories(H("proc"));
  fs::create_directories(H("a"));
  std::string body = WithMount("proc", H("proc"), "proc", 0, [&] { return ScanBody(); });
  if (body.rfind("skip: ", 0) == 0) GTEST_SKIP() << body;
  // PROC has its line, and none of the process directories below it.
  EXPECT_TRUE(body ==
                  "\xC3PROC\r\n\xC3"
                  "A\r\n\xC0QX_TREE.END\r\n" ||
              body ==
                  "\xC3"
                  "A\r\n\xC3PROC\r\n\xC0QX_TREE.END\r\n")
      << body;
}

TEST_F(TreeWalkTest, BindMountLoopsEndAndLinksAreNotFollowed) {
  fs::create_directories(H("a/loop"));
  testing::WriteHost(H("a/one.txt"), "x");
  fs::create_directory_symlink(H("a"), H("link"));
  std::string body = WithMount(H("").string(), H("a/loop"), nullptr, MS_BIND, [&] {
    std::string tree = ScanBody();
    // Find sees the file once, not once per turn of the loop.
    s->ActiveP().Path = "C:\\";
    ui::AllocMenuLines(*s, 1000);
    panels::SearchResult r = panels::SearchTree(*s, "C:\\", "*.TXT", "", false);
    ui::FreeMenuLines(*s);
    return tree + "|" + std::to_string(r.Count);
  });
  if (body.rfind("skip: ", 0) == 0) GTEST_SKIP() << body;
  EXPECT_EQ(body,
            "\xC3"
            "A\r\n\xB3\xC0LOOP\r\n\xC0QX_TREE.END\r\n|1");
}

TEST_F(TreeWalkTest, DirectoryRemovedWhileScannedIsPassedOver) {
  for (const char* d : {"a/x", "b/y", "c/z"}) fs::create_directories(H(d));
  // Each directory goes just before the walk would enter it; the scan goes on.
  struct Remover : fileops::WalkVisitor {
    fs::path root;
    std::vector<std::string> seen;
    bool Directory(std::string_view parent, std::string_view name) override {
      seen.push_back(std::string(parent) + std::string(name));
      if (name == "B") fs::remove_all(root / "b");
      return true;
    }
  } remover;
  remover.root = H("");
  fileops::Outcome r = fileops::WalkTree(*s, *dialogs, "C:\\", "", fileops::WalkMode::ScanTree,
                                         {.visitor = &remover});
  EXPECT_EQ(r, fileops::Outcome::Done);
  std::sort(remover.seen.begin(), remover.seen.end());
  EXPECT_EQ(remover.seen,
            (std::vector<std::string>{"C:\\A", "C:\\A\\X", "C:\\B", "C:\\C", "C:\\C\\Z"}));
}

TEST_F(TreeWalkTest, RootThatCannotBeWrittenGivesError20AndNoScan) {
  fs::create_directories(H("a"));
  // Nobody may write the root, its owner included (the test may run as that owner).
  fs::permissions(H(""), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  std::string body = dostest::AsOrdinaryUser([&] {
    console.shots.clear();
    console.Push(key::Enter);  // dismisses the message
    std::string r = ScanBody();
    bool told = console.Asked("Unable to do; no write rights?");
    return r + (told ? "|told" : "|silent") + (fs::exists(H("pellmar.tre")) ? "|file" : "|none");
  });
  if (body.rfind("skip: ", 0) == 0) GTEST_SKIP() << body;
  EXPECT_EQ(body, "scan failed|told|none");
}

}  // namespace
}  // namespace pellmar::tree
