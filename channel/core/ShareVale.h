// The channel layer's one store of configuration, device identity and
// signed-in state.
//
// Kinds of value:
//  - lazy: computed on the first read while absent, then kept in memory
//    (appID, gameID, appKey from "QN.plist"; chanelid; phoneType; version;
//    idfaStr; islandscape);
//  - memory: lives as long as this instance;
//  - persisted: read from and written straight to the standard user defaults
//    under a "QN_..." key, every setter synchronising at once;
//  - secret: the password and the login token live in the keychain (never in
//    user defaults or logs).
// An absent value is std::nullopt; request builders leave its key out.
//
// One instance per world (Singleton<ShareVale>); distroyInstance() drops it,
// so memory values are lost and persisted ones remain. Main-queue only.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

// Posted at once (on the calling thread: the main queue) on the default
// notification centre when a persisted value changes; user info {"key": the
// "QN_..." key}. Screens showing balances and badges ("QN_ptbValue",
// "QN_suHomeCount", "QN_suGiftCount", "QN_suCouponCount", "QN_isRz") refresh on it.
inline constexpr const char* kQNShareValeDidChange = "QNShareValeDidChange";

class ShareVale {
 public:
  using OptString = std::optional<std::string>;

  static ShareVale& sharedInstance();
  static void distroyInstance();
  // "QN.plist" of the main bundle, read afresh; nothing when missing or not a dictionary.
  static std::optional<Value> getWCPlist();

  // 1 signed in, 2 signed out, 0 never written. Persisted "QN_LoginStyle"; a
  // negative stored value (never one this store writes) reads as signed out.
  unsigned long long loginStyle() const;
  void setLoginStyle(unsigned long long style);

  OptString appID();
  void setAppID(OptString v) { appID_ = std::move(v); }
  OptString gameID();
  void setGameID(OptString v) { gameID_ = std::move(v); }
  // Channel (agent) id: the first entry of "QNAppInfo/Channel" in the bundle,
  // else Info.plist "channel", else QN.plist "QUENOR_AGENT" without spaces and line feeds.
  OptString chanelid();
  void setChanelid(OptString v) { chanelid_ = std::move(v); }
  std::string phoneType();
  void setPhoneType(OptString v) { phoneType_ = std::move(v); }
  std::string version();
  void setVersion(OptString v) { version_ = std::move(v); }
  OptString appKey();
  void setAppKey(OptString v) { appKey_ = std::move(v); }

  // Persisted "QN_username".
  OptString userName() const;
  void setUserName(const OptString& v);
  // The account's password: kept in the keychain.
  OptString passWord() const;
  void setPassWord(const OptString& v);

  OptString userID() const { return userID_; }
  void setUserID(OptString v) { userID_ = std::move(v); }
  OptString productName() const { return productName_; }
  void setProductName(OptString v) { productName_ = std::move(v); }
  OptString productDesc() const { return productDesc_; }
  void setProductDesc(OptString v) { productDesc_ = std::move(v); }

  OptString noticeId() const;  // "QN_noticeId"
  void setNoticeId(const OptString& v);
  OptString ptbValue() const;  // "QN_ptbValue"
  void setPtbValue(const OptString& v);
  OptString subUserName() const;  // "QN_subUserName"
  void setSubUserName(const OptString& v);
  OptString isRz() const;  // "QN_isRz"
  void setIsRz(const OptString& v);
  OptString sid() const;  // "QN_sid"
  void setSid(const OptString& v);

  long long suHomeCount() const;  // "QN_suHomeCount"
  void setSuHomeCount(long long v);
  long long suGiftCount() const;  // "QN_suGiftCount"
  void setSuGiftCount(long long v);
  long long suCouponCount() const;  // "QN_suCouponCount"
  void setSuCouponCount(long long v);

  // The "tk" value of the last login reply: kept in the keychain.
  OptString loginToken() const;
  void setLoginToken(const OptString& v);

  bool isHideSuspend() const { return isHideSuspend_; }
  void setIsHideSuspend(bool v) { isHideSuspend_ = v; }
  bool isNotAutoLogin() const;  // "QN_isNotAutoLogin"
  void setIsNotAutoLogin(bool v);

  OptString iosWapBoxUrl() const { return iosWapBoxUrl_; }
  void setIosWapBoxUrl(OptString v) { iosWapBoxUrl_ = std::move(v); }
  // Id of the chosen sub-account as the server sent it; null when absent.
  const Value& xiaohao_id() const { return xiaohao_id_; }
  void setXiaohao_id(Value v) { xiaohao_id_ = std::move(v); }
  OptString xiaohao_nickName() const { return xiaohao_nickName_; }
  void setXiaohao_nickName(OptString v) { xiaohao_nickName_ = std::move(v); }

  // The advertising id when tracking is enabled, else the keychain-kept device id.
  std::string idfaStr();
  void setIdfaStr(OptString v) { idfaStr_ = std::move(v); }
  // "1" landscape, "0" portrait, absent (and asked again) when Info.plist does not say.
  OptString islandscape();
  void setIslandscape(OptString v) { islandscape_ = std::move(v); }

  // Keychain keys of the secrets (the user-defaults keys of the same name are never written).
  static constexpr const char* kPasswordKey = "QN_pwd";
  static constexpr const char* kLoginTokenKey = "QN_loginToken";

  ShareVale();

 private:
  static OptString persistedString(const char* key);
  static void setPersistedString(const char* key, const OptString& v);
  static OptString secret(const char* key);
  static void setSecret(const char* key, const OptString& v);
  void migrateSecrets();
  OptString plistString(const char* key);

  OptString appID_, gameID_, chanelid_, phoneType_, version_, appKey_;
  OptString userID_, productName_, productDesc_;
  bool isHideSuspend_ = false;
  OptString iosWapBoxUrl_;
  Value xiaohao_id_;
  OptString xiaohao_nickName_;
  OptString idfaStr_, islandscape_;
};

}  // namespace zentu
