/*
 * Keeps observers in observers_ by token, each with a name (empty meaning every notification) and
 * a shared block. post calls matching blocks at once on the caller's thread; postAsync defers the
 * same post to the main queue, on the default center. ScopedObserver removes its registration when
 * destroyed or reset.
 */
#include "platform/NotificationCenter.h"

#include <vector>

#include "platform/MainQueue.h"
#include "platform/Singleton.h"

namespace zentu {

NotificationCenter& NotificationCenter::defaultCenter() { return Singleton<NotificationCenter>::instance(); }

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Block block) {
  const Token token = next_++;
  // The block is shared so the snapshot in post keeps it alive even if the observer is removed
  // while handling.
  observers_.emplace(token, Entry{name, std::make_shared<Block>(std::move(block))});
  return token;
}

void NotificationCenter::removeObserver(Token token) { observers_.erase(token); }

void NotificationCenter::post(const std::string& name, Value userInfo, const void* object) {
  Notification note{name, std::move(userInfo), object};
  // Snapshot first: observers may add or remove observers while handling.
  std::vector<std::pair<Token, std::shared_ptr<Block>>> targets;
  for (auto& [token, entry] : observers_) {
    if (entry.name.empty() || entry.name == name) targets.emplace_back(token, entry.block);
  }
  for (auto& [token, block] : targets) {
    // An observer removed by an earlier handler in this post is skipped; one added during it waits
    // for the next post.
    if (observers_.count(token) && *block) (*block)(note);
  }
}

void NotificationCenter::postAsync(const std::string& name, Value userInfo, const void* object) {
  MainQueue::main().post([name, userInfo = std::move(userInfo), object]() mutable {
    NotificationCenter::defaultCenter().post(name, std::move(userInfo), object);
  });
}

ScopedObserver::ScopedObserver(const std::string& name, NotificationCenter::Block block)
    : token_(NotificationCenter::defaultCenter().addObserver(name, std::move(block))) {}

ScopedObserver::~ScopedObserver() { reset(); }

// A moved-from observer holds token 0, which reset() treats as nothing to remove, so only one of
// the pair unregisters.
ScopedObserver::ScopedObserver(ScopedObserver&& other) noexcept : token_(other.token_) { other.token_ = 0; }

ScopedObserver& ScopedObserver::operator=(ScopedObserver&& other) noexcept {
  if (this != &other) {
    reset();
    token_ = other.token_;
    other.token_ = 0;
  }
  return *this;
}

void ScopedObserver::reset() {
  if (token_ && Singleton<NotificationCenter>::exists()) {
    NotificationCenter::defaultCenter().removeObserver(token_);
  }
  token_ = 0;
}

}  // namespace zentu
