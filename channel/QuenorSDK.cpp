/*
 * Implements the channel entry calls by forwarding them to the screen links and shared state.
 * Login and pay first check QNSdkInitUtil (a pending update, the pay guard), then call the wired
 * screen link, turning the screens' text codes into ints for the host's callbacks. Every return
 * address from another app goes through handleReturnURL, which routes payment results to the pay
 * plug link and quick-login accounts into ShareVale.
 */
#include "channel/QuenorSDK.h"

#include <cstdlib>

#include "channel/QNSdkInitUtil.h"
#include "channel/alipay/AlipaySDK.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/QNScreenLinks.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace zentu {
namespace {

// The integer value of a decimal code text ("-9" → -9; anything unreadable → 0).
int codeValue(const std::string& code) { return static_cast<int>(std::strtol(code.c_str(), nullptr, 10)); }

bool emptyField(const std::string& s) { return s.empty(); }

// Splits the box app's "ZOL_QUICK&<user>&…&<password>" host at "&".
std::vector<std::string> splitAmpersands(const std::string& host) {
  // Each '&' ends a part. "ZOL_QUICK&u&p" gives ["ZOL_QUICK","u","p"], "a&&b" gives an empty
  // middle part, and a host with no '&' comes back as one element.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = host.find('&', start);
    parts.push_back(host.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

bool handleReturnURL(const std::string& url) {
  auto& vale = ShareVale::sharedInstance();
  URLParts parts = splitURL(url);
  // An address under any other scheme is ignored but still answered with true.
  if (parts.scheme != "QuenorAliPayScheme" + vale.gameID().value_or("")) return true;
  if (parts.host == "safepay") {
    AlipaySDK::defaultService().processOrderWithPaymentResult(url, [](const Value& resultDic) {
      logLine("QNLog：支付宝返回 resultStatus = " + normalized(resultDic, "resultStatus"));
      // The link is called only when wired; without it the result is only logged.
      if (auto& deliver = QNScreenLinks::shared().alipayResult) deliver(resultDic);
    });
  } else if (parts.host.find("ZOL_QUICK") != std::string::npos) {
    // "ZOL_QUICK&user&password": element 1 is the user name, the last the password.
    // Without an element 1 the stored values stay as they are.
    auto elements = splitAmpersands(parts.host);
    // With exactly two elements, element 1 is also the last, so "ZOL_QUICK&u" stores u as both the
    // user name and the password.
    if (elements.size() >= 2) {
      vale.setUserName(elements[1]);
      vale.setPassWord(elements.back());
    } else {
      logLine("QNLog：一键登录返回地址缺少账号");
    }
    // The notice is posted whether or not an account was stored.
    NotificationCenter::defaultCenter().post(kQNSendQuickLogin);
  }
  return true;
}

}  // namespace

void QuenorSDK::didFinishLaunching() { QNSdkInitUtil::sharedInstance().initDidFinishLaunchingWithOptions(); }

void QuenorSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) {
  auto& util = QNSdkInitUtil::sharedInstance();
  // The failure callback runs before the update view is shown again, and the login screen is not
  // opened.
  if (util.updatePending()) {
    if (failed) failed(-10, "SDK需要更新");
    util.showAlterView();
    return;
  }
  auto& open = QNScreenLinks::shared().openLogin;
  if (!open) {
    logLine("QNLog：登录界面未接入");
    if (failed) failed(501, "登录界面未接入");
    return;
  }
  open(
      [success](const std::string& loginTime, const std::string& userName, const std::string& sign,
                const std::string& realNameStatus) {
        if (success) success(loginTime, userName, sign, realNameStatus);
      },
      [failed](const std::string& message, const std::string& code) {
        // Screen codes arrive as text: "42" reaches the host as 42, and an unreadable code such as
        // "x" as 0.
        if (failed) failed(codeValue(code), message);
      });
}

void QuenorSDK::loadToPayVCWithroleid(const std::string& roleid, const std::string& money,
                                      const std::string& serverid, const std::string& productName,
                                      const std::string& productDesc, const std::string& sign,
                                      const std::string& attach, PaySuccess success, PayFailure faild) {
  auto& util = QNSdkInitUtil::sharedInstance();
  if (util.isPaying()) {
    logLine("QNLog：正在支付");
    return;
  }
  auto& open = QNScreenLinks::shared().openPay;
  if (!open) {
    logLine("QNLog：支付界面未接入");
    if (faild) faild("支付界面未接入", 501, money);
    return;
  }
  // The guard is raised before the screen opens and lowered in both callbacks and by the
  // payScreenClosed link. A pay request made while the screen is open is therefore refused.
  util.setIsPaying(true);
  // PayOrder takes its fields in its own order (role, server, money, attach, name, description,
  // sign), not in this method's parameter order.
  QNScreenLinks::PayOrder order{roleid, serverid, money, attach, productName, productDesc, sign};
  open(
      order,
      [success](const std::string& message, const std::string& amount) {
        QNSdkInitUtil::sharedInstance().setIsPaying(false);
        if (success) success(message, amount);
      },
      [faild](const std::string& message, const std::string& code, const std::string& amount) {
        QNSdkInitUtil::sharedInstance().setIsPaying(false);
        if (faild) faild(message, codeValue(code), amount);
      });
}

void QuenorSDK::LoginOut() {
  auto& links = QNScreenLinks::shared();
  // Each link is optional. Unwired ones are skipped, and the logout is still reported.
  if (links.hideAssistant) links.hideAssistant();
  if (links.stopHeartbeat) links.stopHeartbeat();
  QNLoginAPI::LonginOutSendToService();
  ShareVale::sharedInstance().setLoginStyle(2);
}

void QuenorSDK::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                          const std::string& roleLevel, const std::string& zoneId,
                                          const std::string& zoneName, const std::string& attach,
                                          RoleBlock block) {
  // attach is the only field allowed to be empty; it is sent under the key "ext".
  if (emptyField(roleId) || emptyField(roleName) || emptyField(roleLevel) || emptyField(zoneId) ||
      emptyField(zoneName)) {
    if (block) block(2);
    return;
  }
  Value role{{"roleId", roleId}, {"roleName", roleName}, {"roleLevel", roleLevel},
             {"zoneId", zoneId}, {"zoneName", zoneName}, {"ext", attach}};
  // The server's answer maps to 1 on success and 0 on failure; the failure message is dropped.
  QNLoginAPI::SetRoleInfoWithInfoDic(
      role, [block] { if (block) block(1); }, [block](const std::string&) { if (block) block(0); });
}

// All three open-address overloads ignore the application and extra arguments and share one
// handler.
bool QuenorSDK::application(Application*, const std::string& handleOpenURL) {
  return handleReturnURL(handleOpenURL);
}

bool QuenorSDK::application(Application*, const std::string& openURL, const std::string&, const Value&) {
  return handleReturnURL(openURL);
}

bool QuenorSDK::application(Application*, const std::string& openURL, const Value&) {
  return handleReturnURL(openURL);
}

unsigned QuenorSDK::application(Application*, ui::Window*) {
  auto landscape = ShareVale::sharedInstance().islandscape();
  // A missing islandscape value means portrait; only a value that reads as the integer 1 selects
  // landscape.
  bool isLandscape = landscape && valueInt(Value(*landscape)) == 1;
  return isLandscape ? kOrientationMaskLandscape : kOrientationMaskPortrait;
}

}  // namespace zentu
