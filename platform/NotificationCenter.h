// The default notification centre: observers by name, each with a removal
// token; post delivers at once on the calling thread, postAsync on the main
// queue after the current work returns. User-info is a Value (an object).
// Main-queue only, except postAsync, which any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Value.h"

namespace zentu {

struct Notification {
  std::string name;
  Value userInfo = Value::object();
  // Identity of the sender, compared by address only; may be null.
  const void* object = nullptr;
};

class NotificationCenter {
 public:
  using Token = std::uint64_t;
  using Block = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // An empty name observes every notification. Returns the token for removeObserver.
  Token addObserver(const std::string& name, Block block);
  void removeObserver(Token token);
  void post(const std::string& name, Value userInfo = Value::object(), const void* object = nullptr);
  void postAsync(const std::string& name, Value userInfo = Value::object(), const void* object = nullptr);
  std::size_t observerCount() const { return observers_.size(); }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Block> block;
  };
  std::map<Token, Entry> observers_;
  Token next_ = 1;
};

// Removes its observer when destroyed.
class ScopedObserver {
 public:
  ScopedObserver() = default;
  ScopedObserver(const std::string& name, NotificationCenter::Block block);
  ~ScopedObserver();
  ScopedObserver(ScopedObserver&& other) noexcept;
  ScopedObserver& operator=(ScopedObserver&& other) noexcept;
  ScopedObserver(const ScopedObserver&) = delete;
  ScopedObserver& operator=(const ScopedObserver&) = delete;
  void reset();

 private:
  NotificationCenter::Token token_ = 0;
};

}  // namespace zentu
