// ZentuSDKGameConfig: what the host-facing layer reads but does not decide.
// The game's "Zentu.plist" (read afresh on every call), the channel name and
// game id with their fallbacks, the device identifier, a few user-defaults
// values, device facts offered to the game, the toast used for server
// messages, and the two address settings (publisher base URL, probe host).
//
// Main-queue only. The singleton (defaultInstance) caches the orientation and
// holds the address overrides; it is created on first use.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class UserDefaults;
struct ZentuSDKInitConfig;
namespace ui {
class Window;
}

class ZentuSDKGameConfig {
 public:
  // Where the publisher server and the network probe point unless the game says otherwise.
  static constexpr const char* kDefaultPublisherBaseURL = "http://127.0.0.1:8600";
  // "Zentu.plist" keys of the two address settings.
  static constexpr const char* kPublisherURLKey = "publisherurl";
  static constexpr const char* kProbeHostKey = "probehost";

  static ZentuSDKGameConfig& defaultInstance();

  // Contents of "Zentu.plist", or an empty dictionary when it is missing or not a dictionary.
  static Value getConfigFile();
  // "gameid" of the file when present, else the gameid of the game's start-up
  // configuration (handed over with setInitConfig by the facade).
  static std::optional<std::string> getGameId();
  // The configuration the game started the SDK with (nullptr before start-up).
  static void setInitConfig(std::shared_ptr<const ZentuSDKInitConfig> config);
  static std::shared_ptr<const ZentuSDKInitConfig> initConfig();
  // "channel" of the file when present (even empty), else "cps001".
  static std::string getChannel();
  // The device identifier: the stored advertising identifier, or one obtained now.
  // When tracking authorization is not yet answered, asks for it and returns the
  // vendor identifier meanwhile; an authorized answer stores the advertising one.
  static std::string getUUID();
  // The same, called back (on the main queue) once the authorization answer is known.
  static void getUUID(std::function<void(const std::string& uuid)> completion);
  // Stores the built-in account's user id ("" for an absent or null value).
  static void setSdkUid(const Value& uid);
  // The stored user id; "" when nothing or "(null)" is stored.
  static std::string getSdkUid();
  static std::optional<Value> readStringValueByKey(const std::string& key);
  static void saveStringInfo(const Value& value, const std::string& key);
  static UserDefaults& getUserDefaults();
  // Shows the text as a toast on topWindow(); nothing for an absent text.
  static void showWarningMsg(const std::optional<std::string>& msg);
  // The full-screen visible window toasts go on: the toolkit's ui::App::topWindow().
  static std::shared_ptr<ui::Window> topWindow();
  // Marketing name of the device model; unknown identifiers come back unchanged.
  static std::string getPhoneName();
  // The phone-name table lookup alone.
  static std::string phoneNameForMachine(const std::string& machine);
  static std::string getSysVersion();
  // Lower-case hex MD5 of the UTF-8 bytes; "" for an absent or empty string.
  static std::string stringMD5(const std::optional<std::string>& text);

  // "1" landscape, "0" portrait, "" unknown; cached once known.
  std::string getIsLandscape();
  const std::string& islandscape() const { return islandscape_; }
  void setIslandscape(const std::string& value) { islandscape_ = value; }

  // Publisher base URL (no trailing slash): the API override, else "publisherurl"
  // of "Zentu.plist", else the local sandbox. Bad values are logged and skipped.
  static std::string publisherBaseURL();
  static void setPublisherBaseURL(const std::string& url);
  // Host the start-up probe tests: the API override, else "probehost" of the
  // file, else the host of the publisher base URL.
  static std::string probeHostName();
  static void setProbeHostName(const std::string& host);

 private:
  std::string islandscape_;
  std::shared_ptr<const ZentuSDKInitConfig> initConfig_;
  std::string publisherOverride_;
  std::string probeOverride_;
};

}  // namespace zentu
