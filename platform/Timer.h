// Timers on the main queue, and a timer source whose fires happen on a
// background queue and are handed to the main queue.
//
// Timer: one-shot or repeating; fires on the main queue at the clock's times.
// A scheduled timer keeps itself alive until invalidated (or, when one-shot,
// fired); holders keep a shared_ptr only to invalidate it. Main-queue only.
//
// TimerSource: like a dispatch timer source. Under the system clock its timing
// runs on a thread of its own and each fire is posted to the main queue;
// under a manual clock the fires follow the clock as the queue advances.
// The handler always runs on the main queue. cancel() from the main queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/MainQueue.h"

namespace zentu {

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Block = std::function<void(Timer&)>;

  // Creates and schedules a timer on the current main queue.
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);

  // Runs the block now; a one-shot timer is then invalidated, a repeating one keeps its schedule.
  void fire();
  void invalidate();
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }

  Timer(double interval, bool repeats, Block block);
  ~Timer();

 private:
  void schedule(double delay);

  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  std::weak_ptr<MainQueue> queue_;
  MainQueue::TaskId pending_ = 0;
};

class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  // First fire after `start` seconds, then every `interval` seconds (interval <= 0: once).
  static std::shared_ptr<TimerSource> create(double start, double interval, std::function<void()> handler);
  void resume();
  void cancel();
  bool isCancelled() const { return cancelled_; }
  ~TimerSource();

  TimerSource(double start, double interval, std::function<void()> handler);

 private:
  void threadLoop();
  void scheduleManual(double delay);

  double start_;
  double interval_;
  std::function<void()> handler_;
  std::weak_ptr<MainQueue> queue_;
  std::shared_ptr<Clock> clock_;
  std::atomic<bool> cancelled_{false};
  bool resumed_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  MainQueue::TaskId pending_ = 0;
};

}  // namespace zentu
