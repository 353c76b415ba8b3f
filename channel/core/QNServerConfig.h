// Where the channel server lives, and the key of signed web pages.
//
// These are settings, not constants: the defaults point at the local sandbox
// server; a game overrides them in "QN.plist" (keys "QUENOR_SERVER_URL",
// "QUENOR_BOX_DOWNLOAD_URL", "QUENOR_REFERER_URL", "QUENOR_SIGN_KEY") or
// through the setters, before start-up. The setters win over the file.
// The values live in the current world (a runtime reset restores the
// defaults). Main-queue only.
#pragma once

#include <optional>
#include <string>

namespace zentu {

class QNServerConfig {
 public:
  static constexpr const char* kDefaultServerURL = "http://127.0.0.1:8600/sdkapiv3/";
  static constexpr const char* kDefaultBoxDownloadURL = "http://127.0.0.1:8600/cdcloud/welcome/box";
  static constexpr const char* kDefaultRefererURL = "127.0.0.1://";
  static constexpr const char* kDefaultSignKey = "myzntmv@!quk";

  static QNServerConfig& shared();

  // The channel API base address; ends with "/" (one is added when missing).
  const std::string& serverURL();
  void setServerURL(const std::string& url);
  const std::string& gameBoxDownloadURL();
  void setGameBoxDownloadURL(const std::string& url);
  const std::string& refererURL();
  void setRefererURL(const std::string& referer);
  // Key of the MD5 sign of signed web pages.
  const std::string& signKey();
  void setSignKey(const std::string& key);

  QNServerConfig();

 private:
  void load();
  bool loaded_ = false;
  std::string serverURL_, boxURL_, refererURL_, signKey_;
};

// The address globals of the channel layer.
std::string SerVerURL();
std::string GameBoxDownloadURL();
std::string RefererURL();
inline constexpr const char* GameBoxPushURL = "drelBox://";
inline constexpr const char* QNSdkVersion = "16";

// Sign of a signed web page: md5String of
// "username=<user>&appkey=<sign key>&logintime=<time>". The page carries the
// same user name and login time beside it.
std::string QNWebPageSign(const std::string& userName, const std::string& loginTime);

struct QNSignedPage {
  std::string userName;
  std::string loginTime;  // getNowTimeTimestamp() at signing
  std::string sign;
};
QNSignedPage QNSignPage(const std::string& userName);

}  // namespace zentu
