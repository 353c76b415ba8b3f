/*
 * Drives one Alipay app payment at a time. doPay stores the completion and starts payOrder. The
 * app's answer comes either through the payOrder callback or later through setAlipayResultDic, and
 * complete turns it into at most one call of that completion. payment_ is a counter bumped on each
 * doPay and each completion; every asynchronous callback captures its value and acts only while it
 * still matches, so answers for a finished or replaced payment are dropped.
 */
#include "channel/pay/QNPayPlug.h"

#include "channel/alipay/AlipaySDK.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Log.h"
#include "platform/Singleton.h"

namespace zentu {

namespace {
constexpr const char* kPaid = "9000";
constexpr const char* kCancelled = "6001";

// The code is the resultStatus text as an integer only when it is a whole number shorter than 18
// characters, so std::stoll cannot overflow: "6001" gives 6001 and "40.5" gives 0.
QNPayError errorOf(const Value& resultDic, const char* domain) {
  QNPayError e;
  e.domain = domain;
  const std::string status = normalized(resultDic, "resultStatus");
  e.code = isNumber(status) && status.find('.') == std::string::npos && status.size() < 18 ? std::stoll(status) : 0;
  e.userInfo["ErrorInfo"] = normalized(resultDic, "memo");
  return e;
}
}  // namespace

QNPayPlug& QNPayPlug::sharedInstance() { return Singleton<QNPayPlug>::instance(); }

void QNPayPlug::doPay(Completion block) {
  block_ = std::move(block);
  // A new payment number makes any late callback from the previous payment fail its payment_
  // check.
  ++payment_;
  if (payWay_ == kPayWayAlipayApp) Alipay();
}

void QNPayPlug::Alipay() {
  const std::string scheme = "QuenorAliPayScheme" + ShareVale::sharedInstance().gameID().value_or("");
  const unsigned long payment = payment_;
  AlipaySDK::defaultService().payOrder(alipayInfo_.signStr, scheme, [payment](const Value& resultDic) {
    logLine("回调 = " + resultDic.dump());
    // The client answers by itself only when the app could not take the order.
    auto& plug = sharedInstance();
    if (plug.payment_ == payment) plug.setAlipayResultDic(resultDic);
  });
}

void QNPayPlug::setAlipayResultDic(const Value& resultDic) {
  // A non-object result is stored as an empty object, so the status lookups below always read an
  // object.
  alipayResultDic_ = resultDic.is_object() ? resultDic : Value::object();
  // With no completion waiting, because none was set or it already ran, the result is only stored.
  if (!block_) {
    logLine("QNLog：没有等待中的支付，忽略支付结果");
    return;
  }
  const std::string status = normalized(alipayResultDic_, "resultStatus");
  if (status == kCancelled) {
    complete("取消充值", errorOf(alipayResultDic_, "支付失败,用户取消支付"));
    return;
  }
  if (status != kPaid) {
    complete("充值失败", errorOf(alipayResultDic_, "支付失败"));
    return;
  }
  if (!verifyWithServer_) {
    complete("充值成功", std::nullopt);
    return;
  }
  // The app's word is checked with the server before the order counts as paid.
  Value params = Value::object();
  QNPut(params, "z", ShareVale::sharedInstance().userName());
  const unsigned long payment = payment_;
  // Copied so that a failure is built from this answer even if a later result replaces
  // alipayResultDic_.
  const Value dic = alipayResultDic_;
  NetWorkManager::sharedInstance().PostCouponURL(
      PayResultURL, params,
      [payment, dic](const std::optional<Value>& reply) {
        auto& plug = sharedInstance();
        if (plug.payment_ != payment) return;
        if (QNStatus(reply, "z") == 1) {
          plug.complete("充值成功", std::nullopt);
        } else {
          logLine("QNLog：服务器未确认支付 " + QNText(reply, "b"));
          plug.complete("充值失败", errorOf(dic, "支付失败"));
        }
      },
      [payment, dic](const QNNetError&) {
        auto& plug = sharedInstance();
        if (plug.payment_ == payment) plug.complete("充值失败", errorOf(dic, "支付失败"));
      });
}

void QNPayPlug::complete(const std::string& message, const std::optional<QNPayError>& error) {
  // The completion is taken out and payment_ bumped before it runs, so a completion that starts a
  // new doPay does not have its block cleared afterwards.
  auto block = std::move(block_);
  block_ = nullptr;
  ++payment_;  // a later answer for the same payment finds nothing waiting
  if (block) block(payWay_, message, error);
}

}  // namespace zentu
