// QNPayPlug: the bridge between the pay screens and the Alipay app. One per
// world (sharedInstance). A screen sets payWay (0: the Alipay app) and the
// server's signed order string (alipayInfo), then doPay: the plug keeps the
// completion and hands the order to the Alipay client with the return scheme
// "QuenorAliPayScheme" + gameID. The app's answer arrives later through the
// facade's return-address handling as the result dictionary
// (setAlipayResultDic):
//   "9000"  the app says paid. The return address alone proves nothing (any
//           page can open the game's scheme), so with verifyWithServer the plug
//           first asks the server (PayResultURL "z" = userName) and completes as
//           paid only on "z" = 1; any other reply, or no reply, completes as failed;
//   "6001"  cancelled by the player: completes with "取消充值" at once;
//   other   failed: completes with "充值失败".
// When the Alipay client answers payOrder itself (app missing, bad order),
// that answer is handled the same way, so the screen never waits forever.
// Each completion runs at most once; a result with no payment waiting is ignored.
//
// Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/core/QNPayModels.h"
#include "platform/Value.h"

namespace zentu {

// What went wrong with an app payment: domain, code ("resultStatus" as an integer), user info.
struct QNPayError {
  std::string domain;
  long long code = 0;
  Value userInfo = Value::object();  // {"ErrorInfo": memo}
};

class QNPayPlug {
 public:
  // (payWay, message, error): no error means paid.
  using Completion = std::function<void(int payWay, const std::string& message, const std::optional<QNPayError>& error)>;
  static constexpr int kPayWayAlipayApp = 0;

  static QNPayPlug& sharedInstance();

  int payWay() const { return payWay_; }
  void setPayWay(int way) { payWay_ = way; }
  const AlipayInfo& alipayInfo() const { return alipayInfo_; }
  void setAlipayInfo(AlipayInfo info) { alipayInfo_ = std::move(info); }
  const Value& alipayResultDic() const { return alipayResultDic_; }
  // Whether a "9000" result is confirmed with the server before it counts (the pay sheet: yes).
  bool verifyWithServer() const { return verifyWithServer_; }
  void setVerifyWithServer(bool on) { verifyWithServer_ = on; }

  // Keeps the completion and, for payWay 0, runs Alipay().
  void doPay(Completion block);
  void Alipay();
  // The app's result dictionary for the payment waiting (see above).
  void setAlipayResultDic(const Value& resultDic);

 private:
  void complete(const std::string& message, const std::optional<QNPayError>& error);

  int payWay_ = kPayWayAlipayApp;
  AlipayInfo alipayInfo_;
  Value alipayResultDic_ = Value::object();
  bool verifyWithServer_ = true;
  Completion block_;
  unsigned long payment_ = 0;  // the payment a server check belongs to
};

}  // namespace zentu
