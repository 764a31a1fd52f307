// Fixture of the tagging, sorting, filter and file command tests: a session over a
// scripted console with temporary directories mapped as drives C: and D:, helpers that
// make real files and read them back, and a loader that fills a panel's list from a
// real directory the way the scan does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "panels/filters.hpp"
#include "panels/scan.hpp"
#include "panels/sort.hpp"
#include "platform/dos.hpp"
#include "platform/key_names.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"
#include "ui/format.hpp"

namespace pellmar::testing {

namespace fs = std::filesystem;

class PanelFilesTest : public ::testing::Test {
 protected:
  PanelFilesTest() {
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
    s = std::make_unique<Session>(console,
                                  "C:" + (root_ / "c").string() + ";D:" + (root_ / "d").string());
    for (int i = 0; i < 21; ++i)
      s->screen.Colors[static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + i);
    s->screen.Video.ScreenRows = s->video.Rows;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    s->prog.PanelBottomRow = 23;
    console.video = &s->video;
    // Progress windows ask nothing, so every presented screen is kept too; the scripted
    // user answers only what is asked.
    console.recordPresents = true;
    console.typeAhead = false;
  }
  ~PanelFilesTest() override { s.reset(); }

  // The host path of a DOS-style relative name under drive C: or D: ("C:\A\B.TXT").
  fs::path Host(const std::string& dosPath) const {
    fs::path p = root_ / (dosPath[0] == 'D' || dosPath[0] == 'd' ? "d" : "c");
    std::string rest = dosPath.substr(3);
    size_t start = 0;
    while (start < rest.size()) {
      size_t k = rest.find('\\', start);
      std::string part = rest.substr(start, k == std::string::npos ? std::string::npos : k - start);
      if (!part.empty()) p /= Resolve(p, part);
      if (k == std::string::npos) break;
      start = k + 1;
    }
    return p;
  }

  // The host name in dir that DOS name part stands for: the names the program creates
  // are lower case on the host, so the match is case-blind.
  static std::string Resolve(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    if (fs::exists(dir / part, ec)) return part;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (ui::UpperText(name) == ui::UpperText(part)) return name;
    }
    return part;
  }

  void MakeDir(const std::string& dosPath) { fs::create_directories(Host(dosPath)); }
  void MakeFile(const std::string& dosPath, const std::string& bytes) {
    fs::create_directories(Host(dosPath).parent_path());
    std::ofstream(Host(dosPath), std::ios::binary) << bytes;
  }
  // Sets the host modification time, given as a DOS date and time.
  void SetTime(const std::string& dosPath, const platform::DosDateTime& t) {
    ASSERT_EQ(s->dos.SetPathTime(dosPath, platform::PackTime(t)), platform::DosOk) << dosPath;
  }
  uint32_t TimeOf(const std::string& dosPath) {
    platform::SearchRec rec;
    if (s->dos.FindFirst(dosPath, 0x27, rec) != platform::DosOk) return 0;
    return rec.Time;
  }
  uint8_t AttrOf(const std::string& dosPath) {
    uint8_t a = 0xFF;
    EXPECT_EQ(s->dos.GetAttr(dosPath, a), platform::DosOk);
    return a;
  }
  bool Exists(const std::string& dosPath) const { return fs::exists(Host(dosPath)); }
  std::string Bytes(const std::string& dosPath) const {
    std::ifstream in(Host(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Fills panel n with the entries of a DOS directory ("C:\SUB\"), as the scan does:
  // "." skipped, ".." added below a root when the search gives none, keys built from
  // the names, sorted by the panel's sort key.
  void Load(int n, const std::string& dosDir, uint8_t attrs = 0x37) {
    panels::PanelState& p = s->panel[static_cast<size_t>(n)];
    p.Path = ui::AddBackslash(dosDir);
    p.ScanMask = p.Path + "*.*";
    p.Entries.clear();
    p.Visible = true;
    bool parentSeen = false;
    platform::SearchRec rec;
    for (int rc = s->dos.FindFirst(p.ScanMask, attrs, rec); rc == platform::DosOk;
         rc = s->dos.FindNext(rec)) {
      if (rec.Name == ".") continue;
      panels::FileEntry e;
      e.Attr = rec.Attr;
      e.Size = rec.Size;
      e.Time = rec.Time;
      e.Id = rec.Id;
      if (rec.Attr & platform::AttrDirectory) {
        if (rec.Name == "..") parentSeen = true;
        e.Key = panels::MakeKey(
            std::string(1, static_cast<unsigned char>(rec.Name[0]) > '-' ? ' ' : '/') + rec.Name);
      } else {
        if (!p.FilterKind.empty()) {
          size_t dot = rec.Name.find('.');
          if (dot == std::string::npos) continue;
          if (!panels::PassesFilter(*s, p, rec.Name.substr(dot + 1))) continue;
        }
        e.Key = panels::MakeKey(std::string(1, panels::FileClass) + rec.Name);
      }
      p.Entries.push_back(e);
    }
    if (!parentSeen && p.Path.size() > 3) {
      panels::FileEntry e;
      e.Key = ui::PadRight(" ..", 13);
      e.Attr = 0x10;
      e.Time = panels::ParentTime;
      p.Entries.push_back(e);
    }
    p.Count = static_cast<int>(p.Entries.size());
    panels::SortEntries(*s, p);
    p.Current = 1;
    p.Top = 1;
    p.Row = 1;
    p.Column = 1;
    p.RowsPerColumn = std::max(1, std::min(p.Count, s->prog.PanelBottomRow - 4));
  }

  // The plain names of panel n's list in order.
  std::vector<std::string> Names(int n) {
    std::vector<std::string> r;
    for (const auto& e : s->panel[static_cast<size_t>(n)].Entries)
      r.push_back(panels::PlainName(e));
    return r;
  }
  // The plain names of the tagged entries of panel n.
  std::vector<std::string> Tagged(int n) {
    std::vector<std::string> r;
    for (const auto& e : s->panel[static_cast<size_t>(n)].Entries)
      if (e.Tagged) r.push_back(panels::PlainName(e));
    return r;
  }
  // Index (1-based) of the entry with the plain name, 0 when absent.
  int IndexOf(int n, const std::string& name) {
    const auto& v = s->panel[static_cast<size_t>(n)].Entries;
    for (size_t i = 0; i < v.size(); ++i)
      if (panels::PlainName(v[i]) == name) return static_cast<int>(i + 1);
    return 0;
  }
  void Tag(int n, const std::string& name) {
    int i = IndexOf(n, name);
    ASSERT_GT(i, 0) << name;
    s->panel[static_cast<size_t>(n)].Entries[static_cast<size_t>(i - 1)].Tagged = true;
  }
  void CursorOn(int n, const std::string& name) {
    int i = IndexOf(n, name);
    ASSERT_GT(i, 0) << name;
    auto& p = s->panel[static_cast<size_t>(n)];
    p.Current = i;
    p.Top = 1;
    p.Row = i;
    p.Column = 1;
    p.RowsPerColumn = std::max(p.RowsPerColumn, i);
  }
  void Keys(std::initializer_list<int> codes) {
    for (int c : codes) console.Push(static_cast<uint8_t>(c));
  }
  void Type(const std::string& text) { console.PushText(text); }
  // The keys stuffed for later, by name.
  std::string StuffedKeys() const {
    std::string codes;
    for (const auto& k : s->input.Stuffed) codes += static_cast<char>(k.Code);
    return platform::KeyNames(codes);
  }
  // Every screen seen while a key was read, as text (for failure messages).
  std::string ShotsText() const {
    std::string out;
    for (size_t i = 0; i < console.shots.size(); ++i) {
      out += "--- key " + std::to_string(i) + "\n";
      const auto& shot = console.shots[i];
      for (int r = 1; r <= shot.Rows; ++r) {
        std::string row;
        for (int c = 1; c <= shot.Columns; ++c)
          row += static_cast<char>(shot.At(r, c).Ch ? shot.At(r, c).Ch : ' ');
        if (row.find_first_not_of(' ') != std::string::npos) out += row + "\n";
      }
    }
    return out;
  }
  // True when some screen seen while a key was read held the text.
  bool Saw(const std::string& text) const {
    for (const auto& shot : console.shots) {
      for (int r = 1; r <= shot.Rows; ++r) {
        std::string row;
        for (int c = 1; c <= shot.Columns; ++c) row += static_cast<char>(shot.At(r, c).Ch);
        if (row.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  bool Beeped(platform::Sound what) const {
    for (auto snd : console.Sounds())
      if (snd == what) return true;
    return false;
  }

  TempDrive drive_{"tags"};
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console;
  std::unique_ptr<Session> s;
};

}  // namespace pellmar::testing
