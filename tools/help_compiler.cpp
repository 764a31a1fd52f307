// The help compiler: turns the readable help source (data/help.txt) into the help file
// the program reads (PELLMAR.HLP), and a help file back into source.
//
//   pellmar-help compile SOURCE HELPFILE
//   pellmar-help decompile HELPFILE SOURCE
//
// The output is written under a temporary name and renamed into place when complete.
// Exit code 0 on success; 1 with a message naming the line and the fault otherwise.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "editor/help_file.hpp"
#include "editor/help_source.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellmar::editor;

bool ReadAll(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  bytes = ss.str();
  return true;
}

bool WriteAll(const fs::path& file, const std::string& bytes) {
  fs::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

int Usage() {
  std::cerr << "usage: pellmar-help compile SOURCE HELPFILE\n"
               "       pellmar-help decompile HELPFILE SOURCE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  std::string mode = argv[1];
  fs::path in = argv[2], out = argv[3];
  std::string bytes;
  if (!ReadAll(in, bytes)) {
    std::cerr << in.string() << ": cannot be read\n";
    return 1;
  }
  std::string result;
  if (mode == "compile") {
    std::vector<HelpTopic> topics;
    HelpSourceError error;
    if (!ParseHelpSource(bytes, topics, error)) {
      std::cerr << in.string() << ":" << error.Line << ": " << error.Text << "\n";
      return 1;
    }
    std::string why;
    if (!BuildHelpFile(topics, result, why)) {
      std::cerr << in.string() << ": " << why << "\n";
      return 1;
    }
  } else if (mode == "decompile") {
    if (bytes.size() < 4 * static_cast<size_t>(HelpRecordSize)) {
      std::cerr << in.string() << ": too short for a help file\n";
      return 1;
    }
    result = FormatHelpSource(ReadHelpFile(bytes));
  } else {
    return Usage();
  }
  if (!WriteAll(out, result)) {
    std::cerr << out.string() << ": cannot be written\n";
    return 1;
  }
  return 0;
}
