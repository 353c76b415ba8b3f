/*
 * Timer posts itself to the main queue with postAfter, the posted task holding a shared_ptr so the
 * queue keeps the timer alive. A repeating timer posts its next run before running its block.
 * invalidate cancels the pending task and drops the block. TimerSource under a manual clock uses
 * the same chain of posts, holding itself only weakly. Under the system clock a thread sleeps on a
 * condition variable until each due time and posts the handler to the main queue; cancel wakes and
 * joins that thread.
 */
#include "platform/Timer.h"

#include <chrono>

#include "platform/Runtime.h"

namespace zentu {

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : 0), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
  auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
  // Held weakly: once a reset replaces the queue, schedule finds no queue and stops.
  timer->queue_ = MainQueue::mainPtr();
  timer->schedule(timer->interval_);
  return timer;
}

void Timer::schedule(double delay) {
  auto queue = queue_.lock();
  if (!queue || !valid_) return;
  auto self = shared_from_this();  // the queue keeps a scheduled timer alive
  pending_ = queue->postAfter(delay, [self] {
    self->pending_ = 0;
    if (!self->valid_) return;
    // A repeating timer with a zero interval would spin; treat it as 0.1 ms.
    if (self->repeats_) self->schedule(self->interval_ > 0 ? self->interval_ : 0.0001);
    self->fire();
  });
}

void Timer::fire() {
  if (!valid_) return;
  auto keep = shared_from_this();
  if (block_) {
    // The copy keeps the callable alive while it runs.
    auto block = block_;  // the block may invalidate the timer and drop block_
    block(*this);
  }
  // A repeating timer fired by hand keeps its already-posted next run.
  if (!repeats_) invalidate();
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (pending_) {
    if (auto queue = queue_.lock()) queue->cancel(pending_);
    pending_ = 0;
  }
  block_ = nullptr;
}

TimerSource::TimerSource(double start, double interval, std::function<void()> handler)
    : start_(start > 0 ? start : 0), interval_(interval), handler_(std::move(handler)) {}

std::shared_ptr<TimerSource> TimerSource::create(double start, double interval,
                                                 std::function<void()> handler) {
  auto source = std::make_shared<TimerSource>(start, interval, std::move(handler));
  source->queue_ = MainQueue::mainPtr();
  source->clock_ = Runtime::clockPtr();
  return source;
}

void TimerSource::resume() {
  if (resumed_ || cancelled_) return;
  resumed_ = true;
  // A manual clock needs no thread: fires come when the queue reaches each due time.
  if (clock_->isManual()) {
    scheduleManual(start_);
  } else {
    thread_ = std::thread([this] { threadLoop(); });
  }
}

void TimerSource::scheduleManual(double delay) {
  auto queue = queue_.lock();
  if (!queue || cancelled_) return;
  // Weak, unlike Timer: the owner must keep the source alive, and a destroyed source's posted task
  // does nothing.
  std::weak_ptr<TimerSource> weak = shared_from_this();
  pending_ = queue->postAfter(delay, [weak] {
    auto self = weak.lock();
    if (!self || self->cancelled_) return;
    self->pending_ = 0;
    if (self->interval_ > 0) self->scheduleManual(self->interval_);
    if (self->handler_) self->handler_();
  });
}

void TimerSource::threadLoop() {
  // next is an absolute time advanced by interval_, so the handler's delay does not shift the
  // schedule: start 0.5, interval 1 gives due times t0+0.5, t0+1.5, t0+2.5.
  double next = clock_->now() + start_;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const double wait = next - clock_->now();
    if (wait > 0) {
      wake_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return cancelled_.load(); });
    }
    if (cancelled_) return;
    // A wake before the due time, early or spurious, goes back to waiting.
    if (clock_->now() < next) continue;
    if (auto queue = queue_.lock()) {
      std::weak_ptr<TimerSource> weak = weak_from_this();
      queue->post([weak] {
        auto self = weak.lock();
        if (self && !self->cancelled_ && self->handler_) self->handler_();
      });
    }
    if (interval_ <= 0) return;
    next += interval_;
  }
}

void TimerSource::cancel() {
  if (cancelled_.exchange(true)) return;
  {
    // Taking and releasing mutex_ means the thread is either already waiting, and gets the notify,
    // or has not yet tested cancelled_, and will see it set.
    std::lock_guard<std::mutex> lock(mutex_);
  }
  wake_.notify_all();
  if (pending_) {
    if (auto queue = queue_.lock()) queue->cancel(pending_);
    pending_ = 0;
  }
  // A thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

TimerSource::~TimerSource() {
  cancelled_ = true;
  wake_.notify_all();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

}  // namespace zentu
