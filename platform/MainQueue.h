// The main queue: the one serial queue on which everything the SDK does runs.
//
// Work is posted from any thread (post, postAfter); it runs on the thread that
// drives the queue: run() for hosts without a loop of their own, drain() once
// per frame for game engines, runUntilIdle()/advance()/runUntil() in tests.
// Due work runs in order of (due time, posting order). Under a manual clock,
// advance() moves time forward and runs due work in order without waiting.
//
// Owned by the Runtime; reached through MainQueue::main(). Worker threads that
// hand results back should capture MainQueue::mainPtr() when they start, so a
// reply that arrives after a test reset lands in the old, dead world.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/Clock.h"

namespace zentu {

class MainQueue {
 public:
  using Task = std::function<void()>;
  using TaskId = std::uint64_t;

  explicit MainQueue(std::shared_ptr<Clock> clock);
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // The current world's queue (see Runtime).
  static MainQueue& main();
  static std::shared_ptr<MainQueue> mainPtr();

  // Thread-safe. Returns an id that cancel() accepts.
  TaskId post(Task task);
  TaskId postAfter(double delaySeconds, Task task);
  // Thread-safe; a task already running is not affected. Returns whether it was pending.
  bool cancel(TaskId id);

  // Blocks, running work as it becomes due, until stop() (from any thread).
  void run();
  void stop();
  // Runs the work that is due now and was queued before the call; returns how many ran.
  std::size_t drain();
  // The same, stopping early once budgetSeconds of the queue's clock have passed
  // (checked after each task, so one task runs even on a spent budget): a frame's
  // share for engines that pump the queue once per frame.
  std::size_t drain(double budgetSeconds);
  // Runs due work, including work posted meanwhile, until none is due; returns how many ran.
  std::size_t runUntilIdle();
  // Manual clock only: moves time forward by `seconds`, running due work in
  // order with the clock set to each task's due time. Ends idle at the target.
  void advance(double seconds);
  // Runs due work and waits (in real time, at most `timeoutSeconds`) for work
  // posted from other threads until `done()` holds. Returns done().
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);

  std::size_t pendingCount() const;
  bool isMainThread() const;
  Clock& clock() const { return *clock_; }

 private:
  using Key = std::pair<double, TaskId>;
  bool popDue(Task& out, TaskId maxId);
  void bindThread();

  std::shared_ptr<Clock> clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Task> tasks_;
  std::unordered_map<TaskId, double> dueOf_;
  TaskId nextId_ = 1;
  bool stopRequested_ = false;
  std::thread::id thread_;
};

}  // namespace zentu
