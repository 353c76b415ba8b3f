// Channel-side string utilities that need the channel's own state: the
// persistent device id and the "QNSDK" resource bundle. The pure string
// helpers (md5String, getNowTimeTimestamp, getOrderNumber, isURL, isNumber,
// trims) are in common/StringUtils.h. Main-queue only.
#pragma once

#include <string>

#include "platform/Bundle.h"

namespace zentu {

// The device id kept in the keychain under "zir.azevorudu.zud.avoz"; a new
// upper-case UUID is generated and saved when the item is absent, empty or unreadable.
std::string createUUID();
inline constexpr const char* kQNDeviceIdKey = "zir.azevorudu.zud.avoz";

// Path of "QNSDK.bundle" in the main bundle, or the main bundle's path when it is missing.
std::string getBundlePath();
Bundle getSdkBundle();
// "QNSDK.bundle/<name>" when the resource bundle exists, else the bare name.
std::string getImagePath(const std::string& imageName);

}  // namespace zentu
