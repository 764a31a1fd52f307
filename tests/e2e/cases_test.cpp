// End-to-end cases: each directory under tests/e2e/cases is one run of the real pellmar
// binary in a pseudo-terminal. A case holds:
//   keys          key scripts, one per line (platform/key_names.hpp); after each line
//                 the runner waits for the program to be idle. "# ..." lines are comments;
//                 "exit N" expects the program to end with code N; "resize ROWS COLS"
//                 changes the terminal size.
//   tree/         the files of drive C: (optional); their time stamps are set to a fixed
//                 date so that listings compare from day to day.
//   config.ini    the configuration file (optional; by default the built-in settings with
//                 the clock and the status panel off, so that screens compare stably).
//   settings      optional changes to those default settings, one "Name=0|1" a line
//                 ("ExpertMode=1"), for a case that needs only a switch or two.
//   args          command-line arguments, one per line (optional).
//   no-help-file  when present, the program runs without its help file beside it.
//   expected.txt  the screen text at the end; a row reading "<any>" is not compared.
//   attrs.txt     optional lines "row column hex-attribute" that must match.
//   files.txt     optional: every file of drive C: afterwards, "path size", sorted.
//   after/        optional: files whose bytes drive C: must hold afterwards, byte for byte.
// GENERATE=1 rewrites expected.txt (and files.txt where present) from the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "config/settings.hpp"
#include "e2e/pty_runner.hpp"

namespace pellmar::e2e {
namespace {

namespace fs = std::filesystem;

fs::path CasesDir() { return fs::path(PELLMAR_SOURCE_DIR) / "tests" / "e2e" / "cases"; }

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "settings" file of a case: "Name=0|1" switches over the default settings. False
// for a line it cannot read.
bool ApplySettings(config::Settings& st, const std::vector<std::string>& lines) {
  struct Switch {
    const char* name;
    bool config::Settings::*flag;
  } switches[] = {
      {"ExpertMode", &config::Settings::ExpertMode},
      {"FullHeightPanels", &config::Settings::FullHeightPanels},
      {"StatusPanelShown", &config::Settings::StatusPanelShown},
      {"ShowClock", &config::Settings::ShowClock},
      {"ShowFileColors", &config::Settings::ShowFileColors},
      {"LowerCaseNames", &config::Settings::LowerCaseNames},
      {"ShowFunctionKeys", &config::Settings::ShowFunctionKeys},
  };
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string name = line.substr(0, eq),
                value = eq == std::string::npos ? "" : line.substr(eq + 1);
    auto it = std::find_if(std::begin(switches), std::end(switches),
                           [&](const Switch& sw) { return name == sw.name; });
    if (it == std::end(switches) || (value != "0" && value != "1")) return false;
    st.*(it->flag) = value == "1";
  }
  return true;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every file below root as "path size", sorted.
std::string FileList(const fs::path& root) {
  std::vector<std::string> rows;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory())
      rows.push_back(rel + "/");
    else
      rows.push_back(rel + " " + std::to_string(e.file_size()));
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (auto& r : rows) out += r + "\n";
  return out;
}

void FixTimes(const fs::path& root) {
  // 2 January 2020, 03:04 local time.
  std::tm tm{};
  tm.tm_year = 120;
  tm.tm_mon = 0;
  tm.tm_mday = 2;
  tm.tm_hour = 3;
  tm.tm_min = 4;
  tm.tm_isdst = -1;
  auto ft =
      std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  std::vector<fs::path> all;
  for (auto& e : fs::recursive_directory_iterator(root)) all.push_back(e.path());
  for (auto& p : all) fs::last_write_time(p, ft);
}

class E2eCase : public ::testing::TestWithParam<std::string> {};

TEST_P(E2eCase, Screen) {
  fs::path dir = CasesDir() / GetParam();
  TempDir drive;
  fs::path c = drive.Path;
  if (fs::exists(dir / "tree")) fs::copy(dir / "tree", c, fs::copy_options::recursive);
  FixTimes(c);
  // The program lives outside drive C:, so its own files stay out of the listings; the
  // program maps its directory as a drive of its own.
  TempDir programDir;
  fs::path prog = programDir.Path;
  fs::copy_file(PELLMAR_BINARY, prog / "pellmar");
  // The help file lies beside the program, as the build places it.
  if (fs::exists(PELLMAR_HELP_FILE) && !fs::exists(dir / "no-help-file"))
    fs::copy_file(PELLMAR_HELP_FILE, prog / "PELLMAR.HLP");
  if (fs::exists(dir / "config.ini")) {
    fs::copy_file(dir / "config.ini", prog / "PELLMAR.INI");
  } else {
    config::Settings st;
    config::SetDefaultSettings(st, "PELLMAR", 2);
    st.ShowClock = false;
    st.StatusPanelShown = false;
    if (fs::exists(dir / "settings"))
      ASSERT_TRUE(ApplySettings(st, Lines(dir / "settings"))) << GetParam();
    std::ofstream(prog / "PELLMAR.INI", std::ios::binary) << config::FormatConfigText(st, true);
  }

  PtyRunner::Options options;
  options.Env = {"PELLMAR_DRIVES=C:" + c.string()};
  options.WorkDir = c.string();
  if (fs::exists(dir / "args")) options.Args = Lines(dir / "args");
  PtyRunner run((prog / "pellmar").string(), options);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitIdle(300));

  for (const std::string& line : Lines(dir / "keys")) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("exit ", 0) == 0) {
      ASSERT_TRUE(run.WaitExit()) << "the program did not end";
      EXPECT_EQ(run.ExitCode(), std::atoi(line.c_str() + 5));
      continue;
    }
    if (line.rfind("resize ", 0) == 0) {
      int rows = 0, cols = 0;
      std::sscanf(line.c_str() + 7, "%d %d", &rows, &cols);
      run.Resize(rows, cols);
      run.WaitIdle(300);
      continue;
    }
    run.Type(line);
    run.WaitIdle();
  }

  bool generate = std::getenv("GENERATE") != nullptr;
  std::string screen;
  for (int r = 1; r <= run.Rows(); ++r) {
    std::string row = run.Row(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    screen += row + "\n";
  }
  if (generate) {
    std::ofstream(dir / "expected.txt", std::ios::binary) << screen;
  } else {
    std::vector<std::string> expected = Lines(dir / "expected.txt");
    std::istringstream got(screen);
    int r = 0;
    for (std::string row; std::getline(got, row);) {
      ++r;
      std::string want =
          r <= static_cast<int>(expected.size()) ? expected[static_cast<size_t>(r - 1)] : "";
      if (want == "<any>") continue;
      EXPECT_EQ(row, want) << "row " << r << " of\n" << screen;
    }
  }
  for (const std::string& line : Lines(dir / "attrs.txt")) {
    int row = 0, col = 0;
    unsigned attr = 0;
    if (std::sscanf(line.c_str(), "%d %d %x", &row, &col, &attr) != 3) continue;
    EXPECT_EQ(run.Attr(row, col), attr) << "attribute at row " << row << ", column " << col;
  }
  if (fs::exists(dir / "files.txt")) {
    if (generate)
      std::ofstream(dir / "files.txt", std::ios::binary) << FileList(c);
    else
      EXPECT_EQ(FileList(c), ReadAll(dir / "files.txt"));
  }
  if (fs::exists(dir / "after")) {
    for (auto& e : fs::recursive_directory_iterator(dir / "after")) {
      if (!e.is_regular_file()) continue;
      fs::path rel = fs::relative(e.path(), dir / "after");
      EXPECT_EQ(ReadAll(c / rel), ReadAll(e.path())) << "bytes of " << rel.string();
    }
  }
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  if (fs::exists(CasesDir()))
    for (auto& e : fs::directory_iterator(CasesDir()))
      if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eCase, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
  std::string n = info.param;
  std::replace(n.begin(), n.end(), '-', '_');
  return n;
});

}  // namespace
}  // namespace pellmar::e2e
