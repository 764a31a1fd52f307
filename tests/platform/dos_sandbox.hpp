// Test bodies that need a setting of their own, run in a child process that reports one
// line back: a small file system mounted in a private mount name space, or an ordinary
// user's rights. A report starting with "skip: " says why the setting could not be made.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace dostest {

inline bool WriteProc(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

// Runs body in a child and returns what it reported ("child died" when it reported nothing).
template <class Setup, class Body>
std::string InChild(Setup setup, Body body) {
  int fds[2];
  if (pipe(fds) != 0) return "skip: no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    auto report = [&](const std::string& s) {
      (void)!write(fds[1], s.data(), s.size());
      _exit(0);
    };
    std::string why = setup();
    if (!why.empty()) report("skip: " + why);
    report(body());
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out.empty() ? "child died" : out;
}

// body runs with a small file system (a 1 MiB tmpfs unless told) mounted on dir.
template <class Body>
std::string WithSmallFileSystem(const std::string& dir, Body body, const char* type = "tmpfs",
                                const char* options = "size=1m") {
  return InChild(
      [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0) {
          // Not root: a user namespace of our own, in which we keep our ids (unmapped ids
          // would make our own files look foreign).
          uid_t uid = getuid();
          gid_t gid = getgid();
          if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("cannot make a mount namespace: ") + strerror(errno);
          }
          if (!WriteProc("/proc/self/setgroups", "deny") ||
              !WriteProc("/proc/self/uid_map",
                         std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
              !WriteProc("/proc/self/gid_map",
                         std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return std::string("cannot map our ids in a user namespace: ") + strerror(errno);
          }
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string("cannot make mounts private: ") + strerror(errno);
        }
        if (mount(type, dir.c_str(), type, 0, options) != 0) {
          return std::string("cannot mount a small ") + type + ": " + strerror(errno);
        }
        return {};
      },
      body);
}

// body runs as an ordinary user: as it is when the tests are not run by root, else as
// nobody (uid and gid 65534, no supplementary groups). Its files belong to that user.
template <class Body>
std::string AsOrdinaryUser(Body body) {
  return InChild(
      []() -> std::string {
        if (geteuid() != 0) return {};
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0) {
          return std::string("cannot become an ordinary user: ") + strerror(errno);
        }
        return {};
      },
      body);
}

}  // namespace dostest
