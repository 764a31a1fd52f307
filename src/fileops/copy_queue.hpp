// Small copies made beside the walk that finds them.
//
// A structure copy of many small files spends its time in the kernel, a few system calls
// per file, one file after the other. A file of one copy block shows no progress of its
// own, so its copy can go to a worker thread while the walk goes on to the next file, and
// the kernel's work on several files overlaps. The walk still decides everything (which
// files, under which names, what to ask); the workers only run the copies it prepared
// (platform::HeldCopy) and hand them back, and the walk finishes them on its own thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos.hpp"

namespace pellmar::fileops {

class CopyQueue {
 public:
  // One copy, and what its walk needs to finish it.
  struct Job {
    platform::HeldCopy copy;
    platform::WalkDir to;                    // its target directory
    std::optional<platform::WalkEntry> old;  // the file it replaces
  };

  // Starts up to workers threads, each with a buffer of bufferSize bytes.
  CopyQueue(unsigned workers, size_t bufferSize);
  // Waits for the copies handed in; what they report is dropped.
  ~CopyQueue();
  CopyQueue(const CopyQueue&) = delete;
  CopyQueue& operator=(const CopyQueue&) = delete;

  // False when no worker could be started (no threads or no memory): the queue takes no
  // copies then.
  bool Working() const { return !workers_.empty(); }
  // Hands a copy to the workers, first waiting while a full queue of them is waiting or
  // running. Only while Working().
  void Add(Job job);
  // The copies finished since the last call, in the order they finished; with all, once
  // every copy handed in has finished.
  std::vector<Job> Take(bool all);

 private:
  void Work(uint8_t* buffer);

  size_t bufferSize_;
  size_t limit_;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_, finished_;
  std::deque<Job> waiting_;
  std::vector<Job> done_;
  size_t running_ = 0;
  bool closing_ = false;
};

}  // namespace pellmar::fileops
