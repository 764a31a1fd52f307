// An installed copy as a new user meets it: `cmake --install` into a fresh prefix, then
// the installed pellmar started (as an ordinary user: as nobody when the tests run as
// root) with a fresh HOME. A setting changed in setup survives a restart, and the user's
// configuration lies in ~/.config/pellmar, not in the program directory.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

// Starts the installed program as an ordinary user.
std::unique_ptr<PtyRunner> StartAsUser(const fs::path& program, const std::string& home,
                                       const std::string& drive) {
  PtyRunner::Options options;
  options.Env = {"HOME=" + home, "XDG_CONFIG_HOME", "PELLMAR_DRIVES=C:" + drive};
  options.WorkDir = drive;
  std::string path = program.string();
  return std::make_unique<PtyRunner>(
      [path]() -> int {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
          return 125;
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      options);
}

TEST(Installed, ASettingChangedInSetupSurvivesARestart) {
  TempDir prefix, home, drive;
  const fs::path build = fs::path(PELLMAR_BINARY).parent_path();
  std::string install =
      "cmake --install '" + build.string() + "' --prefix '" + prefix.Path + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const fs::path bin = fs::path(prefix.Path) / "bin" / "pellmar";
  const fs::path programDir = fs::path(prefix.Path) / "lib" / "pellmar";
  ASSERT_TRUE(fs::exists(bin));
  ASSERT_TRUE(fs::exists(programDir / "pellmar"));
  // The help file the build made lies beside the installed program.
  if (fs::exists(build / "PELLMAR.HLP")) EXPECT_TRUE(fs::exists(programDir / "PELLMAR.HLP"));
  // The installation is read-only for its users; the user's own home is theirs.
  chmod(prefix.Path.c_str(), 0755);
  chmod(programDir.c_str(), 0555);
  chmod(drive.Path.c_str(), 0755);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(home.Path.c_str(), 65534, 65534), 0);
  }
  std::ofstream(fs::path(drive.Path) / "readme.txt") << "hello\n";
  chmod((fs::path(drive.Path) / "readme.txt").c_str(), 0644);

  {
    auto run = StartAsUser(bin, home.Path, drive.Path);
    ASSERT_TRUE(run->Started());
    ASSERT_TRUE(run->WaitFor("readme")) << run->ScreenText();
    // Overall settings, field 9: file names in lower case, N; F2 saves; then quit.
    run->Type("<s-f10>");
    ASSERT_TRUE(run->WaitFor("Single-User Setup")) << run->ScreenText();
    run->Type("o");
    ASSERT_TRUE(run->WaitFor("=Show panel file names in lower case")) << run->ScreenText();
    run->Type("<down><down><down><down><down><down><down><down>");
    run->WaitIdle();
    run->Type("n<enter>");
    run->WaitIdle();
    run->Type("<f2>");
    run->WaitIdle();
    run->Type("<esc>");
    ASSERT_TRUE(run->WaitFor("README")) << run->ScreenText();
    run->Type("<f10>");
    ASSERT_TRUE(run->WaitFor("Quit Pellmar?")) << run->ScreenText();
    run->Type("<enter>");
    ASSERT_TRUE(run->WaitExit());
    EXPECT_EQ(run->ExitCode(), 0);
  }
  // A file the program names itself is made in lower case.
  EXPECT_TRUE(fs::exists(fs::path(home.Path) / ".config" / "pellmar" / "pellmar.ini"));
  EXPECT_FALSE(fs::exists(programDir / "pellmar.ini"));

  {
    auto run = StartAsUser(bin, home.Path, drive.Path);
    ASSERT_TRUE(run->Started());
    // The names are shown in upper case from the start.
    ASSERT_TRUE(run->WaitFor("README")) << run->ScreenText();
    EXPECT_FALSE(run->ScreenContains("readme")) << run->ScreenText();
    // F1 finds the installed help file.
    run->Type("<f1>");
    run->WaitIdle();
    if (fs::exists(build / "PELLMAR.HLP"))
      EXPECT_FALSE(run->ScreenContains("Internal Quick Help")) << run->ScreenText();
    run->Type("<esc>");
    run->WaitIdle();
    run->Type("<s-f10>o");
    ASSERT_TRUE(run->WaitFor("(Y, N) N =Show panel file names in lower case")) << run->ScreenText();
    run->Type("<esc>");
    run->WaitIdle();
    run->Type("<esc>");
    run->WaitIdle();
    run->Type("<f10>");
    ASSERT_TRUE(run->WaitFor("Quit Pellmar?")) << run->ScreenText();
    run->Type("<enter>");
    ASSERT_TRUE(run->WaitExit());
  }
  chmod(programDir.c_str(), 0755);
}

}  // namespace
}  // namespace pellmar::e2e
