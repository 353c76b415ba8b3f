#include "channel/pay/QNCouponsModel.h"

#include "common/ValueHelpers.h"

namespace zentu {

QNCouponsModel QNCouponsModel::initWithDictionary(const Value& dic) {
  QNCouponsModel m;
  m.gamename = normalized(dic, "gamename");
  m.cid = normalized(dic, "cid");
  m.coupon_name = normalized(dic, "coupon_name");
  m.pay_money = normalized(dic, "pay_money");
  m.coupon_money = normalized(dic, "coupon_money");
  m.av_time = normalized(dic, "av_time");
  m.av = normalized(dic, "av");
  m.gid = normalized(dic, "gid");
  m.condition = normalized(dic, "condition");
  m.money_title = normalized(dic, "money_title");
  return m;
}

}  // namespace zentu
