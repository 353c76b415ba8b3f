// The recent requests and replies, decoded and with secrets masked, for the
// console and the admin endpoint. A bounded ring; thread-safe.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu::sandbox {

struct RequestLogEntry {
  long long id = 0;
  double at = 0;         // sandbox time of arrival
  std::string method;
  std::string path;
  std::string coding;
  int status = 0;        // 0 when the connection was dropped
  double milliseconds = 0;  // real time spent answering
  Value request;         // decoded parameters (masked)
  Value reply;           // decoded reply (masked), or a note
  std::string note;      // switch applied, decoding error, ...

  Value toValue() const;
};

class RequestLog {
 public:
  explicit RequestLog(std::size_t capacity = 200) : capacity_(capacity) {}
  void add(RequestLogEntry entry);
  // Newest first.
  std::vector<RequestLogEntry> recent(std::size_t limit) const;
  // Drops the entries that arrived at or before `at` (sandbox time).
  void dropBefore(double at);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<RequestLogEntry> entries_;
  std::size_t capacity_;
  long long nextId_ = 1;
};

}  // namespace zentu::sandbox
