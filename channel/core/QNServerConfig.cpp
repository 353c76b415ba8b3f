/*
 * Holds the channel server settings in one shared object. The values start from the built-in
 * defaults, and the QN.plist values are laid over them once, on first use. Every getter and setter
 * calls load first, so the file is read before any value is returned or replaced. This is why a
 * setter wins: load cannot run a second time and overwrite the new value.
 */
#include "channel/core/QNServerConfig.h"

#include "channel/core/ShareVale.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Singleton.h"

namespace zentu {

namespace {
// Appends a slash unless the text is empty or already ends with one. For example "base" becomes
// "base/", and an empty string stays empty.
std::string withSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}
}  // namespace

QNServerConfig& QNServerConfig::shared() { return Singleton<QNServerConfig>::instance(); }

QNServerConfig::QNServerConfig()
    : serverURL_(kDefaultServerURL), boxURL_(kDefaultBoxDownloadURL), refererURL_(kDefaultRefererURL),
      signKey_(kDefaultSignKey) {}

void QNServerConfig::load() {
  if (loaded_) return;
  // The flag is set before the file is read, so a missing or unreadable plist is not tried again.
  loaded_ = true;
  std::optional<Value> plist = ShareVale::getWCPlist();
  if (!plist) return;
  auto text = [&](const char* key) -> std::optional<std::string> {
    const Value* v = find(*plist, key);
    // Only non-empty strings override a default. Numbers, empty strings and absent keys are
    // ignored.
    if (!v || !v->is_string() || v->get<std::string>().empty()) return std::nullopt;
    return v->get<std::string>();
  };
  // Only the server URL gets a trailing slash added; the other values are kept as written.
  if (auto v = text("QUENOR_SERVER_URL")) serverURL_ = withSlash(*v);
  if (auto v = text("QUENOR_BOX_DOWNLOAD_URL")) boxURL_ = *v;
  if (auto v = text("QUENOR_REFERER_URL")) refererURL_ = *v;
  if (auto v = text("QUENOR_SIGN_KEY")) signKey_ = *v;
}

const std::string& QNServerConfig::serverURL() {
  load();
  return serverURL_;
}
void QNServerConfig::setServerURL(const std::string& url) {
  load();
  serverURL_ = withSlash(url);
}
const std::string& QNServerConfig::gameBoxDownloadURL() {
  load();
  return boxURL_;
}
void QNServerConfig::setGameBoxDownloadURL(const std::string& url) {
  load();
  boxURL_ = url;
}
const std::string& QNServerConfig::refererURL() {
  load();
  return refererURL_;
}
void QNServerConfig::setRefererURL(const std::string& referer) {
  load();
  refererURL_ = referer;
}
const std::string& QNServerConfig::signKey() {
  load();
  return signKey_;
}
void QNServerConfig::setSignKey(const std::string& key) {
  load();
  signKey_ = key;
}

std::string SerVerURL() { return QNServerConfig::shared().serverURL(); }
std::string GameBoxDownloadURL() { return QNServerConfig::shared().gameBoxDownloadURL(); }
std::string RefererURL() { return QNServerConfig::shared().refererURL(); }

std::string QNWebPageSign(const std::string& userName, const std::string& loginTime) {
  return md5String("username=" + userName + "&appkey=" + QNServerConfig::shared().signKey() +
                   "&logintime=" + loginTime);
}

QNSignedPage QNSignPage(const std::string& userName) {
  QNSignedPage page;
  page.userName = userName;
  // The sign is computed from the same loginTime that the page stores, so the page's fields match
  // what was signed.
  page.loginTime = getNowTimeTimestamp();
  page.sign = QNWebPageSign(userName, page.loginTime);
  return page;
}

}  // namespace zentu
