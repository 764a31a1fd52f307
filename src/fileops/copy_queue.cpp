// Small copies made beside the walk that finds them.
#include "fileops/copy_queue.hpp"

#include <new>
#include <system_error>
#include <utility>

#include "platform/host.hpp"

namespace pellmar::fileops {

CopyQueue::CopyQueue(unsigned workers, size_t bufferSize) : bufferSize_(bufferSize) {
  // The workers take no signal: the program's handlers run on its own thread, as they
  // always have.
  platform::SignalsBlocked quiet;
  for (unsigned i = 0; i < workers; ++i) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
    if (!buffer) break;
    try {
      workers_.emplace_back(&CopyQueue::Work, this, buffer.get());
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are do the copies
    }
    buffers_.push_back(std::move(buffer));
  }
  // A few copies waiting per worker keep each busy while the walk prepares the next.
  limit_ = 4 * workers_.size();
}

CopyQueue::~CopyQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void CopyQueue::Work(uint8_t* buffer) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // closing, and every copy handed in is made
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    job.copy.Run(buffer, bufferSize_);
    lock.lock();
    --running_;
    done_.push_back(std::move(job));
    finished_.notify_all();
  }
}

void CopyQueue::Add(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return waiting_.size() + running_ < limit_; });
  waiting_.push_back(std::move(job));
  lock.unlock();
  work_.notify_one();
}

std::vector<CopyQueue::Job> CopyQueue::Take(bool all) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (all) finished_.wait(lock, [&] { return waiting_.empty() && running_ == 0; });
  std::vector<Job> out;
  out.swap(done_);
  return out;
}

}  // namespace pellmar::fileops
