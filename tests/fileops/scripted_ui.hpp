// A scripted OperationUi for the engine tests: answers come from queues set up by the
// test, and every question, message and stop poll is recorded by name.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fileops/operation_ui.hpp"

namespace pellmar::fileops_test {

class ScriptedUi : public fileops::OperationUi {
 public:
  std::deque<fileops::OverwriteAnswer> overwrite;  // an empty queue answers Cancel
  std::deque<bool> readOnly;                       // an empty queue answers No
  std::deque<fileops::WipeAnswer> wipe;            // an empty queue answers No
  int stopAfterPolls = -1;          // the poll that answers "stop" (0: the first); -1 never
  std::vector<std::string> asked;   // "overwrite", "readonly", "wipe", "notexpert", "memory",
                                    // "copyfailed"
  std::vector<std::string> walked;  // the directories a walk entered
  int polls = 0, copies = 0;
  std::function<void()> onProgress;  // run at every block of a copy

  fileops::OverwriteAnswer AskOverwrite() override {
    asked.push_back("overwrite");
    return Take(overwrite, fileops::OverwriteAnswer::Cancel);
  }
  bool AskReadOnly(int, std::string_view) override {
    asked.push_back("readonly");
    return Take(readOnly, false);
  }
  void NotExpert() override { asked.push_back("notexpert"); }
  void OutOfMemory() override { asked.push_back("memory"); }
  void CopyFailed(bool) override { asked.push_back("copyfailed"); }
  bool StopRequested() override { return polls++ == stopAfterPolls; }
  fileops::WipeAnswer AskWipe() override {
    asked.push_back("wipe");
    return Take(wipe, fileops::WipeAnswer::No);
  }
  void DropTypedKeys() override {}
  void CopyStarted(std::string_view, std::string_view, int64_t, bool) override { ++copies; }
  void CopyProgress(int64_t, bool) override {
    if (onProgress) onProgress();
  }
  void CopyEnded() override {}
  void WalkEntered(std::string_view dir) override { walked.emplace_back(dir); }

 private:
  template <class T>
  static T Take(std::deque<T>& q, T otherwise) {
    if (q.empty()) return otherwise;
    T v = q.front();
    q.pop_front();
    return v;
  }
};

}  // namespace pellmar::fileops_test
