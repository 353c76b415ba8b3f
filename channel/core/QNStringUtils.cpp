/*
 * Keeps a persistent device id in the keychain, and finds the optional QNSDK resource bundle,
 * falling back to the main bundle when it is missing.
 */
#include "channel/core/QNStringUtils.h"

#include <optional>

#include "channel/core/QNKeyChain.h"
#include "common/Crypto.h"

namespace zentu {

std::string createUUID() {
  std::optional<Value> stored = QNKeyChain::load(kQNDeviceIdKey);
  // A stored value is reused only when it is a non-empty string. Otherwise a fresh UUID is made
  // and saved over the unusable item.
  if (stored && stored->is_string() && !stored->get<std::string>().empty()) return stored->get<std::string>();
  std::string uuid = randomUUID();
  QNKeyChain::save(kQNDeviceIdKey, uuid);
  return uuid;
}

namespace {
std::optional<std::string> sdkBundlePath() { return Bundle::mainBundle().pathForResource("QNSDK", "bundle"); }
}  // namespace

std::string getBundlePath() {
  if (auto path = sdkBundlePath()) return *path;
  return Bundle::mainBundle().bundlePath();
}

Bundle getSdkBundle() { return Bundle(getBundlePath()); }

std::string getImagePath(const std::string& imageName) {
  // The bundle is looked up afresh on every call; nothing is cached.
  if (sdkBundlePath()) return "QNSDK.bundle/" + imageName;
  return imageName;
}

}  // namespace zentu
