/*
 * Keeps a mutex-guarded deque of request entries with the oldest at the front. add gives each
 * entry the next id and evicts from the front past capacity, recent reads from the back, and
 * dropBefore trims by arrival time.
 */
#include "server/RequestLog.h"

namespace zentu::sandbox {

Value RequestLogEntry::toValue() const {
  Value v = Value::object();
  v["id"] = id;
  v["at"] = at;
  v["method"] = method;
  v["path"] = path;
  v["coding"] = coding;
  v["status"] = status;
  v["ms"] = milliseconds;
  v["request"] = request;
  v["reply"] = reply;
  if (!note.empty()) v["note"] = note;
  return v;
}

void RequestLog::add(RequestLogEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids come from a counter that clear never resets, so they stay unique for the life of the log.
  entry.id = nextId_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > capacity_) entries_.pop_front();
}

std::vector<RequestLogEntry> RequestLog::recent(std::size_t limit) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RequestLogEntry> out;
  for (auto it = entries_.rbegin(); it != entries_.rend() && out.size() < limit; ++it) out.push_back(*it);
  return out;
}

void RequestLog::dropBefore(double at) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!entries_.empty() && entries_.front().at <= at) entries_.pop_front();
}

void RequestLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace zentu::sandbox
