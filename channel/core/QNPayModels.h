// Reply models of the payment calls (see QNPayAPI).
#pragma once

#include "channel/core/QNBaseResponse.h"

namespace zentu {

// Game purchase: "msg"; h5 = "%@" text of "data" (empty when absent or null);
// isApp when h5 holds an Alipay order string ("alipay_sdk").
struct CommonPayRes : QNBaseResponse {
  bool isApp = false;
  std::string h5;
  std::string msg;

  static CommonPayRes responseWithDic(const Value& dic);
};

// Alipay order string in "c".
struct AlipayInfo : QNBaseResponse {
  std::string signStr;

  static AlipayInfo responseWithDic(const Value& dic);
};

// WeChat H5 top-up: "c" address, "b" message.
struct NotifyServer : QNBaseResponse {
  std::string messge;
  std::string url;

  static NotifyServer responseWithDic(const Value& dic);
};

// Platform-coin order: "z" status, "c" message, "b" order id.
struct PtbPay : QNBaseResponse {
  std::string orderID;

  static PtbPay responseWithDic(const Value& dic);
};

// Pay ways: the list in "data" (an empty list when it is not an array).
struct PayWay : QNBaseResponse {
  Value data = Value::array();

  static PayWay responseWithDic(const Value& dic);
};

// Customer service: "qq", "tel", "ttb_rate", "libao_show" of the dictionary given.
struct HelpQQAndTel : QNBaseResponse {
  std::string QQ;
  std::string TEL;
  std::string ttbRate;
  std::string libaoShow;

  static HelpQQAndTel responseWithDic(const Value& dic);
};

// H5 order: "code" status, "msg" message; url = "%@" text of "data" when it is
// not a dictionary, else data "url"; orderID = data "orderid".
struct QuickPay : QNBaseResponse {
  std::string url;
  std::string orderID;

  static QuickPay responseWithDic(const Value& dic);
};

// Payment records: "z" status, "b" message, the page in "c" (dataArray); a
// single record's "orderid", "amount", "paytype", "time", "since".
struct OrderRecords : QNBaseResponse {
  Value dataArray = Value::array();
  std::string orderID;
  std::string amount;
  std::string Paytype;
  std::string creatTime;
  std::string creatSinceTime;

  static OrderRecords responseWithDic(const Value& dic);
};

// A game's page: "icon", "desc", "url", "name".
struct GameDetail : QNBaseResponse {
  std::string iconURL;
  std::string desc;
  std::string downLoadURL;
  std::string gameName;

  static GameDetail responseWithDic(const Value& dic);
};

// Voucher, star-coin or wallet order: "z" status, "c" message, "b" order id.
struct DiscountPayWay : QNBaseResponse {
  std::string orderID;

  static DiscountPayWay responseWithDic(const Value& dic);
};

// Voucher balance: "z" status, "c" message, "b" amount.
struct GetMyDiscountResult : QNBaseResponse {
  std::string discountNum;

  static GetMyDiscountResult responseWithDic(const Value& dic);
};

// WeChat app-pay parameters: "z" status, "b" message, the fields from the
// dictionary in "c" under their own names.
struct WeiXinInfo : QNBaseResponse {
  std::string appid;
  std::string noncestr;
  std::string package;
  std::string partnerid;
  std::string prepayid;
  std::string sign;
  std::string timestamp;

  static WeiXinInfo responseWithDic(const Value& dic);
};

}  // namespace zentu
