/*
 * Gathers the settings the host layer reads: values from the bundled Zentu.plist (read again on
 * each call), user-defaults entries, device facts, and the publisher and probe addresses. The
 * static getters look up the file through configValue or find, then fall back to the start-up
 * configuration or fixed defaults. The singleton instance holds the start-up configuration, the
 * cached orientation and the two address overrides. The setters check an address before storing
 * it, so the getters can return an override without checking it again. Once getUUID obtains the
 * advertising identifier it writes it to user defaults, and every later call returns that stored
 * value.
 */
#include "host/ZentuSDKGameConfig.h"

#include <cstdlib>
#include <unordered_map>

#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "host/HostLog.h"
#include "host/ZentuMsg.h"
#include "host/ZentuSDKRecords.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Plist.h"
#include "platform/Reachability.h"
#include "platform/Singleton.h"
#include "platform/UserDefaults.h"
#include "platform/ui/App.h"
#include "platform/ui/Window.h"

namespace zentu {
namespace {

constexpr const char* kIdfaKey = "ZentuPlatformSysIDFA";
constexpr const char* kSdkAccountKey = "PTChannelSdkAccount";
constexpr int kTrackingAuthorized = 3;

// The file's value for a key, when the file is non-empty and holds the key.
const Value* configValue(const Value& file, const char* key) {
  // A missing, non-dictionary or empty file yields nullptr, so callers fall through to their
  // defaults as though the key were absent.
  if (!file.is_object() || file.empty()) return nullptr;
  return find(file, key);
}

// strtol reads only the leading digits: "14.2" gives 14, and text without leading digits gives 0,
// which counts as below 14.
int majorVersion(const std::string& version) { return static_cast<int>(std::strtol(version.c_str(), nullptr, 10)); }

// Saves the advertising identifier under kIdfaKey and flushes it at once, so storedIdentifier and
// later getUUID calls return it without asking the device again.
std::string storeAdvertisingIdentifier() {
  std::string idfa = Device::current().advertisingIdentifier();
  auto& defaults = UserDefaults::standard();
  defaults.setString(kIdfaKey, idfa);
  defaults.synchronize();
  return idfa;
}

std::optional<std::string> storedIdentifier() {
  auto stored = UserDefaults::standard().objectForKey(kIdfaKey);
  // An empty stored string counts as nothing stored, so getUUID works the identifier out again.
  if (stored && stored->is_string() && !stored->get<std::string>().empty()) return stored->get<std::string>();
  return std::nullopt;
}

// The identifier for a known authorization status (system 14 and later).
std::string identifierForStatus(int status) {
  // Only the authorized status stores an identifier; any other status returns the vendor
  // identifier, which is never stored and is read again on each call.
  if (status == kTrackingAuthorized) return storeAdvertisingIdentifier();
  return Device::current().identifierForVendor();
}

// "http://host[:port][/path]" with no trailing slash, or nothing when it is not a usable address.
std::optional<std::string> cleanBaseURL(std::string url) {
  for (char c : url) {
    // A space, control character or DEL anywhere in the text rejects the whole address.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  std::string_view rest;
  if (url.rfind("http://", 0) == 0) {
    rest = std::string_view(url).substr(7);
  } else if (url.rfind("https://", 0) == 0) {
    rest = std::string_view(url).substr(8);
  } else {
    return std::nullopt;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return std::nullopt;
  // An address holding a query or fragment marker anywhere is rejected outright.
  if (url.find_first_of("?#") != std::string::npos) return std::nullopt;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string hostOfURL(const std::string& url) {
  auto start = url.find("://");
  std::string rest = start == std::string::npos ? url : url.substr(start + 3);
  rest = rest.substr(0, rest.find('/'));
  auto at = rest.rfind('@');
  if (at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    return close == std::string::npos ? rest.substr(1) : rest.substr(1, close - 1);
  }
  return rest.substr(0, rest.find(':'));
}

bool isHostName(const std::string& host) { return Reachability::isValidHostName(host); }

}  // namespace

// Singleton<...>::instance creates the shared object on first use; the static setters and getters
// reach the shared state through it.
ZentuSDKGameConfig& ZentuSDKGameConfig::defaultInstance() { return Singleton<ZentuSDKGameConfig>::instance(); }

void ZentuSDKGameConfig::setInitConfig(std::shared_ptr<const ZentuSDKInitConfig> config) {
  defaultInstance().initConfig_ = std::move(config);
}

std::shared_ptr<const ZentuSDKInitConfig> ZentuSDKGameConfig::initConfig() { return defaultInstance().initConfig_; }

Value ZentuSDKGameConfig::getConfigFile() {
  auto path = Bundle::mainBundle().pathForResource("Zentu", "plist");
  // A bundle without Zentu.plist logs nothing; only an unreadable or non-dictionary file is
  // logged.
  if (!path) return Value::object();
  auto contents = plist::readFile(*path);
  if (!contents || !contents->is_object()) {
    hostlog::line("Zentu.plist 不是有效的配置字典，已忽略");
    return Value::object();
  }
  return *contents;
}

std::optional<std::string> ZentuSDKGameConfig::getGameId() {
  Value file = getConfigFile();
  // The file's gameid takes precedence over the start-up configuration. A non-string value, such
  // as a number, is turned into text with valueText.
  if (const Value* v = configValue(file, "gameid")) return v->is_string() ? v->get<std::string>() : valueText(*v);
  // Without the key in the file, the start-up configuration's gameid is returned as it is, and it
  // may itself be nullopt.
  if (auto config = initConfig()) return config->gameid;
  return std::nullopt;
}

std::string ZentuSDKGameConfig::getChannel() {
  Value file = getConfigFile();
  // A present key is used even when its value is an empty string; "cps001" is returned only when
  // the key is absent or the file is empty.
  if (const Value* v = configValue(file, "channel")) return v->is_string() ? v->get<std::string>() : valueText(*v);
  return "cps001";
}

std::string ZentuSDKGameConfig::getUUID() {
  // A stored advertising identifier is returned before any version or authorization check.
  if (auto stored = storedIdentifier()) return *stored;
  Device& device = Device::current();
  // From system 14 the authorization status decides; earlier systems fall through to the
  // tracking-enabled check below.
  if (majorVersion(device.systemVersion()) >= 14) {
    int status = device.trackingAuthorizationStatus();
    if (status == 0) {
      // Not answered yet: ask now; an authorized answer stores the advertising identifier
      // for every later call, and the vendor identifier stands in meanwhile.
      device.requestTrackingAuthorization([](int answer) {
        // Checking storage again keeps an identifier stored in the meantime from being written
        // over.
        if (answer == kTrackingAuthorized && !storedIdentifier()) storeAdvertisingIdentifier();
      });
      return device.identifierForVendor();
    }
    return identifierForStatus(status);
  }
  if (device.isAdvertisingTrackingEnabled()) return storeAdvertisingIdentifier();
  return device.identifierForVendor();
}

void ZentuSDKGameConfig::getUUID(std::function<void(const std::string& uuid)> completion) {
  // With no completion there is nobody to answer, so no authorization request is made either.
  if (!completion) return;
  Device& device = Device::current();
  // When the answer is available without asking (a stored identifier, a system below 14, or a
  // status already known), the synchronous getUUID is used and its result is posted, so the
  // completion never runs inside this call.
  if (storedIdentifier() || majorVersion(device.systemVersion()) < 14 || device.trackingAuthorizationStatus() != 0) {
    std::string uuid = getUUID();
    MainQueue::main().post([completion = std::move(completion), uuid] { completion(uuid); });
    return;
  }
  // Only the unanswered case on system 14 or later reaches this point; the completion waits for
  // the user's answer.
  device.requestTrackingAuthorization([completion = std::move(completion)](int answer) {
    // An identifier stored meanwhile takes precedence over this answer.
    if (auto stored = storedIdentifier()) {
      completion(*stored);
      return;
    }
    // An authorized answer stores and returns the advertising identifier; any other answer gives
    // the vendor identifier.
    completion(identifierForStatus(answer));
  });
}

void ZentuSDKGameConfig::setSdkUid(const Value& uid) {
  auto& defaults = UserDefaults::standard();
  defaults.setString(kSdkAccountKey, normalized(uid));
  defaults.synchronize();
}

std::string ZentuSDKGameConfig::getSdkUid() {
  auto stored = UserDefaults::standard().objectForKey(kSdkAccountKey);
  // An explicit null counts as nothing stored; any other value comes back as its valueText form.
  if (!stored || stored->is_null()) return "";
  std::string text = valueText(*stored);
  return text == "(null)" ? "" : text;
}

std::optional<Value> ZentuSDKGameConfig::readStringValueByKey(const std::string& key) {
  // Returns the stored value whatever its type, not only strings.
  return UserDefaults::standard().objectForKey(key);
}

void ZentuSDKGameConfig::saveStringInfo(const Value& value, const std::string& key) {
  auto& defaults = UserDefaults::standard();
  defaults.setObject(key, value);
  defaults.synchronize();
}

UserDefaults& ZentuSDKGameConfig::getUserDefaults() { return UserDefaults::standard(); }

std::shared_ptr<ui::Window> ZentuSDKGameConfig::topWindow() { return ui::App::shared().topWindow(); }

void ZentuSDKGameConfig::showWarningMsg(const std::optional<std::string>& msg) {
  if (!msg) return;
  auto window = topWindow();
  // Without a window, the message is logged instead of shown.
  if (!window) {
    hostlog::line("没有可显示提示的窗口: " + *msg);
    return;
  }
  ZentuMsg::showMessage(*msg, window);
}

std::string ZentuSDKGameConfig::phoneNameForMachine(const std::string& machine) {
  // The immediately invoked lambda builds the table once, on the first call; C++ runs this static
  // initialization only once, even when several threads call at the same time.
  static const std::unordered_map<std::string, std::string> table = [] {
    std::unordered_map<std::string, std::string> t;
    auto add = [&t](const char* name, std::initializer_list<const char*> ids) {
      // emplace keeps the first name when an identifier is added twice.
      for (const char* id : ids) t.emplace(id, name);
    };
    add("Simulator", {"i386", "x86_64"});
    add("iPhone1G", {"iPhone1,1"});
    add("iPhone3G", {"iPhone1,2"});
    add("iPhone3GS", {"iPhone2,1"});
    add("iPhone4", {"iPhone3,1"});
    add("VerizoniPhone4", {"iPhone3,2"});
    add("iPhone4S", {"iPhone4,1"});
    add("iPhone5", {"iPhone5,1", "iPhone5,2"});
    add("iPhone5C", {"iPhone5,3", "iPhone5,4"});
    add("iPhone5S", {"iPhone6,1", "iPhone6,2"});
    add("iPhone6Plus", {"iPhone7,1"});
    add("iPhone6", {"iPhone7,2"});
    add("iPhone6s", {"iPhone8,1"});
    add("iPhone6sPlus", {"iPhone8,2"});
    add("iPhone7", {"iPhone9,1"});
    add("iPhone7Plus", {"iPhone9,2", "iPhone9,3", "iPhone9,4"});
    add("iPhoneSE", {"iPhone8,3", "iPhone8,4"});
    add("iPhone8", {"iPhone10,1", "iPhone10,4"});
    add("iPhone8Plus", {"iPhone10,2", "iPhone10,5"});
    add("iPhoneX", {"iPhone10,3", "iPhone10,6"});
    add("iPhoneXR", {"iPhone11,8"});
    add("iPhoneXS", {"iPhone11,2"});
    add("iPhoneXSMax", {"iPhone11,4", "iPhone11,6"});
    add("iPodTouch", {"iPod1,1"});
    add("iPodTouch2", {"iPod2,1"});
    add("iPodTouch3", {"iPod3,1"});
    add("iPodTouch4", {"iPod4,1"});
    add("iPodTouch5", {"iPod5,1"});
    add("iPodTouch6", {"iPod7,1"});
    add("iPad", {"iPad1,1"});
    add("iPad2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"});
    add("iPadmini", {"iPad2,5", "iPad2,6", "iPad2,7"});
    add("iPad3", {"iPad3,1", "iPad3,2", "iPad3,3"});
    add("iPad4", {"iPad3,4", "iPad3,5", "iPad3,6"});
    add("iPadAir", {"iPad4,1", "iPad4,2", "iPad4,3"});
    add("iPadmini2", {"iPad4,4", "iPad4,5", "iPad4,6"});
    add("iPadmini3", {"iPad4,7", "iPad4,8", "iPad4,9"});
    add("iPadmini4", {"iPad5,1", "iPad5,2"});
    add("iPadAir2", {"iPad5,3", "iPad5,4"});
    add("iPadPro(9.7-inch)", {"iPad6,3", "iPad6,4"});
    add("iPadPro(12.9-inch)", {"iPad6,7", "iPad6,8"});
    add("iPad(5th generation)", {"iPad6,11", "iPad6,12"});
    add("iPadPro(12.9-inch,2ndgeneration)", {"iPad7,1", "iPad7,2"});
    add("iPadPro(10.5-inch)", {"iPad7,3", "iPad7,4"});
    return t;
  }();
  auto it = table.find(machine);
  // For example, "iPhone12,1" is not in the table and comes back as "iPhone12,1".
  return it == table.end() ? machine : it->second;
}

std::string ZentuSDKGameConfig::getPhoneName() { return phoneNameForMachine(Device::current().machine()); }

std::string ZentuSDKGameConfig::getSysVersion() { return Device::current().systemVersion(); }

std::string ZentuSDKGameConfig::stringMD5(const std::optional<std::string>& text) {
  // Absent and empty input both give "" rather than the digest of empty text.
  if (!text || text->empty()) return "";
  return md5Hex(*text);
}

std::string ZentuSDKGameConfig::getIsLandscape() {
  // Only a non-empty answer is cached, so an unknown result is looked up again on the next call;
  // setIslandscape can set the value in advance.
  if (!islandscape_.empty()) return islandscape_;
  Value file = getConfigFile();
  if (!file.empty()) {
    // An empty result for the key falls through to the Info.plist orientations.
    std::string fromFile = normalized(file, "islandscape");
    if (!fromFile.empty()) {
      islandscape_ = fromFile;
      return islandscape_;
    }
  }
  auto orientations = Bundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
  if (!orientations || !orientations->is_array()) return "";
  // The first string entry mentioning Portrait, Left or Right decides, in array order. With
  // LandscapeLeft listed before Portrait the answer is "1", and PortraitUpsideDown counts as
  // portrait.
  for (const Value& entry : *orientations) {
    if (!entry.is_string()) continue;
    const std::string& text = entry.get_ref<const std::string&>();
    if (text.find("Portrait") != std::string::npos) {
      islandscape_ = "0";
      return islandscape_;
    }
    if (text.find("Left") != std::string::npos || text.find("Right") != std::string::npos) {
      islandscape_ = "1";
      return islandscape_;
    }
  }
  // No entry matched, so the answer is unknown and nothing is cached.
  return "";
}

std::string ZentuSDKGameConfig::publisherBaseURL() {
  auto& self = defaultInstance();
  // setPublisherBaseURL already cleaned the override, so it is returned without checks.
  if (!self.publisherOverride_.empty()) return self.publisherOverride_;
  Value file = getConfigFile();
  // A present value that is not a string, or not a usable address, is logged and the built-in
  // default is used. An absent key falls to the default without logging.
  if (const Value* v = find(file, kPublisherURLKey)) {
    if (v->is_string()) {
      if (auto clean = cleanBaseURL(v->get<std::string>())) return *clean;
    }
    hostlog::line("Zentu.plist 的 publisherurl 不是有效的 http 地址，使用默认地址");
  }
  return kDefaultPublisherBaseURL;
}

void ZentuSDKGameConfig::setPublisherBaseURL(const std::string& url) {
  // An empty URL clears the override, so the file value and then the default apply again.
  if (url.empty()) {
    defaultInstance().publisherOverride_.clear();
    return;
  }
  auto clean = cleanBaseURL(url);
  // A rejected URL leaves any earlier override in place.
  if (!clean) {
    hostlog::line("publisherurl 不是有效的 http 地址，已忽略");
    return;
  }
  defaultInstance().publisherOverride_ = *clean;
}

std::string ZentuSDKGameConfig::probeHostName() {
  auto& self = defaultInstance();
  if (!self.probeOverride_.empty()) return self.probeOverride_;
  Value file = getConfigFile();
  if (const Value* v = find(file, kProbeHostKey)) {
    // The file's host name is returned as written once Reachability accepts it.
    if (v->is_string() && isHostName(v->get<std::string>())) return v->get<std::string>();
    hostlog::line("Zentu.plist 的 probehost 不是有效的主机名，使用默认主机");
  }
  // With neither an override nor a usable file value, the host follows publisherBaseURL's own
  // order: override, file, then default.
  return hostOfURL(publisherBaseURL());
}

void ZentuSDKGameConfig::setProbeHostName(const std::string& host) {
  // Empty text passes the check and clears the override; an invalid name keeps the earlier
  // override.
  if (!host.empty() && !isHostName(host)) {
    hostlog::line("probehost 不是有效的主机名，已忽略");
    return;
  }
  defaultInstance().probeOverride_ = host;
}

}  // namespace zentu
