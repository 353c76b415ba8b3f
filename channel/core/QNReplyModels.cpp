/*
 * Builds each reply model of the login and payment calls from a server reply dictionary. Every
 * responseWithDic starts from a default-constructed model, fills members through QNMapText
 * key-to-member tables, then reads nested dictionaries and arrays through the local helpers sub
 * and QNReplyText. A reply that is not a dictionary, or that lacks a key, leaves the member at its
 * default. Several models copy their own message field into the shared mesage, so callers can read
 * the message the same way for every call.
 */
#include "channel/core/QNLoginModels.h"
#include "channel/core/QNPayModels.h"
#include "common/ValueHelpers.h"

namespace zentu {

// Guards against input that is not a dictionary, such as the null that sub returns, so a lookup
// inside a missing or wrongly typed sub-dictionary gives "" instead of reading from it.
std::string QNReplyText(const Value& dic, std::string_view key) {
  if (!dic.is_object()) return {};
  return normalized(dic, key);
}

namespace {
// A flag reads false unless the reply is a dictionary and valueBool finds the key true.
bool truth(const Value& dic, std::string_view key) { return dic.is_object() && valueBool(dic, key); }
// Returns a reference to a static null when the key is missing or dic is not a dictionary, so
// callers can chain lookups without checking. The static lives as long as the program, so the
// returned reference stays valid.
const Value& sub(const Value& dic, std::string_view key) {
  static const Value kNull;
  const Value* v = dic.is_object() ? find(dic, key) : nullptr;
  return v ? *v : kNull;
}
}  // namespace

// The base model takes nothing from the reply.
QNBaseResponse QNBaseResponse::responseWithDic(const Value&) { return {}; }

LoginResult LoginResult::responseWithDic(const Value& dic) {
  LoginResult r;
  QNMapText(r, dic,
            {{"z", &LoginResult::code},
             {"x", &LoginResult::mesage},
             {"b", &LoginResult::userName},
             {"c", &LoginResult::urserPwd},
             {"d", &LoginResult::sign},
             {"e", &LoginResult::sinceTime},
             {"rz", &LoginResult::rz},
             {"ic", &LoginResult::isCancel},
             {"sid", &LoginResult::sid},
             {"isck", &LoginResult::isck}});
  // frz is read as a flag between the two text tables, and the second table adds the nrz and lmit
  // texts.
  r.isMustRZ = truth(dic, "frz");
  QNMapText(r, dic, {{"nrz", &LoginResult::rzStatus}, {"lmit", &LoginResult::lmitTime}});
  return r;
}

RegisterResult RegisterResult::responseWithDic(const Value& dic) {
  RegisterResult r;
  QNMapText(r, dic,
            {{"z", &RegisterResult::code},
             {"b", &RegisterResult::userName},
             {"c", &RegisterResult::userPwd},
             {"d", &RegisterResult::mesage}});
  return r;
}

rzResult rzResult::responseWithDic(const Value& dic) {
  rzResult r;
  QNMapText(r, dic, {{"z", &rzResult::code}, {"b", &rzResult::mesage}});
  r.isMustRZ = truth(dic, "frz");
  QNMapText(r, dic, {{"nrz", &rzResult::rzStatus}, {"lmit", &rzResult::lmitTime}});
  return r;
}

GetNotice GetNotice::responseWithDic(const Value& dic) {
  GetNotice r;
  QNMapText(r, dic, {{"code", &GetNotice::code}, {"msg", &GetNotice::mesage}});
  // When data is missing or not a dictionary, sub yields null and content and noticeId read empty.
  const Value& data = sub(dic, "data");
  r.content = QNReplyText(data, "content");
  // "%@" of the status as sent: an absent one reads "(null)".
  r.status = data.is_object() ? valueText(data, "status") : "(null)";
  r.noticeId = QNReplyText(data, "id");
  return r;
}

GetMyPtbResult GetMyPtbResult::responseWithDic(const Value& dic) {
  GetMyPtbResult r;
  QNMapText(r, dic, {{"z", &GetMyPtbResult::code}, {"b", &GetMyPtbResult::ptb}, {"c", &GetMyPtbResult::mesage}});
  return r;
}

LoginOut LoginOut::responseWithDic(const Value& dic) {
  LoginOut r;
  QNMapText(r, dic, {{"z", &LoginOut::code}, {"b", &LoginOut::mesage}});
  return r;
}

CommonPayRes CommonPayRes::responseWithDic(const Value& dic) {
  CommonPayRes r;
  QNMapText(r, dic, {{"code", &CommonPayRes::code}, {"msg", &CommonPayRes::msg}});
  // mesage mirrors msg, so the shared base field carries the game purchase message too.
  r.mesage = r.msg;
  r.h5 = QNReplyText(dic, "data");
  // A plain substring search decides this: any data text containing "alipay_sdk" marks an app
  // payment. An order string holding "alipay_sdk=..." gives isApp true, and an address without it
  // gives false.
  r.isApp = r.h5.find("alipay_sdk") != std::string::npos;
  return r;
}

AlipayInfo AlipayInfo::responseWithDic(const Value& dic) {
  AlipayInfo r;
  QNMapText(r, dic, {{"z", &AlipayInfo::code}, {"b", &AlipayInfo::mesage}, {"c", &AlipayInfo::signStr}});
  return r;
}

NotifyServer NotifyServer::responseWithDic(const Value& dic) {
  NotifyServer r;
  QNMapText(r, dic, {{"z", &NotifyServer::code}, {"c", &NotifyServer::url}, {"b", &NotifyServer::messge}});
  // The base mesage mirrors messge, so the message is found the same way as in the other models.
  r.mesage = r.messge;
  return r;
}

PtbPay PtbPay::responseWithDic(const Value& dic) {
  PtbPay r;
  QNMapText(r, dic, {{"z", &PtbPay::code}, {"c", &PtbPay::mesage}, {"b", &PtbPay::orderID}});
  return r;
}

PayWay PayWay::responseWithDic(const Value& dic) {
  PayWay r;
  QNMapText(r, dic, {{"code", &PayWay::code}, {"msg", &PayWay::mesage}});
  const Value& data = sub(dic, "data");
  // A data value that is not an array, such as an object or null, keeps the empty-array default,
  // so callers can iterate without a type check.
  if (data.is_array()) r.data = data;
  return r;
}

HelpQQAndTel HelpQQAndTel::responseWithDic(const Value& dic) {
  HelpQQAndTel r;
  QNMapText(r, dic,
            {{"qq", &HelpQQAndTel::QQ},
             {"tel", &HelpQQAndTel::TEL},
             {"ttb_rate", &HelpQQAndTel::ttbRate},
             {"libao_show", &HelpQQAndTel::libaoShow}});
  return r;
}

QuickPay QuickPay::responseWithDic(const Value& dic) {
  QuickPay r;
  QNMapText(r, dic, {{"code", &QuickPay::code}, {"msg", &QuickPay::mesage}});
  const Value& data = sub(dic, "data");
  // When data is a dictionary, both url and orderID come from it. When data is a plain text such
  // as an address, that text becomes url and orderID stays empty.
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
  QNMapText(r, dic, {{"z", &OrderRecords::code}, {"b", &OrderRecords::mesage}});
  const Value& page = sub(dic, "c");
  // A page in c that is not an array keeps the empty default list.
  if (page.is_array()) r.dataArray = page;
  // The single-record fields are read from the top level of the reply, not from the entries of c.
  QNMapText(r, dic,
            {{"orderid", &OrderRecords::orderID},
             {"amount", &OrderRecords::amount},
             {"paytype", &OrderRecords::Paytype},
             {"time", &OrderRecords::creatTime},
             {"since", &OrderRecords::creatSinceTime}});
  return r;
}

GameDetail GameDetail::responseWithDic(const Value& dic) {
  GameDetail r;
  QNMapText(r, dic,
            {{"icon", &GameDetail::iconURL},
             {"desc", &GameDetail::desc},
             {"url", &GameDetail::downLoadURL},
             {"name", &GameDetail::gameName}});
  return r;
}

DiscountPayWay DiscountPayWay::responseWithDic(const Value& dic) {
  DiscountPayWay r;
  QNMapText(r, dic, {{"z", &DiscountPayWay::code}, {"c", &DiscountPayWay::mesage}, {"b", &DiscountPayWay::orderID}});
  return r;
}

GetMyDiscountResult GetMyDiscountResult::responseWithDic(const Value& dic) {
  GetMyDiscountResult r;
  QNMapText(r, dic,
            {{"z", &GetMyDiscountResult::code},
             {"c", &GetMyDiscountResult::mesage},
             {"b", &GetMyDiscountResult::discountNum}});
  return r;
}

WeiXinInfo WeiXinInfo::responseWithDic(const Value& dic) {
  WeiXinInfo r;
  QNMapText(r, dic, {{"z", &WeiXinInfo::code}, {"b", &WeiXinInfo::mesage}});
  // A missing c, or one that is not a dictionary, leaves all seven fields empty.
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
