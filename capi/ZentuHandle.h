// The C interface's handle (zentu_sdk in include/zentu/zentu.h): what the game
// holds between calls. It remembers the thread the world was set up on, the
// game's notification callback and log sink, the message of the last refused
// call, and add-ons that live as long as it (the demo player).
//
// Every C entry point goes through ZentuHandle::call, which refuses a null
// handle or a foreign thread and turns any exception into ZENTU_E_INTERNAL, so
// no C++ exception reaches C. At most one handle is alive per process.
// Main-queue only (the handle's thread), except the log sink's adapter.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/NotificationCenter.h"
#include "zentu/zentu.h"

namespace zentu::capi {

class ZentuHandle {
 public:
  ZentuHandle();
  ~ZentuHandle();
  ZentuHandle(const ZentuHandle&) = delete;
  ZentuHandle& operator=(const ZentuHandle&) = delete;

  // Runs one C entry point's body for the handle: ZENTU_E_INVALID_ARGUMENT for
  // a null handle, ZENTU_E_WRONG_THREAD off its thread, ZENTU_E_INTERNAL for an
  // exception; otherwise what the body returns. The last error is cleared first.
  static int call(zentu_sdk* sdk, const std::function<int(ZentuHandle&)>& body);
  // Records why a call is refused; returns the code.
  int fail(int code, std::string message);
  const std::string& lastError() const { return lastError_; }

  // True while a game callback (notification, or log sink on this thread) runs.
  bool inCallback() const { return callbackDepth_ > 0; }

  void setNotificationCallback(zentu_notification_fn fn, void* userData);
  void setLogSink(zentu_log_fn fn, void* userData);
  // Keeps an add-on alive until the handle ends; one per key, a new one replaces the old.
  void setAddOn(const std::string& key, std::shared_ptr<void> addOn);

 private:
  struct LogState;
  void deliver(const Notification& notification);

  std::thread::id thread_;
  std::string lastError_;
  int callbackDepth_ = 0;
  zentu_notification_fn notify_ = nullptr;
  void* notifyData_ = nullptr;
  std::vector<ScopedObserver> observers_;
  std::shared_ptr<LogState> log_;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> addOns_;
};

}  // namespace zentu::capi

// The C type is the handle itself.
struct zentu_sdk final : zentu::capi::ZentuHandle {};
