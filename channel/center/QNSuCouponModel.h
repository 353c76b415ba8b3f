// QNSuCouponModel: one coupon row of the coupon centre and of "my coupons",
// read by key name from one element of the server's list. Text fields take
// the "%@" text of their key (numbers become text); cid is the offer's id,
// isGet whether the player already claimed it.
#pragma once

#include <string>

#include "platform/Value.h"

namespace zentu {

struct QNSuCouponModel {
  std::string gamename;
  std::string time;
  long long cid = 0;
  std::string coupon_money;  // the amount taken off
  std::string pay_money;     // the spending threshold
  bool is_get = false;
  std::string end_time;
  std::string condition;
  std::string condition2;
  std::string remain_counts;

  static QNSuCouponModel responseWithDic(const Value& dic);
};

}  // namespace zentu
