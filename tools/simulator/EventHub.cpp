/*
 * Holds the simulator's latest frame, log and panel behind one mutex. Each change bumps that
 * kind's counter in Versions and, after the lock is released, wakes every waiter on one condition
 * variable. Streams block in waitForChange with the Versions they last saw, then fetch only what
 * moved. A log entry's id is the log counter, so logAfter(lastId) yields just the newer entries.
 */
#include "tools/simulator/EventHub.h"

#include <chrono>

namespace zentu::simulator {

void EventHub::publishFrame(std::string png, double width, double height) {
  // The bytes go into an immutable shared string, so frame() hands out a pointer rather than a
  // copy, and a reader's frame stays alive after a newer one replaces it.
  auto shared = std::make_shared<const std::string>(std::move(png));
  {
    std::lock_guard lock(mutex_);
    frame_ = std::move(shared);
    frameWidth_ = width;
    frameHeight_ = height;
    ++versions_.frame;
  }
  changed_.notify_all();
}

std::shared_ptr<const std::string> EventHub::frame(std::uint64_t* version) const {
  std::lock_guard lock(mutex_);
  if (version) *version = versions_.frame;
  return frame_;
}

Value EventHub::frameInfo() const {
  std::lock_guard lock(mutex_);
  return {{"version", versions_.frame}, {"width", frameWidth_}, {"height", frameHeight_}};
}

std::uint64_t EventHub::appendLog(Value entry) {
  std::uint64_t id;
  {
    std::lock_guard lock(mutex_);
    // The id is the new log version, so ids start at 1 and logAfter(0) returns every kept entry.
    id = ++versions_.log;
    Value stored = {{"id", id}};
    // A non-object entry is kept as just its id; an object's keys are copied over the stored one,
    // "id" included.
    if (entry.is_object()) {
      for (auto& [key, value] : entry.items()) stored[key] = value;
    }
    log_.push_back(std::move(stored));
    while (log_.size() > kMaxLogEntries) log_.pop_front();
  }
  changed_.notify_all();
  return id;
}

std::vector<Value> EventHub::logAfter(std::uint64_t afterId) const {
  std::lock_guard lock(mutex_);
  std::vector<Value> out;
  for (const auto& entry : log_) {
    if (entry["id"].get<std::uint64_t>() > afterId) out.push_back(entry);
  }
  return out;
}

void EventHub::setPanel(Value panel) {
  {
    std::lock_guard lock(mutex_);
    panel_ = std::move(panel);
    ++versions_.panel;
  }
  changed_.notify_all();
}

Value EventHub::panel() const {
  std::lock_guard lock(mutex_);
  return panel_;
}

EventHub::Versions EventHub::versions() const {
  std::lock_guard lock(mutex_);
  return versions_;
}

bool EventHub::waitForChange(const Versions& seen, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                    [&] { return closed_ || !(versions_ == seen); });
  // A timeout also returns true; only a closed hub gives false.
  return !closed_;
}

void EventHub::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool EventHub::isClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool EventHub::openStream() {
  std::lock_guard lock(mutex_);
  // A closed hub refuses new streams as well.
  if (closed_ || streams_ >= kMaxStreams) return false;
  ++streams_;
  return true;
}

void EventHub::closeStream() {
  std::lock_guard lock(mutex_);
  if (streams_ > 0) --streams_;
}

int EventHub::streams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

}  // namespace zentu::simulator
