// The user's own files of an installed copy: when the program directory cannot be written
// by the user, the configuration goes to $XDG_CONFIG_HOME/pellmar, else ~/.config/pellmar,
// starting from the installation's configuration; the program directory is only read.
// Run as an ordinary user, since root writes into read-only directories.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_file.hpp"
#include "config/network_setup.hpp"
#include "platform/dos_sandbox.hpp"
#include "platform/program_path.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"

namespace pellmar::config {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets up an installation under a fresh temporary root: PROG/ (read-only, with an
// installed PELLMAR.INI of saver minutes 7) and an empty HOME; runs check on a session
// whose program directory is C:\PROG and reports its line.
template <class Check>
std::string InInstalledCopy(bool xdg, Check check) {
  return dostest::AsOrdinaryUser([&]() -> std::string {
    char pattern[] = "/tmp/pellmar-user-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "skip: no temporary directory";
    fs::path root = pattern;
    fs::create_directories(root / "PROG");
    fs::create_directories(root / "home");
    Settings installed;
    SetDefaultSettings(installed, "PELLMAR", 2);
    installed.ScreenSaverMinutes = 7;
    std::ofstream(root / "PROG" / "PELLMAR.INI", std::ios::binary)
        << FormatConfigText(installed, true);
    chmod((root / "PROG").c_str(), 0555);
    setenv("HOME", (root / "home").c_str(), 1);
    if (xdg)
      setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    platform::ScriptedConsole console;
    std::string result;
    {
      Session s(console, "C:" + root.string());
      s.prog.ProgramDirectory = "C:\\PROG\\";
      s.prog.BaseName = "PELLMAR";
      result = check(s, root);
    }
    chmod((root / "PROG").c_str(), 0755);
    fs::remove_all(root);
    return result;
  });
}

TEST(UserFiles, AnInstalledCopyKeepsTheUsersFilesInTheirConfigDirectory) {
  for (bool xdg : {false, true}) {
    std::string result = InInstalledCopy(xdg, [&](Session& s, const fs::path& root) {
      fs::path own = xdg ? root / "xdg" / "pellmar" : root / "home" / ".config" / "pellmar";
      s.prog.UserDirectory = platform::UserFilesDosDirectory(s.dos, s.prog.ProgramDirectory);
      if (s.prog.UserDirectory.empty()) return std::string("no user directory");
      struct stat st {};
      if (stat(own.c_str(), &st) != 0 || (st.st_mode & 077) != 0) return std::string("not private");
      // The first start copies the installation's file and reads it.
      LoadSettings(s, LoadStartUp);
      std::string r = "minutes=" + std::to_string(s.settings.ScreenSaverMinutes);
      r += ReadAll(own / "PELLMAR.INI") == ReadAll(root / "PROG" / "PELLMAR.INI") ? " copied" : "";
      // A change saved goes to the user's file only, and comes back at the next start.
      s.settings.ScreenSaverMinutes = 2;
      r += SaveSettings(s, false) ? " saved" : " not saved";
      Settings fromUser, fromProgram;
      SetDefaultSettings(fromUser, "PELLMAR", 2);
      SetDefaultSettings(fromProgram, "PELLMAR", 2);
      ParseConfigText(ReadAll(own / "PELLMAR.INI"), fromUser, LoadStartUp);
      ParseConfigText(ReadAll(root / "PROG" / "PELLMAR.INI"), fromProgram, LoadStartUp);
      r += " user=" + std::to_string(fromUser.ScreenSaverMinutes);
      r += " program=" + std::to_string(fromProgram.ScreenSaverMinutes);
      s.settings.ScreenSaverMinutes = 5;
      LoadSettings(s, LoadStartUp);
      r += " again=" + std::to_string(s.settings.ScreenSaverMinutes);
      return r;
    });
    if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
    EXPECT_EQ(result, "minutes=7 copied saved user=2 program=7 again=2") << "xdg " << xdg;
  }
}

TEST(UserFiles, AWritableProgramDirectoryKeepsTheFilesThere) {
  std::string result = InInstalledCopy(false, [](Session& s, const fs::path& root) {
    chmod((root / "PROG").c_str(), 0755);
    s.prog.UserDirectory = platform::UserFilesDosDirectory(s.dos, s.prog.ProgramDirectory);
    return "user directory [" + s.prog.UserDirectory + "] stem " + FormUserFileStem(s) +
           (fs::exists(root / "home" / ".config") ? " made" : "");
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "user directory [] stem C:\\PROG\\PELLMAR");
}

}  // namespace
}  // namespace pellmar::config
