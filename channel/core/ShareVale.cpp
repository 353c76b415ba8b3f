/*
 * Implements the shared channel state. Some values are read on first use from QN.plist, the main
 * bundle or the device, then cached in members. Settings kept in user defaults post
 * kQNShareValeDidChange when a value changes, and secrets are kept in the keychain. Constructing
 * the singleton runs migrateSecrets, so the first sharedInstance call moves old clear-text
 * passwords before any getter reads them. distroyInstance drops the instance along with its cached
 * members, so the next access reads them again and reruns the migration.
 */
#include "channel/core/ShareVale.h"

#include <algorithm>

#include "channel/core/QNKeyChain.h"
#include "channel/core/QNStringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/Singleton.h"
#include "platform/UserDefaults.h"

namespace zentu {

namespace {

// A stored or configured value as text: strings unchanged, numbers their "%@" text.
ShareVale::OptString asText(const Value* v) {
  // Arrays and dictionaries give no text. A number such as 5 becomes "5" through valueText.
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number() || v->is_boolean()) return valueText(*v);
  return std::nullopt;
}

}  // namespace

ShareVale& ShareVale::sharedInstance() { return Singleton<ShareVale>::instance(); }

void ShareVale::distroyInstance() { Singleton<ShareVale>::drop(); }

ShareVale::ShareVale() { migrateSecrets(); }

// Read fresh on every call, and only a plist whose root is a dictionary counts.
std::optional<Value> ShareVale::getWCPlist() {
  std::optional<std::string> path = Bundle::mainBundle().pathForResource("QN", "plist");
  if (!path) return std::nullopt;
  std::optional<Value> v = plist::readFile(*path);
  if (!v || !v->is_object()) return std::nullopt;
  return v;
}

// Earlier builds kept the password (and the saved accounts' passwords) in user
// defaults. Move them into the keychain once, and drop the clear-text copies;
// a password the keychain already holds is newer and stays.
void ShareVale::migrateSecrets() {
  UserDefaults& ud = UserDefaults::standard();
  bool changed = false;
  // The user-defaults copy is removed even when the keychain already holds a password or the
  // stored value is not text.
  if (auto old = ud.objectForKey(kPasswordKey)) {
    if (auto text = asText(&*old); text && !secret(kPasswordKey)) setSecret(kPasswordKey, text);
    ud.removeObject(kPasswordKey);
    changed = true;
  }
  if (auto list = ud.objectForKey("QN_accounts"); list && list->is_array()) {
    Value cleaned = Value::array();
    bool hadSecret = false;
    for (const Value& pair : *list) {
      // Entries that are not non-empty arrays, or whose name is not text, are left out of the
      // cleaned list.
      if (!pair.is_array() || pair.empty()) continue;
      OptString name = asText(&pair[0]);
      if (!name) continue;
      if (pair.size() > 1) {
        OptString pwd = asText(&pair[1]);
        if (pwd && !pwd->empty()) {
          hadSecret = true;
          const std::string key = "QN_accounts." + *name;
          // A keychain item that already exists for the account wins, the same rule as for the
          // main password.
          if (!QNKeyChain::load(key)) QNKeyChain::save(key, *pwd);
        }
      }
      // Each kept account is rewritten as [name, ""], so no password stays in user defaults.
      cleaned.push_back(Value::array({*name, ""}));
    }
    // The list is rewritten only when some entry had a password. A list with no passwords is left
    // as is, including entries that cleaning would have dropped.
    if (hadSecret) {
      ud.setObject("QN_accounts", cleaned);
      changed = true;
    }
  }
  if (changed) ud.synchronize();
}

ShareVale::OptString ShareVale::persistedString(const char* key) {
  std::optional<Value> v = UserDefaults::standard().objectForKey(key);
  return v ? asText(&*v) : std::nullopt;
}

void ShareVale::setPersistedString(const char* key, const OptString& v) {
  UserDefaults& ud = UserDefaults::standard();
  // The old value is compared before writing. Setting the same value, or clearing one that is
  // already absent, still stores and synchronizes but posts no notification.
  const bool changed = persistedString(key) != v;
  if (v)
    ud.setString(key, *v);
  else
    ud.removeObject(key);
  ud.synchronize();
  if (changed) NotificationCenter::defaultCenter().post(kQNShareValeDidChange, Value{{"key", key}});
}

ShareVale::OptString ShareVale::secret(const char* key) {
  std::optional<Value> v = QNKeyChain::load(key);
  return v ? asText(&*v) : std::nullopt;
}

void ShareVale::setSecret(const char* key, const OptString& v) {
  if (v)
    QNKeyChain::save(key, *v);
  else
    QNKeyChain::deleteKeyData(key);
}

ShareVale::OptString ShareVale::plistString(const char* key) {
  std::optional<Value> plist = getWCPlist();
  if (!plist) return std::nullopt;
  // find gives null for a missing key, and asText turns that into absent.
  return asText(find(*plist, key));
}

unsigned long long ShareVale::loginStyle() const {
  long long v = UserDefaults::standard().integerForKey("QN_LoginStyle");
  // A negative stored value reads as style 2.
  return v < 0 ? 2 : static_cast<unsigned long long>(v);
}

void ShareVale::setLoginStyle(unsigned long long style) {
  UserDefaults& ud = UserDefaults::standard();
  ud.setInteger("QN_LoginStyle", static_cast<long long>(style));
  ud.synchronize();
}

ShareVale::OptString ShareVale::appID() {
  // Only a value that was found is cached; an absent one is looked up in the plist again on the
  // next call.
  if (!appID_) appID_ = plistString("QUENOR_APPID");
  return appID_;
}

ShareVale::OptString ShareVale::gameID() {
  if (!gameID_) gameID_ = plistString("QUENOR_GAMEID");
  return gameID_;
}

ShareVale::OptString ShareVale::appKey() {
  if (!appKey_) appKey_ = plistString("QUENOR_APPKEY");
  return appKey_;
}

ShareVale::OptString ShareVale::chanelid() {
  // The channel comes from the first entry under QNAppInfo/Channel, then from the Info
  // dictionary's "channel" value, and last from QUENOR_AGENT with spaces and newlines removed. For
  // example " 10 01\n" gives "1001".
  if (chanelid_) return chanelid_;
  Bundle main = Bundle::mainBundle();
  std::string candidate;
  if (main.folderExists("QNAppInfo/Channel")) {
    std::vector<std::string> entries = main.recursiveListing("QNAppInfo/Channel");
    if (!entries.empty()) candidate = entries.front();
  }
  if (!candidate.empty()) {
    chanelid_ = candidate;
    return chanelid_;
  }
  if (std::optional<Value> info = main.objectForInfoDictionaryKey("channel")) {
    OptString channel = asText(&*info);
    if (channel && !channel->empty()) {
      chanelid_ = channel;
      return chanelid_;
    }
  }
  OptString agent = plistString("QUENOR_AGENT");
  // An absent agent is stored as absent, so the whole lookup repeats on the next call. An agent
  // that is empty after stripping is cached and returned as "".
  if (agent) {
    agent->erase(std::remove_if(agent->begin(), agent->end(), [](char c) { return c == ' ' || c == '\n'; }),
                 agent->end());
  }
  chanelid_ = agent;
  return chanelid_;
}

std::string ShareVale::phoneType() {
  // The phone type is fixed at "3" the first time it is asked for.
  if (!phoneType_) phoneType_ = "3";
  return *phoneType_;
}

std::string ShareVale::version() {
  if (!version_) version_ = Device::current().systemVersion();
  return *version_;
}

ShareVale::OptString ShareVale::userName() const { return persistedString("QN_username"); }
void ShareVale::setUserName(const OptString& v) { setPersistedString("QN_username", v); }

ShareVale::OptString ShareVale::passWord() const { return secret(kPasswordKey); }
void ShareVale::setPassWord(const OptString& v) { setSecret(kPasswordKey, v); }

ShareVale::OptString ShareVale::noticeId() const { return persistedString("QN_noticeId"); }
void ShareVale::setNoticeId(const OptString& v) { setPersistedString("QN_noticeId", v); }
ShareVale::OptString ShareVale::ptbValue() const { return persistedString("QN_ptbValue"); }
void ShareVale::setPtbValue(const OptString& v) { setPersistedString("QN_ptbValue", v); }
ShareVale::OptString ShareVale::subUserName() const { return persistedString("QN_subUserName"); }
void ShareVale::setSubUserName(const OptString& v) { setPersistedString("QN_subUserName", v); }
ShareVale::OptString ShareVale::isRz() const { return persistedString("QN_isRz"); }
void ShareVale::setIsRz(const OptString& v) { setPersistedString("QN_isRz", v); }
ShareVale::OptString ShareVale::sid() const { return persistedString("QN_sid"); }
void ShareVale::setSid(const OptString& v) { setPersistedString("QN_sid", v); }

namespace {
void setPersistedInteger(const char* key, long long v) {
  UserDefaults& ud = UserDefaults::standard();
  // A missing key counts as a change, so the first write of 0 still posts the notification.
  const bool changed = !ud.objectForKey(key) || ud.integerForKey(key) != v;
  ud.setInteger(key, v);
  ud.synchronize();
  if (changed) NotificationCenter::defaultCenter().post(kQNShareValeDidChange, Value{{"key", key}});
}
}  // namespace

long long ShareVale::suHomeCount() const { return UserDefaults::standard().integerForKey("QN_suHomeCount"); }
void ShareVale::setSuHomeCount(long long v) { setPersistedInteger("QN_suHomeCount", v); }
long long ShareVale::suGiftCount() const { return UserDefaults::standard().integerForKey("QN_suGiftCount"); }
void ShareVale::setSuGiftCount(long long v) { setPersistedInteger("QN_suGiftCount", v); }
long long ShareVale::suCouponCount() const { return UserDefaults::standard().integerForKey("QN_suCouponCount"); }
void ShareVale::setSuCouponCount(long long v) { setPersistedInteger("QN_suCouponCount", v); }

ShareVale::OptString ShareVale::loginToken() const { return secret(kLoginTokenKey); }
void ShareVale::setLoginToken(const OptString& v) { setSecret(kLoginTokenKey, v); }

bool ShareVale::isNotAutoLogin() const { return UserDefaults::standard().boolForKey("QN_isNotAutoLogin"); }
void ShareVale::setIsNotAutoLogin(bool v) {
  UserDefaults& ud = UserDefaults::standard();
  ud.setBool("QN_isNotAutoLogin", v);
  ud.synchronize();
}

std::string ShareVale::idfaStr() {
  if (idfaStr_) return *idfaStr_;
  Device& device = Device::current();
  // With tracking allowed the advertising identifier is used; otherwise it is the keychain device
  // id from createUUID. Either one is cached for the life of the instance.
  if (device.isAdvertisingTrackingEnabled())
    idfaStr_ = device.advertisingIdentifier();
  else
    idfaStr_ = createUUID();
  return *idfaStr_;
}

ShareVale::OptString ShareVale::islandscape() {
  if (islandscape_) return islandscape_;
  std::optional<Value> list = Bundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
  // With no orientation list nothing is cached, so later calls look again.
  if (!list || !list->is_array()) return std::nullopt;
  for (const Value& entry : *list) {
    if (!entry.is_string()) continue;
    const std::string& s = entry.get_ref<const std::string&>();
    // The first entry that decides wins: a Portrait entry gives "0", and a Left or Right entry
    // gives "1". For example [LandscapeLeft, Portrait] gives "1". When no entry matches, the
    // result stays absent and is not cached.
    if (s.find("Portrait") != std::string::npos) {
      islandscape_.emplace(1, '0');
      break;
    }
    if (s.find("Left") != std::string::npos || s.find("Right") != std::string::npos) {
      islandscape_.emplace(1, '1');
      break;
    }
  }
  return islandscape_;
}

}  // namespace zentu
