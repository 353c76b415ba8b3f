// A small pool of worker threads for blocking work (HTTP I/O, reply decoding,
// file clean-up). Process-wide and never reset: tasks that report back must
// capture MainQueue::mainPtr() when submitted and post their result there.
// Thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentu {

class WorkerPool {
 public:
  static WorkerPool& shared();
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  void submit(std::function<void()> task);
  // Blocks until every submitted task has finished (tests and shutdown).
  void waitIdle();

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  unsigned busy_ = 0;
  bool stopping_ = false;
};

// A serial queue on a thread of its own: tasks run one at a time, in order.
class SerialQueue {
 public:
  explicit SerialQueue(std::string name);
  ~SerialQueue();  // runs what is queued, then joins
  void async(std::function<void()> task);
  void sync(const std::function<void()>& task);
  void waitIdle();
  const std::string& name() const { return name_; }

 private:
  void loop();
  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zentu
