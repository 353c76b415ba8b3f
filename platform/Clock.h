// The injectable clock. Everything that reads time (the main queue, timers,
// delays, animations, timestamps in order numbers and signs) reads it through
// Runtime::clock(). No SDK code reads the system clock directly.
// Thread-safe: now() may be called from any thread.
#pragma once

#include <atomic>

namespace zentu {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch.
  virtual double now() const = 0;
  // True for a clock that only moves when told to (tests, replays).
  virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when MainQueue::advance() (or set()) moves it.
class ManualClock final : public Clock {
 public:
  // 2023-11-14T22:13:20Z: a fixed, recognisable start for tests.
  static constexpr double kDefaultStart = 1700000000.0;
  explicit ManualClock(double start = kDefaultStart) : now_(start) {}
  double now() const override { return now_.load(); }
  bool isManual() const override { return true; }
  // Moves the clock without running anything; MainQueue::advance runs due work.
  void set(double t) { now_.store(t); }

 private:
  std::atomic<double> now_;
};

}  // namespace zentu
