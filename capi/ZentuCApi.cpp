// The C entry points of include/zentu/zentu.h: each checks its handle and
// thread through ZentuHandle::call, reads its JSON into the SDK's records, and
// calls the C++ facade.
#include <atomic>
#include <memory>

#include "capi/RecordReader.h"
#include "capi/ZentuHandle.h"
#include "host/ZentuSDK.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/Image.h"
#include "zentu/zentu.h"

#ifndef ZENTU_VERSION
// Used when the build defines no ZENTU_VERSION; zentu_version then reports "0".
#define ZENTU_VERSION "0"
#endif

using zentu::capi::ZentuHandle;

namespace {

// Whether a handle is alive (a second zentu_create is refused while one lives).
std::atomic<bool> handleAlive{false};

struct CodeName {
  int code;
  const char* name;
};
// zentu_code_name searches this table front to back, so if two rows shared a code the earlier name
// would win. A code not listed here reads as "unknown code".
constexpr CodeName kCodeNames[] = {
    {ZENTU_OK, "ZENTU_OK"},
    {ZENTU_PAYING, "ZENTU_PAYING"},
    {ZENTU_LOGIN_FAILED, "ZENTU_LOGIN_FAILED"},
    {ZENTU_LOGIN_REFUSED, "ZENTU_LOGIN_REFUSED"},
    {ZENTU_BAD_CONFIG, "ZENTU_BAD_CONFIG"},
    {ZENTU_NOT_INIT, "ZENTU_NOT_INIT"},
    {-100, "unsupported"},
    {ZENTU_NOT_LOGGED_IN, "ZENTU_NOT_LOGGED_IN"},
    {ZENTU_PAY_FAILED, "ZENTU_PAY_FAILED"},
    {ZENTU_PAY_CANCELLED, "ZENTU_PAY_CANCELLED"},
    {ZENTU_E_INVALID_ARGUMENT, "ZENTU_E_INVALID_ARGUMENT"},
    {ZENTU_E_BAD_JSON, "ZENTU_E_BAD_JSON"},
    {ZENTU_E_BAD_VALUE, "ZENTU_E_BAD_VALUE"},
    {ZENTU_E_STATE, "ZENTU_E_STATE"},
    {ZENTU_E_BUSY, "ZENTU_E_BUSY"},
    {ZENTU_E_WRONG_THREAD, "ZENTU_E_WRONG_THREAD"},
    {ZENTU_E_INTERNAL, "ZENTU_E_INTERNAL"},
};

zentu::ZentuSDK& facade() { return zentu::ZentuSDK::defaultInstance(); }

}  // namespace

extern "C" {

const char* zentu_version(void) { return ZENTU_VERSION; }

const char* zentu_code_name(int code) {
  for (const auto& c : kCodeNames)
    if (c.code == code) return c.name;
  return "unknown code";
}

int zentu_create(const char* settings_json, zentu_sdk** out) {
  if (!out) return ZENTU_E_INVALID_ARGUMENT;
  try {
    zentu::capi::CreateSettings settings;
    std::string why;
    // The settings are read before the one-handle flag below is claimed. Malformed settings
    // therefore return their read code without blocking a later create.
    if (int rc = zentu::capi::readSettings(settings_json, settings, &why)) {
      zentu::logLine("zentu_create: " + why);  // no handle yet to hold the reason
      return rc;
    }
    // exchange returns the earlier value. If it is true, a handle already lives, so this call
    // returns ZENTU_E_BUSY and leaves *out untouched.
    if (handleAlive.exchange(true)) return ZENTU_E_BUSY;
    try {
      // A fresh world on this thread; then the settings, which live in that world's singletons.
      zentu::RuntimeOptions runtime;
      runtime.dataFolder = settings.dataFolder.value_or("ZentuData");
      runtime.bundlePath = settings.bundlePath.value_or(".");
      // The handle is made only after the world starts. Its constructor records this thread, the
      // only one later calls are accepted on, and registers its notification observers.
      zentu::Runtime::start(runtime);
      auto handle = std::make_unique<zentu_sdk>();
      if (settings.resourceBundle) zentu::ui::Image::setFallbackBundlePath(*settings.resourceBundle);
      if (settings.publisherURL) zentu::ZentuSDK::setPublisherBaseURL(*settings.publisherURL);
      if (settings.channelURL) zentu::ZentuSDK::setChannelServerURL(*settings.channelURL);
      if (settings.probeHost) zentu::ZentuSDK::setProbeHostName(*settings.probeHost);
      *out = handle.release();
      return ZENTU_OK;
    } catch (...) {
      // Any failure after the flag was claimed gives the flag back before rethrowing. Without
      // this, the outer ZENTU_E_INTERNAL would leave every later create refused as busy.
      handleAlive = false;
      throw;
    }
  } catch (...) {
    return ZENTU_E_INTERNAL;
  }
}

int zentu_destroy(zentu_sdk* sdk) {
  int rc = ZentuHandle::call(sdk, [](ZentuHandle& h) {
    if (h.inCallback()) return h.fail(ZENTU_E_STATE, "zentu_destroy inside a callback");
    return ZENTU_OK;
  });
  if (rc != ZENTU_OK) return rc;
  // The refusal checks run through call, but the delete happens only after call has returned, so
  // call never touches a freed handle. Clearing the flag afterwards lets a new zentu_create
  // succeed.
  delete sdk;
  handleAlive = false;
  return ZENTU_OK;
}

// The returned text belongs to the handle. The next call on the same handle clears it, and
// zentu_destroy frees it. A null handle gets an empty literal instead.
const char* zentu_last_error(const zentu_sdk* sdk) { return sdk ? sdk->lastError().c_str() : ""; }

int zentu_set_notification_callback(zentu_sdk* sdk, zentu_notification_fn fn, void* user_data) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    h.setNotificationCallback(fn, user_data);
    return ZENTU_OK;
  });
}

int zentu_set_log_sink(zentu_sdk* sdk, zentu_log_fn fn, void* user_data) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    h.setLogSink(fn, user_data);
    return ZENTU_OK;
  });
}

int zentu_pump(zentu_sdk* sdk, int budget_ms) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    if (budget_ms < 0) return h.fail(ZENTU_E_INVALID_ARGUMENT, "zentu_pump: negative budget");
    if (h.inCallback()) return h.fail(ZENTU_E_STATE, "zentu_pump inside a callback");
    // The budget is converted to seconds for drain: 250 ms becomes 0.25, and 0 becomes 0.0. The
    // number of tasks run is capped at 1000000 so it fits the int result; for example, 1500000
    // tasks are reported as 1000000.
    const std::size_t ran = zentu::MainQueue::main().drain(budget_ms / 1000.0);
    return ran > 1000000 ? 1000000 : static_cast<int>(ran);
  });
}

int zentu_init(zentu_sdk* sdk, const char* config_json) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    auto config = std::make_shared<zentu::ZentuSDKInitConfig>();
    std::string why;
    // A config that does not read returns its read code, with the reason stored. Otherwise the
    // facade's own return code goes straight back to the caller.
    if (int rc = zentu::capi::readConfig(config_json, *config, &why)) return h.fail(rc, why);
    return facade().initWithConfig(config, &zentu::Application::shared(), zentu::Value::object());
  });
}

int zentu_login(zentu_sdk* sdk) {
  return ZentuHandle::call(sdk, [](ZentuHandle&) { return facade().login(); });
}

int zentu_logout(zentu_sdk* sdk) {
  return ZentuHandle::call(sdk, [](ZentuHandle&) { return facade().logout(); });
}

int zentu_report_role(zentu_sdk* sdk, const char* role_json, int is_create) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    auto role = std::make_shared<zentu::ZentuSDKGameRoleInfo>();
    std::string why;
    if (int rc = zentu::capi::readRole(role_json, *role, &why)) return h.fail(rc, why);
    // Any nonzero is_create counts as a new role. After a good read this call always reports
    // ZENTU_OK.
    facade().updateRoleInfoWith(role, is_create != 0);
    return ZENTU_OK;
  });
}

int zentu_pay(zentu_sdk* sdk, const char* order_json, const char* role_json) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    auto order = std::make_shared<zentu::ZentuSDKPayOrderInfo>();
    auto role = std::make_shared<zentu::ZentuSDKGameRoleInfo>();
    std::string why;
    // The order is read before the role, so when both are bad, the order's code and reason are the
    // ones reported.
    if (int rc = zentu::capi::readOrder(order_json, *order, &why)) return h.fail(rc, why);
    if (int rc = zentu::capi::readRole(role_json, *role, &why)) return h.fail(rc, why);
    return facade().payOrderInfo(order, role);
  });
}

int zentu_open_url(zentu_sdk* sdk, const char* url) {
  return ZentuHandle::call(sdk, [&](ZentuHandle& h) {
    if (!url || !*url) return h.fail(ZENTU_E_INVALID_ARGUMENT, "zentu_open_url: NULL or empty address");
    // strnlen stops after kMaxJsonBytes + 1 bytes (1048577), so the scan never goes further. A
    // length above 1048576 therefore means the text is over the limit.
    const std::size_t length = strnlen(url, zentu::capi::kMaxJsonBytes + 1);
    if (length > zentu::capi::kMaxJsonBytes) return h.fail(ZENTU_E_INVALID_ARGUMENT, "zentu_open_url: longer than 1 MiB");
    return facade().openURL(std::string(url, length), &zentu::Application::shared());
  });
}

}  // extern "C"
