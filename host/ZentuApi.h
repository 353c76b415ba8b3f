// ZentuApi: the calls of the publisher server. Each call is one coded POST
// through ZentuNetTool to the publisher base URL (ZentuSDKGameConfig) plus a
// fixed path; the callback gets (reply, error) unchanged, exactly once, on the
// main queue. Parameters come from the records, the configuration and the
// facade; an absent value leaves its key out. The *Parameters functions build
// the dictionaries the calls send. Stateless; main-queue only.
#pragma once

#include <string>

#include "host/ZentuNetTool.h"
#include "host/ZentuSDKRecords.h"
#include "platform/Value.h"

namespace zentu {

class ZentuApi {
 public:
  static constexpr const char* kGameLoginPath = "/sdkstandard/login/index";
  static constexpr const char* kRolePath = "/sdkstandard/role/index";
  static constexpr const char* kPayPath = "/sdkstandard/pay/indexnew";
  static constexpr const char* kMiniLoginPath = "/sdkmini/login/dologin";
  static constexpr const char* kMiniRegisterPath = "/sdkmini/login/register";
  static constexpr const char* kMiniIdCheckPath = "/sdkmini/login/idcheck";
  static constexpr const char* kMiniRolePath = "/sdkmini/User/setRole";
  static constexpr const char* kMiniCoinPayPath = "/sdkmini/ttbpay/ttbnew";
  static constexpr const char* kMiniWxPayPath = "/sdkmini/wxh5/h5pay";
  static constexpr const char* kMiniBalancePath = "/sdkmini/pay/getPayWay";

  // The publisher user id the facade holds after a publisher login ("" when
  // signed out); the calls that name the player send it.
  static void setPublisherUserId(const std::string& uid);
  static const std::string& publisherUserId();
  // The publisher login's token, sent with every publisher request ("" once logged out).
  static void setPublisherToken(const std::string& token);

  // Publisher base URL followed by the path.
  static std::string urlForPath(const char* path);

  // Publisher sign-in after a channel login; extDic travels as JSON text in "extrasparams".
  static void ZT_gameLogin(const std::string& username, const Value& extDic, ZentuNetBlock block);
  static void ZT_updateRoleInfo(const ZentuSDKGameRoleInfo& role, ZentuNetBlock block);
  static void ZT_payOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role, ZentuNetBlock block);
  static void ZT_chanelLogin(const std::string& username, const std::string& pwd, ZentuNetBlock block);
  static void ZT_channelRegiser(const std::string& username, const std::string& pwd, ZentuNetBlock block);
  static void ZT_channelReal(const std::string& name, const std::string& id_card, ZentuNetBlock block);
  static void ZT_channelUpdateRoleInfo(const ZentuSDKGameRoleInfo& role, ZentuNetBlock block);
  static void ZT_channelPayOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                     const std::string& myOrderId, ZentuNetBlock block);
  static void ZT_channelWxPayWithPayOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                              const std::string& myOrderId, ZentuNetBlock block);
  static void ZT_channelCheckMoneyBlock(ZentuNetBlock block);

  static Value gameLoginParameters(const std::string& username, const Value& extDic);
  static Value updateRoleParameters(const ZentuSDKGameRoleInfo& role);
  static Value payOrderParameters(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role);
  static Value accountParameters(const std::string& username, const std::string& pwd);
  static Value realNameParameters(const std::string& name, const std::string& id_card);
  static Value miniRoleParameters(const ZentuSDKGameRoleInfo& role);
  // wx false: platform-coin payment; true: WeChat H5 payment.
  static Value miniPayParameters(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                 const std::string& myOrderId, bool wx);
  static Value balanceParameters();

  // The amount as the platform prints a single-precision number ("6", "0.99").
  static std::string amountText(float amount);
};

}  // namespace zentu
