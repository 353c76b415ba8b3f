/*
 * Builds and posts the channel server's payment, top-up, balance, order-record and pay-way
 * requests through NetWorkManager. Most calls hand their parameters and a model type to
 * QNPostModel through the local post wrapper, naming the reply's status key and the key the
 * failure message is read from. doCommonPayWithMoney and doGetSdkInfo handle their replies inline.
 * Order calls share orderParams, whose optional keys are chosen by OrderKeys flags, and the wallet
 * and platform-coin top-ups share topUpParams. User, game, app and channel identifiers are read
 * from ShareVale.
 */
#include "channel/core/QNPayAPI.h"

#include "channel/core/NetWorkManager.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"

namespace zentu {

namespace {

// A thin forward to QNPostModel: statusKey names the reply field compared for success, and failKey
// names the field whose text goes to failed.
template <class Model>
void post(const std::string& path, const Value& params, const char* statusKey, const char* failKey,
          std::function<void(const Model&)> success, QNFailedMsg failed) {
  QNPostModel<Model>(path, params, statusKey, failKey, std::move(success), std::move(failed));
}

// Which of the optional keys an order call sends.
enum OrderKeys : unsigned { kWithSb = 1u << 0, kWithOrderNumber = 1u << 1 };

// keys is a bit set of OrderKeys. kWithSb adds "sb" and also moves cpExtend from "y" to "n";
// kWithOrderNumber adds "xx". Example: doDjqPayWithMoney passes kWithSb only, so it sends "sb", no
// "xx", and cpExtend under "n".
Value orderParams(const QNOptString& payType, const QNPayOrder& o, unsigned keys) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", payType);
  QNPut(p, "f", sv.userName());
  QNPut(p, "j", sv.gameID());
  QNPut(p, "d", sv.appID());
  QNPut(p, "e", sv.chanelid());
  QNPut(p, "c", sv.idfaStr());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "tr", sv.subUserName());
  QNPut(p, "p", o.money);
  QNPut(p, "b", o.realMoney);
  QNPut(p, "cid", o.cid);
  if (keys & kWithSb) QNPut(p, "sb", o.sb);
  if (keys & kWithOrderNumber) QNPut(p, "xx", o.orderNumber);
  QNPut(p, "x", o.discount);
  QNPut(p, "g", o.roleId);
  QNPut(p, "h", o.serverId);
  QNPut(p, "k", o.productName);
  QNPut(p, "l", o.productDesc);
  // The same value goes under one of two keys depending on kWithSb, never both.
  QNPut(p, (keys & kWithSb) ? "n" : "y", o.cpExtend);
  return p;
}

// The top-up keys: "z" pay type, "b" amount, "c" userName, "os", "h" advertising id, "j" gameID, "k" chanelid.
Value topUpParams(const QNOptString& type, const QNOptString& money) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", type);
  QNPut(p, "b", money);
  QNPut(p, "c", sv.userName());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "h", QNAdvertisingId());
  QNPut(p, "j", sv.gameID());
  QNPut(p, "k", sv.chanelid());
  return p;
}

}  // namespace

// Builds its own parameters instead of using orderParams. Here the role ID goes under "x", where
// orderParams puts the discount, and the order's sign is added.
void QNPayAPI::doCommonPayWithMoney(const QNPayOrder& o, std::function<void(const CommonPayRes&)> success,
                                    QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", o.payType);
  QNPut(p, "b", o.realMoney);
  QNPut(p, "f", sv.userName());
  QNPut(p, "x", o.roleId);
  QNPut(p, "h", o.serverId);
  QNPut(p, "j", sv.gameID());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "tr", sv.subUserName());
  QNPut(p, "xx", o.orderNumber);
  QNPut(p, "c", sv.idfaStr());
  QNPut(p, "d", sv.appID());
  QNPut(p, "e", sv.chanelid());
  QNPut(p, "k", o.productName);
  QNPut(p, "l", o.productDesc);
  QNPut(p, "y", o.cpExtend);
  QNPut(p, "p", o.money);
  QNPut(p, "cid", o.cid);
  QNPut(p, "sign", o.sign);
  NetWorkManager::sharedInstance().PostCouponURL(
      CommonPayURL, p,
      [success, failed](const std::optional<Value>& reply) {
        // Code 1 succeeds. Code 11 reports kSettledCode instead of the reply's text. Every other
        // code, including an undecodable reply, reports the "msg" text.
        long long code = QNStatus(reply, "code");
        if (code == 1) {
          if (success) success(CommonPayRes::responseWithDic(*reply));
        } else if (code == 11) {
          if (failed) failed(kSettledCode);
        } else if (failed) {
          failed(QNText(reply, "msg"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNPayAPI::doBuyWalletWithMoney(const QNOptString& money, const QNOptString& type,
                                    std::function<void(const AlipayInfo&)> success, QNFailedMsg failed) {
  // The caller chooses the pay type here, while the Alipay and WeChat top-ups below fix it to
  // "zfb" and "wx".
  post<AlipayInfo>(SuUserWalletURL, topUpParams(type, money), "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::doBuyPtbByAlipayWithMoney(const QNOptString& money, std::function<void(const AlipayInfo&)> success,
                                         QNFailedMsg failed) {
  post<AlipayInfo>(SuUserPtbAlipayURL, topUpParams(std::string("zfb"), money), "z", "b", std::move(success),
                   std::move(failed));
}

void QNPayAPI::doBuyPtbByWxWithMoney(const QNOptString& money, std::function<void(const NotifyServer&)> success,
                                     QNFailedMsg failed) {
  post<NotifyServer>(SuUserPtbWxURL, topUpParams(std::string("wx"), money), "z", "b", std::move(success),
                     std::move(failed));
}

// Sends the app ID, platform "ios", the SDK version, the game ID and the channel.
void QNPayAPI::doGetSdkInfo(std::function<void(const Value& data)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "x", std::string("ios"));
  QNPut(p, "v", std::string(QNSdkVersion));
  QNPut(p, "g", sv.gameID());
  QNPut(p, "f", sv.chanelid());
  NetWorkManager::sharedInstance().PostCouponURL(
      ServiceQQAndPhoneUrl, p,
      [success](const std::optional<Value>& reply) {
        // Any other code: start-up goes on without the information, silently.
        if (QNStatus(reply, "code") != 1 || !success) return;
        // A reply without "data" hands success a default-constructed Value.
        const Value* data = find(*reply, "data");
        success(data ? *data : Value());
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNPayAPI::doWalletPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                    QNFailedMsg failed) {
  // Passes no pay type, includes the order number, and reads the failure text from "c".
  post<DiscountPayWay>(WalletPayURL, orderParams(std::nullopt, order, kWithOrderNumber), "z", "c", std::move(success),
                       std::move(failed));
}

void QNPayAPI::doH5PayWithMoney(const QNPayOrder& order, std::function<void(const QuickPay&)> success,
                                QNFailedMsg failed) {
  // Uses the order's own pay type, with "code" and "msg" as the status and message keys.
  post<QuickPay>(H5PayURL, orderParams(order.payType, order, kWithOrderNumber), "code", "msg", std::move(success),
                 std::move(failed));
}

void QNPayAPI::doAlipayAppPayWithMoney(const QNPayOrder& order, const std::string& url,
                                       std::function<void(const AlipayInfo&)> success, QNFailedMsg failed) {
  // The endpoint comes from the caller. Both "sb" and "xx" are sent.
  post<AlipayInfo>(url, orderParams(std::string("zfb"), order, kWithSb | kWithOrderNumber), "z", "b",
                   std::move(success), std::move(failed));
}

void QNPayAPI::doWxPayWithMoney(const QNPayOrder& order, const std::string& url,
                                std::function<void(const WeiXinInfo&)> success, QNFailedMsg failed) {
  post<WeiXinInfo>(url, orderParams(std::string("wx"), order, kWithSb | kWithOrderNumber), "z", "b",
                   std::move(success), std::move(failed));
}

void QNPayAPI::doPtbPayWithMoney(const QNPayOrder& order, std::function<void(const PtbPay&)> success,
                                 QNFailedMsg failed) {
  // Platform-coin payment: pay type "ptb", both optional keys, and the failure text from "c".
  post<PtbPay>(PTBPayInterfaceURL, orderParams(std::string("ptb"), order, kWithSb | kWithOrderNumber), "z", "c",
               std::move(success), std::move(failed));
}

void QNPayAPI::doDjqPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                 QNFailedMsg failed) {
  // Sends "sb" but no order number, so there is no "xx".
  post<DiscountPayWay>(DiscountPayInterfaceURL, orderParams(std::string("djq"), order, kWithSb), "z", "c",
                       std::move(success), std::move(failed));
}

void QNPayAPI::doStarsPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                   QNFailedMsg failed) {
  // Same key set as the "djq" payment, with pay type "xb".
  post<DiscountPayWay>(StarsPayURL, orderParams(std::string("xb"), order, kWithSb), "z", "c", std::move(success),
                       std::move(failed));
}

void QNPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.userName());
  // Balance lookup by app ID and user name, with "z" as status and "c" as message.
  post<GetMyPtbResult>(GetMyPTBUrl, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                             QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.userName());
  // Same parameters and keys as the balance lookup, but posted to the discount endpoint with its
  // own model.
  post<GetMyDiscountResult>(GetMyDiscountUrl, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::payRecordsWithStatus(const QNOptString& status, const QNOptString& page,
                                    std::function<void(const OrderRecords&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "g", sv.gameID());
  QNPut(p, "status", status);
  // Status filter and page come from the caller and are sent as given.
  QNPut(p, "pagecode", page);
  post<OrderRecords>(OrderRecordURL, p, "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::GetPayWayssuccess(std::function<void(const PayWay&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "zz", sv.userName());
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.gameID());
  QNPut(p, "bb", sv.chanelid());
  // The user name goes under "zz" here. Success is read from "code" and the failure text from
  // "msg".
  post<PayWay>(GetPayWayURL, p, "code", "msg", std::move(success), std::move(failed));
}

}  // namespace zentu
