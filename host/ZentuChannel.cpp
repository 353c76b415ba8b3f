/*
 * Holds one process-wide channel factory behind a mutex and builds channels from it.
 */
#include "host/ZentuChannel.h"

#include <mutex>

#include "host/ZentuQuenorChannel.h"

namespace zentu {
namespace {

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}

ZentuChannel::Factory& factorySlot() {
  static ZentuChannel::Factory factory;
  return factory;
}

}  // namespace

void ZentuChannel::registerFactory(Factory factory) {
  std::lock_guard<std::mutex> lock(factoryMutex());
  factorySlot() = std::move(factory);
}

std::shared_ptr<ZentuChannel> ZentuChannel::makeDefault() {
  Factory factory;
  {
    std::lock_guard<std::mutex> lock(factoryMutex());
    // The factory is copied under the lock and called outside it, so a factory that calls
    // registerFactory cannot deadlock.
    factory = factorySlot();
  }
  if (!factory) return std::make_shared<ZentuQuenorChannel>();
  try {
    return factory();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace zentu
