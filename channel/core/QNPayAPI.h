// Turning a payment or a top-up into a server order.
//
// Each call builds one parameter dictionary from its arguments and ShareVale
// (absent values leave their key out), posts it through NetWorkManager,
// reads the status ("code" for the game purchase, the H5 order, the pay ways
// and the start-up information; "z" for the rest) and calls one callback on
// the main queue. Transport failures give "服务器错误" everywhere.
// Stateless: class operations only. Call from the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNPayModels.h"
#include "platform/Value.h"

namespace zentu {

// One order as the pay calls send it; an absent field leaves its key out.
struct QNPayOrder {
  QNOptString money;        // the order amount
  QNOptString realMoney;    // the price to pay after coupon and discount
  QNOptString payType;      // the pay way ("zfb", "wx", ...): game purchase and H5 only
  QNOptString cid;          // the chosen coupon
  QNOptString sb;
  QNOptString orderNumber;  // a new number per order (getOrderNumber)
  QNOptString discount;
  QNOptString roleId;
  QNOptString serverId;
  QNOptString productName;
  QNOptString productDesc;
  QNOptString cpExtend;     // the publisher order's pass-through data
  QNOptString sign;         // the publisher order's sign: game purchase only
};

class QNPayAPI {
 public:
  static constexpr const char* kServerError = kQNServerError;
  // The failure text of a game purchase the server settled without a payment step (code 11).
  static constexpr const char* kSettledCode = "11";

  // Game purchase (money, realMoney, payType, cid, orderNumber, roleId, serverId,
  // product name and description, cpExtend in "y", sign). "code" 1: success(CommonPayRes);
  // 11: failed("11"); else failed(reply "msg").
  static void doCommonPayWithMoney(const QNPayOrder& order, std::function<void(const CommonPayRes&)> success,
                                   QNFailedMsg failed);
  // Wallet top-up. "z" 1: success(AlipayInfo with reply "c"); else failed(reply "b").
  static void doBuyWalletWithMoney(const QNOptString& money, const QNOptString& type,
                                   std::function<void(const AlipayInfo&)> success, QNFailedMsg failed);
  // Platform-coin top-up through Alipay ("z" = "zfb").
  static void doBuyPtbByAlipayWithMoney(const QNOptString& money, std::function<void(const AlipayInfo&)> success,
                                        QNFailedMsg failed);
  // Platform-coin top-up through WeChat H5 ("z" = "wx").
  static void doBuyPtbByWxWithMoney(const QNOptString& money, std::function<void(const NotifyServer&)> success,
                                    QNFailedMsg failed);
  // Start-up information: "code" 1 gives reply "data"; any other code calls nothing.
  static void doGetSdkInfo(std::function<void(const Value& data)> success, QNFailedMsg failed);

  // Orders of the pay ways. Common keys: "f" userName, "j" gameID, "d" appID,
  // "e" chanelid, "c" idfaStr, "os" "ios", "tr" subUserName, "p" money,
  // "b" realMoney, "cid", "g" roleId, "h" serverId, "k"/"l" product name and
  // description, "x" discount; "xx" order number (not for vouchers and star
  // coins); "sb" and the pass-through data in "n" for the ways that take sb,
  // else the pass-through data in "y". payType is set by the call.
  static void doWalletPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                   QNFailedMsg failed);
  // H5 order with order.payType; "code" 1.
  static void doH5PayWithMoney(const QNPayOrder& order, std::function<void(const QuickPay&)> success,
                               QNFailedMsg failed);
  // url: the relative path to post to.
  static void doAlipayAppPayWithMoney(const QNPayOrder& order, const std::string& url,
                                      std::function<void(const AlipayInfo&)> success, QNFailedMsg failed);
  static void doWxPayWithMoney(const QNPayOrder& order, const std::string& url,
                               std::function<void(const WeiXinInfo&)> success, QNFailedMsg failed);
  static void doPtbPayWithMoney(const QNPayOrder& order, std::function<void(const PtbPay&)> success,
                                QNFailedMsg failed);
  static void doDjqPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                QNFailedMsg failed);
  static void doStarsPayWithMoney(const QNPayOrder& order, std::function<void(const DiscountPayWay&)> success,
                                  QNFailedMsg failed);
  // Balances: "z" appID, "b" userName.
  static void GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success, QNFailedMsg failed);
  static void GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                            QNFailedMsg failed);
  // "z" userName, "g" gameID, "status", "pagecode".
  static void payRecordsWithStatus(const QNOptString& status, const QNOptString& page,
                                   std::function<void(const OrderRecords&)> success, QNFailedMsg failed);
  // "zz" userName, "z" appID, "b" gameID, "bb" chanelid; "code" 1, the list in "data".
  static void GetPayWayssuccess(std::function<void(const PayWay&)> success, QNFailedMsg failed);
};

}  // namespace zentu
