#include "channel/core/QNLoginModels.h"
#include "channel/core/QNPayModels.h"
#include "common/ValueHelpers.h"

namespace zentu {

std::string QNReplyText(const Value& dic, std::string_view key) {
  if (!dic.is_object()) return {};
  return normalized(dic, key);
}

namespace {
bool truth(const Value& dic, std::string_view key) { return dic.is_object() && valueBool(dic, key); }
const Value& sub(const Value& dic, std::string_view key) {
  static const Value kNull;
  const Value* v = dic.is_object() ? find(dic, key) : nullptr;
  return v ? *v : kNull;
}
}  // namespace

QNBaseResponse QNBaseResponse::responseWithDic(const Value&) { return {}; }

LoginResult LoginResult::responseWithDic(const Value& dic) {
  LoginResult r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "x");
  r.userName = QNReplyText(dic, "b");
  r.urserPwd = QNReplyText(dic, "c");
  r.sign = QNReplyText(dic, "d");
  r.sinceTime = QNReplyText(dic, "e");
  r.rz = QNReplyText(dic, "rz");
  r.isCancel = QNReplyText(dic, "ic");
  r.sid = QNReplyText(dic, "sid");
  r.isck = QNReplyText(dic, "isck");
  r.isMustRZ = truth(dic, "frz");
  r.rzStatus = QNReplyText(dic, "nrz");
  r.lmitTime = QNReplyText(dic, "lmit");
  return r;
}

RegisterResult RegisterResult::responseWithDic(const Value& dic) {
  RegisterResult r;
  r.code = QNReplyText(dic, "z");
  r.userName = QNReplyText(dic, "b");
  r.userPwd = QNReplyText(dic, "c");
  r.mesage = QNReplyText(dic, "d");
  return r;
}

rzResult rzResult::responseWithDic(const Value& dic) {
  rzResult r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "b");
  r.isMustRZ = truth(dic, "frz");
  r.rzStatus = QNReplyText(dic, "nrz");
  r.lmitTime = QNReplyText(dic, "lmit");
  return r;
}

GetNotice GetNotice::responseWithDic(const Value& dic) {
  GetNotice r;
  r.code = QNReplyText(dic, "code");
  r.mesage = QNReplyText(dic, "msg");
  const Value& data = sub(dic, "data");
  r.content = QNReplyText(data, "content");
  // "%@" of the status as sent: an absent one reads "(null)".
  r.status = data.is_object() ? valueText(data, "status") : "(null)";
  r.noticeId = QNReplyText(data, "id");
  return r;
}

GetMyPtbResult GetMyPtbResult::responseWithDic(const Value& dic) {
  GetMyPtbResult r;
  r.code = QNReplyText(dic, "z");
  r.ptb = QNReplyText(dic, "b");
  r.mesage = QNReplyText(dic, "c");
  return r;
}

LoginOut LoginOut::responseWithDic(const Value& dic) {
  LoginOut r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "b");
  return r;
}

CommonPayRes CommonPayRes::responseWithDic(const Value& dic) {
  CommonPayRes r;
  r.code = QNReplyText(dic, "code");
  r.msg = QNReplyText(dic, "msg");
  r.mesage = r.msg;
  r.h5 = QNReplyText(dic, "data");
  r.isApp = r.h5.find("alipay_sdk") != std::string::npos;
  return r;
}

AlipayInfo AlipayInfo::responseWithDic(const Value& dic) {
  AlipayInfo r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "b");
  r.signStr = QNReplyText(dic, "c");
  return r;
}

NotifyServer NotifyServer::responseWithDic(const Value& dic) {
  NotifyServer r;
  r.code = QNReplyText(dic, "z");
  r.url = QNReplyText(dic, "c");
  r.messge = QNReplyText(dic, "b");
  r.mesage = r.messge;
  return r;
}

PtbPay PtbPay::responseWithDic(const Value& dic) {
  PtbPay r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "c");
  r.orderID = QNReplyText(dic, "b");
  return r;
}

PayWay PayWay::responseWithDic(const Value& dic) {
  PayWay r;
  r.code = QNReplyText(dic, "code");
  r.mesage = QNReplyText(dic, "msg");
  const Value& data = sub(dic, "data");
  if (data.is_array()) r.data = data;
  return r;
}

HelpQQAndTel HelpQQAndTel::responseWithDic(const Value& dic) {
  HelpQQAndTel r;
  r.QQ = QNReplyText(dic, "qq");
  r.TEL = QNReplyText(dic, "tel");
  r.ttbRate = QNReplyText(dic, "ttb_rate");
  r.libaoShow = QNReplyText(dic, "libao_show");
  return r;
}

QuickPay QuickPay::responseWithDic(const Value& dic) {
  QuickPay r;
  r.code = QNReplyText(dic, "code");
  r.mesage = QNReplyText(dic, "msg");
  const Value& data = sub(dic, "data");
  if (data.is_object()) {
    r.url = QNReplyText(data, "url");
    r.orderID = QNReplyText(data, "orderid");
  } else {
    r.url = QNReplyText(dic, "data");
  }
  return r;
}

OrderRecords OrderRecords::responseWithDic(const Value& dic) {
  OrderRecords r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "b");
  const Value& page = sub(dic, "c");
  if (page.is_array()) r.dataArray = page;
  r.orderID = QNReplyText(dic, "orderid");
  r.amount = QNReplyText(dic, "amount");
  r.Paytype = QNReplyText(dic, "paytype");
  r.creatTime = QNReplyText(dic, "time");
  r.creatSinceTime = QNReplyText(dic, "since");
  return r;
}

GameDetail GameDetail::responseWithDic(const Value& dic) {
  GameDetail r;
  r.iconURL = QNReplyText(dic, "icon");
  r.desc = QNReplyText(dic, "desc");
  r.downLoadURL = QNReplyText(dic, "url");
  r.gameName = QNReplyText(dic, "name");
  return r;
}

DiscountPayWay DiscountPayWay::responseWithDic(const Value& dic) {
  DiscountPayWay r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "c");
  r.orderID = QNReplyText(dic, "b");
  return r;
}

GetMyDiscountResult GetMyDiscountResult::responseWithDic(const Value& dic) {
  GetMyDiscountResult r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "c");
  r.discountNum = QNReplyText(dic, "b");
  return r;
}

WeiXinInfo WeiXinInfo::responseWithDic(const Value& dic) {
  WeiXinInfo r;
  r.code = QNReplyText(dic, "z");
  r.mesage = QNReplyText(dic, "b");
  const Value& c = sub(dic, "c");
  r.appid = QNReplyText(c, "appid");
  r.noncestr = QNReplyText(c, "noncestr");
  r.package = QNReplyText(c, "package");
  r.partnerid = QNReplyText(c, "partnerid");
  r.prepayid = QNReplyText(c, "prepayid");
  r.sign = QNReplyText(c, "sign");
  r.timestamp = QNReplyText(c, "timestamp");
  return r;
}

}  // namespace zentu
