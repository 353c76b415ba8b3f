/*
 * Each override forwards its arguments unchanged to the static QuenorSDK function of the same name
 * and returns that function's result as it is. Callbacks are moved into the call, so this object
 * keeps no copy of them and holds no state of its own. The four application overloads map one to
 * one onto QuenorSDK's overloads, matched by their parameter lists: a URL alone, a URL with source
 * application and annotation, a URL with an options dictionary, and a window that returns an
 * unsigned value.
 */
#include "host/ZentuQuenorChannel.h"

#include "channel/QuenorSDK.h"

namespace zentu {

void ZentuQuenorChannel::didFinishLaunching() { QuenorSDK::didFinishLaunching(); }

// The success and failure blocks are moved on; QuenorSDK decides when they run.
void ZentuQuenorChannel::loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) {
  QuenorSDK::loadLoginViewResultSuccess(std::move(success), std::move(failed));
}

void ZentuQuenorChannel::LoginOut() { QuenorSDK::LoginOut(); }

void ZentuQuenorChannel::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                                   const std::string& roleLevel, const std::string& zoneId,
                                                   const std::string& zoneName, const std::string& attach,
                                                   RoleBlock block) {
  QuenorSDK::SetUserInfoDataWithRoleId(roleId, roleName, roleLevel, zoneId, zoneName, attach, std::move(block));
}

void ZentuQuenorChannel::loadToPayVCWithroleid(const std::string& roleid, const std::string& money,
                                               const std::string& serverid, const std::string& productName,
                                               const std::string& productDesc, const std::string& sign,
                                               const std::string& attach, PaySuccess success, PayFailure faild) {
  QuenorSDK::loadToPayVCWithroleid(roleid, money, serverid, productName, productDesc, sign, attach,
                                   std::move(success), std::move(faild));
}

// The URL-only open overload; the bool tells the caller whether QuenorSDK handled the URL.
bool ZentuQuenorChannel::application(Application* application, const std::string& handleOpenURL) {
  return QuenorSDK::application(application, handleOpenURL);
}

bool ZentuQuenorChannel::application(Application* application, const std::string& openURL,
                                     const std::string& sourceApplication, const Value& annotation) {
  return QuenorSDK::application(application, openURL, sourceApplication, annotation);
}

bool ZentuQuenorChannel::application(Application* application, const std::string& openURL, const Value& options) {
  return QuenorSDK::application(application, openURL, options);
}

// The window overload; the unsigned value from QuenorSDK is returned to the caller unchanged.
unsigned ZentuQuenorChannel::application(Application* application, ui::Window* window) {
  return QuenorSDK::application(application, window);
}

}  // namespace zentu
