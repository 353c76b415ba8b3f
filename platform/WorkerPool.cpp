/*
 * Runs queued closures on background threads. WorkerPool spreads one shared FIFO deque over
 * several threads; SerialQueue drains its own deque on a single thread, so its tasks run strictly
 * in order. Both work the same way: producers append under the mutex and signal wake_, and a
 * worker pops one task and runs it unlocked. When the deque is empty and nothing is running, the
 * worker signals idle_, which is what waitIdle waits for. Destruction sets stopping_, but workers
 * keep draining the deque until it is empty before they exit.
 */
#include "platform/WorkerPool.h"

#include <string>

namespace zentu {

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool = new WorkerPool(4);  // process-wide, never destroyed
  return *pool;
}

WorkerPool::WorkerPool(unsigned threads) {
  // A zero count is raised to one, so submitted tasks always have a thread to run them.
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
}

void WorkerPool::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    // Only reached with stopping_ set, and only after every queued task has run.
    if (tasks_.empty()) return;  // stopping with nothing left
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    ++busy_;
    lock.unlock();
    task();
    // Destroys the closure's captures before the lock is retaken, so a capture whose destructor
    // submits work does not block on the mutex held here.
    task = nullptr;
    lock.lock();
    --busy_;
    if (tasks_.empty() && busy_ == 0) idle_.notify_all();
  }
}

// thread_ is declared last, so the mutex, condition variables and deque exist before loop starts
// using them.
SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), thread_([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
  // On the queue's own thread the task runs inline, because queueing it and waiting would block
  // the only thread that could run it.
  if (std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;
  async([&] {
    task();
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
    doneCv.notify_all();
  });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneCv.wait(lock, [&] { return done; });
}

void SerialQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return tasks_.empty() && !busy_; });
}

void SerialQueue::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace zentu
