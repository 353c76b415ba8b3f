/*
 * Keeps pending work in tasks_, ordered by (due time, id), with dueOf_ mapping each id back to its
 * due time so cancel can rebuild the key. Each post bumps nextId_ under the mutex, and the waits
 * in run() and runUntil() wake when it changes. Driving methods call bindThread, then pop one due
 * task at a time through popDue and run it outside the lock, so a task may post or cancel.
 */
#include "platform/MainQueue.h"

#include <chrono>
#include <limits>

#include "platform/Runtime.h"

namespace zentu {

MainQueue::MainQueue(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), thread_(std::this_thread::get_id()) {}

MainQueue::~MainQueue() = default;

MainQueue& MainQueue::main() { return *Runtime::mainQueue(); }
std::shared_ptr<MainQueue> MainQueue::mainPtr() { return Runtime::mainQueue(); }

MainQueue::TaskId MainQueue::post(Task task) { return postAfter(0, std::move(task)); }

MainQueue::TaskId MainQueue::postAfter(double delaySeconds, Task task) {
  if (!(delaySeconds > 0)) delaySeconds = 0;  // NaN and negatives count as now
  const double due = clock_->now() + delaySeconds;
  TaskId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    tasks_.emplace(Key{due, id}, std::move(task));
    dueOf_.emplace(id, due);
  }
  wake_.notify_all();
  return id;
}

bool MainQueue::cancel(TaskId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = dueOf_.find(id);
  if (it == dueOf_.end()) return false;
  // The id is removed from both maps; a task already popped by popDue is in neither, so cancel
  // returns false for it.
  tasks_.erase(Key{it->second, id});
  dueOf_.erase(it);
  return true;
}

bool MainQueue::popDue(Task& out, TaskId maxId) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tasks_.empty()) return false;
  const double now = clock_->now();
  // Walks in due order and stops at the first task not yet due; ids above maxId are skipped rather
  // than stopped at, so older tasks behind them still run.
  for (auto it = tasks_.begin(); it != tasks_.end() && it->first.first <= now; ++it) {
    if (it->first.second > maxId) continue;
    out = std::move(it->second);
    dueOf_.erase(it->first.second);
    tasks_.erase(it);
    return true;
  }
  return false;
}

void MainQueue::bindThread() { thread_ = std::this_thread::get_id(); }

std::size_t MainQueue::drain() { return drain(std::numeric_limits<double>::infinity()); }

std::size_t MainQueue::drain(double budgetSeconds) {
  bindThread();
  // A budget of zero or less puts the deadline at now, so at most one due task runs.
  const double deadline = clock_->now() + (budgetSeconds > 0 ? budgetSeconds : 0);
  TaskId limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks posted by the tasks this call runs get ids above the limit and wait for the next
    // drain: with ids 1 to 3 queued, if task 2 posts task 4, only 1, 2 and 3 run.
    limit = nextId_ - 1;
  }
  std::size_t ran = 0;
  Task task;
  while (popDue(task, limit)) {
    task();
    task = nullptr;
    ++ran;
    if (clock_->now() >= deadline) break;
  }
  return ran;
}

std::size_t MainQueue::runUntilIdle() {
  bindThread();
  std::size_t ran = 0;
  Task task;
  while (popDue(task, std::numeric_limits<TaskId>::max())) {
    task();
    task = nullptr;
    ++ran;
  }
  return ran;
}

void MainQueue::advance(double seconds) {
  auto* manual = dynamic_cast<ManualClock*>(clock_.get());
  if (!manual) {
    runUntilIdle();
    return;
  }
  bindThread();
  const double target = manual->now() + (seconds > 0 ? seconds : 0);
  for (;;) {
    runUntilIdle();
    double due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stops once nothing is due by the target; otherwise the clock jumps to the earliest due
      // time and the loop runs that task. From 0 with tasks due at 1 and 3, advance(2) sets 1,
      // runs the first, stops at 3, then sets 2.
      if (tasks_.empty() || tasks_.begin()->first.first > target) break;
      due = tasks_.begin()->first.first;
    }
    if (due > manual->now()) manual->set(due);
  }
  if (target > manual->now()) manual->set(target);
  runUntilIdle();
}

bool MainQueue::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  bindThread();
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    // Work posted since runUntilIdle() returned is already due: run it, do not sleep on it.
    if (!tasks_.empty() && tasks_.begin()->first.first <= clock_->now()) continue;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Wake for new posts; under a real clock also when the next task falls due.
    auto until = deadline;
    // Under a manual clock time moves only through set(), so only a new post or stop() can make
    // work due, and the wait lasts until the deadline.
    if (!tasks_.empty() && !clock_->isManual()) {
      const double wait = tasks_.begin()->first.first - clock_->now();
      auto next = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(wait > 0 ? wait : 0));
      if (next < until) until = next;
    }
    const std::size_t before = nextId_;
    wake_.wait_until(lock, until, [&] { return nextId_ != before || stopRequested_; });
  }
}

void MainQueue::run() {
  bindThread();
  for (;;) {
    runUntilIdle();
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopRequested_) {
      // The flag is cleared so run() can be called again after a stop.
      stopRequested_ = false;
      return;
    }
    if (!tasks_.empty() && tasks_.begin()->first.first <= clock_->now()) continue;
    const TaskId before = nextId_;
    // With nothing queued, or a manual clock, only a post or stop() can wake the loop; otherwise
    // it also wakes when the earliest task falls due.
    if (tasks_.empty() || clock_->isManual()) {
      wake_.wait(lock, [&] { return nextId_ != before || stopRequested_; });
    } else {
      const double wait = tasks_.begin()->first.first - clock_->now();
      if (wait > 0) {
        wake_.wait_for(lock, std::chrono::duration<double>(wait),
                       [&] { return nextId_ != before || stopRequested_; });
      }
    }
  }
}

void MainQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

std::size_t MainQueue::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

// True on the thread that built the queue or last drove it through bindThread.
bool MainQueue::isMainThread() const { return std::this_thread::get_id() == thread_; }

}  // namespace zentu
