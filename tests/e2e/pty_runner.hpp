// The end-to-end runner: starts a program in a pseudo-terminal of a given size, types
// real terminal key sequences, waits until the program is idle (no output for a while
// after the last byte, with an overall limit) and reads the screen back through a
// terminal emulator (libvterm): rows as UTF-8 text, cells as DOS attributes.
//
// Type takes a key script in the program's key names (platform/key_names.hpp: "<f5>",
// "<s-f1>", "<c-pgdn>", "<a-f7>", "<c-s-f2>", "<s-enter>", "<lt>" for a "<", and plain
// text, typed as it stands) and sends the bytes xterm sends for those keys.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_names.hpp"
#include "support/temp_drive.hpp"

struct VTerm;
struct VTermScreen;

namespace pellmar::e2e {

using platform::KeyBytes;

// A temporary drive for one run, with its root as a string for building arguments.
struct TempDir : testing::TempDrive {
  TempDir() : TempDrive("e2e"), Path(Root().string()) {}
  std::string Path;
};

class PtyRunner {
 public:
  struct Options {
    std::vector<std::string> Args{};  // after the program name
    // "NAME=value" entries over the base environment (PATH, HOME, LANG=C.UTF-8,
    // TERM=xterm-256color, PELLMAR_BELL=0); a bare "NAME" removes the variable.
    std::vector<std::string> Env{};
    int Rows = 25;
    int Columns = 80;
    std::string WorkDir{};  // empty: the test's own
    // Answer the kitty keyboard protocol query as a terminal that has the protocol.
    bool KittyKeyboard = false;
  };

  // Starts program (a path) with the options.
  PtyRunner(const std::string& program, const Options& options);
  // Runs body in a child process on the pseudo-terminal; its result is the exit code.
  PtyRunner(const std::function<int()>& body, const Options& options);
  ~PtyRunner();
  PtyRunner(const PtyRunner&) = delete;
  PtyRunner& operator=(const PtyRunner&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(std::string_view bytes);
  void Type(std::string_view script) { Send(KeyBytes(script)); }
  // Waits until no output has come for quietMs since the last byte sent or received.
  // False when timeoutMs passed first.
  bool WaitIdle(int quietMs = 150, int timeoutMs = 10000);
  // Waits until the screen shows text somewhere.
  bool WaitFor(std::string_view text, int timeoutMs = 10000);
  // Waits until done() holds (checked after every read of output).
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // Waits for the program to end; false when it still runs after timeoutMs.
  bool WaitExit(int timeoutMs = 10000);
  bool Exited() const { return reaped_; }
  // The exit code, or 128 + signal number when a signal ended the program.
  int ExitCode() const;
  void Resize(int rows, int columns);
  // Sends the program a signal (SIGTERM, SIGHUP, ...).
  void Signal(int signal);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Row (1-based) as UTF-8, Columns() characters wide.
  std::string Row(int row) const;
  // Every row, trailing blanks removed, joined by newlines.
  std::string ScreenText() const;
  bool ScreenContains(std::string_view text) const;
  // The DOS attribute shown by a cell: colours back from ANSI (bits 0 and 2 swapped),
  // bright foreground from colours 8-15 or bold, bit 7 from blink; terminal defaults
  // count as light grey on black.
  uint8_t Attr(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // libvterm's: 1 block, 2 underline, 3 bar
  int Bells() const { return bells_; }
  // Every byte the program wrote.
  const std::string& Output() const { return output_; }

 private:
  void Open(const Options& options);
  void Spawn(const std::function<void()>& child, const Options& options);
  bool Pump(int timeoutMs);
  void Reap(bool wait);
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);

  int master_ = -1;
  int pid_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  int status_ = 0;
  int rows_ = 25, columns_ = 80;
  long lastActivityMs_ = 0;
  std::string output_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  int bells_ = 0;
  bool kitty_ = false;
};

}  // namespace pellmar::e2e
