// Reading the JSON texts the C interface is given (settings, game
// configuration, role, order) into the SDK's records. Strict: text that is not
// a JSON object, longer than kMaxJsonBytes or nested deeper than the reply
// limit is ZENTU_E_BAD_JSON; an unknown key or a value of the wrong type is
// ZENTU_E_BAD_VALUE. Each reader returns ZENTU_OK or that code, with the
// reason in *why. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/ZentuSDKRecords.h"
#include "platform/Value.h"

namespace zentu::capi {

inline constexpr std::size_t kMaxJsonBytes = 1 << 20;

// What zentu_create is given; every field optional.
struct CreateSettings {
  std::optional<std::string> dataFolder;
  std::optional<std::string> bundlePath;
  std::optional<std::string> resourceBundle;
  std::optional<std::string> publisherURL;
  std::optional<std::string> channelURL;
  std::optional<std::string> probeHost;
};

// The object in the text (named `what` in messages).
int readObject(const char* text, const char* what, Value& out, std::string* why);

int readSettings(const char* text, CreateSettings& out, std::string* why);
int readConfig(const char* text, ZentuSDKInitConfig& out, std::string* why);
int readRole(const char* text, ZentuSDKGameRoleInfo& out, std::string* why);
int readOrder(const char* text, ZentuSDKPayOrderInfo& out, std::string* why);

}  // namespace zentu::capi
