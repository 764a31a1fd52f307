// What the copy engine and the tree walker report, and the interface through which they
// ask their questions and show their progress. The engines never open a dialog
// themselves: the panel commands hand them a DialogUi, which asks with the program's
// dialogs and draws the progress window and the key bar; tests hand them a script.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fileops/progress_window.hpp"
#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// How one engine call ended.
enum class Outcome {
  Done,      // what was asked is done
  Skipped,   // left alone on the user's word, or nothing there to do
  Declined,  // the user (or the non-expert rule) refused to touch a read-only file
  Stopped,   // the user stopped the operation
  Failed,    // the file system refused; nothing half-done is left behind
};

// Answers of "File exists!".
enum class OverwriteAnswer { Overwrite, Skip, All, Cancel };
// Answers of "Wipe entire substructure?".
enum class WipeAnswer { Yes, KeepDirectories, No };

class OperationUi {
 public:
  virtual ~OperationUi() = default;
  // "File exists!".
  virtual OverwriteAnswer AskOverwrite() = 0;
  // "Readonly! Continue?" about path, shown over panel: true to go on.
  virtual bool AskReadOnly(int panel, std::string_view path) = 0;
  // A read-only file can only be changed in expert mode: tells the user so.
  virtual void NotExpert() = 0;
  // There is no memory for the copy buffer: tells the user so.
  virtual void OutOfMemory() = 0;
  // A panel entry could not be copied (isCopy) or moved: tells the user so.
  virtual void CopyFailed(bool isCopy) = 0;
  // Polled between files and between the blocks of a long file: true to stop.
  virtual bool StopRequested() = 0;
  // "Wipe entire substructure?" about a directory that is not empty.
  virtual WipeAnswer AskWipe() = 0;
  // Keys typed ahead during a wipe are dropped: none of them may answer a question.
  virtual void DropTypedKeys() = 0;
  // The progress of one file copy: started, bytes done so far (done: complete), ended.
  virtual void CopyStarted(std::string_view source, std::string_view target, int64_t size,
                           bool isCopy) = 0;
  virtual void CopyProgress(int64_t total, bool done) = 0;
  virtual void CopyEnded() = 0;
  // A structure walk has entered dir.
  virtual void WalkEntered(std::string_view dir) = 0;
};

// The program's own: the dialogs, the progress window and the key bar.
class DialogUi : public OperationUi {
 public:
  explicit DialogUi(Session& s) : s_(s) {}
  OverwriteAnswer AskOverwrite() override;
  bool AskReadOnly(int panel, std::string_view path) override;
  void NotExpert() override;
  void OutOfMemory() override;
  void CopyFailed(bool isCopy) override;
  bool StopRequested() override;
  WipeAnswer AskWipe() override;
  void DropTypedKeys() override;
  void CopyStarted(std::string_view source, std::string_view target, int64_t size,
                   bool isCopy) override;
  void CopyProgress(int64_t total, bool done) override;
  void CopyEnded() override;
  void WalkEntered(std::string_view dir) override;

 private:
  Session& s_;
  ProgressWindow w_;
};

// Between files of a long operation: true when the user pressed Esc and then chose
// "Yes" in "Stop process?". Any other key waiting is thrown away with a click.
bool AskStopProcess(Session& s);

// A choice menu over the given items (their first letters are the hot letters) over the
// given panel; returns the chosen letter, or 0 with Cancelled set after Esc.
uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  uint8_t defaultKey, int placement, ui::Help helpTopic);

// "File exists!": returns 'O', 'S' or 'A', or 0 with Cancelled set after Esc.
uint8_t AskOverwrite(Session& s);

}  // namespace pellmar::fileops
