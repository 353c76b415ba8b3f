#include "capi/ZentuHandle.h"

#include <exception>

#include "common/BoundedJson.h"
#include "host/ZentuSDK.h"
#include "platform/Log.h"

namespace zentu::capi {

// The game's log sink as the SDK's sink sees it: any thread may log, so the
// function and its data are read under a lock, and one line is delivered at a
// time. Cleared (under the lock) before the handle goes, so a line logged
// late on a worker reaches nobody.
struct ZentuHandle::LogState {
  std::recursive_mutex mutex;
  zentu_log_fn fn = nullptr;
  void* userData = nullptr;
  ZentuHandle* owner = nullptr;
};

ZentuHandle::ZentuHandle() : thread_(std::this_thread::get_id()) {
  for (const char* name : {kZentuSDKNotiInitDidFinished, kZentuSDKNotiLogin, kZentuSDKNotiLogout,
                           kZentuSDKNotiRecharge, kZentuSDKNotiRealAuth}) {
    observers_.emplace_back(name, [this](const Notification& n) { deliver(n); });
  }
}

ZentuHandle::~ZentuHandle() {
  observers_.clear();
  setLogSink(nullptr, nullptr);
  addOns_.clear();
}

int ZentuHandle::call(zentu_sdk* sdk, const std::function<int(ZentuHandle&)>& body) {
  if (!sdk) return ZENTU_E_INVALID_ARGUMENT;
  ZentuHandle& self = *sdk;
  if (std::this_thread::get_id() != self.thread_) return ZENTU_E_WRONG_THREAD;
  self.lastError_.clear();
  try {
    return body(self);
  } catch (const std::exception& e) {
    return self.fail(ZENTU_E_INTERNAL, e.what());
  } catch (...) {
    return self.fail(ZENTU_E_INTERNAL, "internal failure");
  }
}

int ZentuHandle::fail(int code, std::string message) {
  lastError_ = std::move(message);
  return code;
}

void ZentuHandle::setNotificationCallback(zentu_notification_fn fn, void* userData) {
  notify_ = fn;
  notifyData_ = fn ? userData : nullptr;
}

void ZentuHandle::deliver(const Notification& notification) {
  if (!notify_) return;
  const std::string json = jsonText(notification.userInfo);
  ++callbackDepth_;
  try {
    notify_(notification.name.c_str(), json.c_str(), notifyData_);
  } catch (...) {
    // A C++ caller's callback threw: it stops here rather than unwinding through the SDK.
  }
  --callbackDepth_;
}

void ZentuHandle::setLogSink(zentu_log_fn fn, void* userData) {
  if (log_) {
    std::lock_guard<std::recursive_mutex> lock(log_->mutex);
    log_->fn = nullptr;
    log_->userData = nullptr;
    log_->owner = nullptr;
  }
  log_.reset();
  if (!fn) {
    zentu::setLogSink({});
    return;
  }
  auto state = std::make_shared<LogState>();
  state->fn = fn;
  state->userData = userData;
  state->owner = this;
  log_ = state;
  const std::thread::id thread = thread_;
  zentu::setLogSink([state, thread](std::string_view line) {
    std::lock_guard<std::recursive_mutex> lock(state->mutex);
    if (!state->fn) return;
    const std::string text(line);
    // On the handle's thread the sink counts as a callback (no pump or destroy from inside it).
    ZentuHandle* owner = std::this_thread::get_id() == thread ? state->owner : nullptr;
    if (owner) ++owner->callbackDepth_;
    try {
      state->fn(text.c_str(), state->userData);
    } catch (...) {
      // As for notifications: a throwing sink loses its line, nothing more.
    }
    if (owner) --owner->callbackDepth_;
  });
}

void ZentuHandle::setAddOn(const std::string& key, std::shared_ptr<void> addOn) {
  for (auto& [k, v] : addOns_) {
    if (k == key) {
      v = std::move(addOn);
      return;
    }
  }
  addOns_.emplace_back(key, std::move(addOn));
}

}  // namespace zentu::capi
