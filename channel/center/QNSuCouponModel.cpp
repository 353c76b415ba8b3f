/*
 * Builds a coupon record from one list element. cid and is_get are read as a number and a flag,
 * and every text field is filled through QNMapText from a table pairing each key with its member.
 */
#include "channel/center/QNSuCouponModel.h"

#include "channel/core/QNBaseResponse.h"
#include "common/ValueHelpers.h"

namespace zentu {

QNSuCouponModel QNSuCouponModel::responseWithDic(const Value& dic) {
  QNSuCouponModel m;
  m.cid = valueInt(dic, "cid");
  m.is_get = valueBool(dic, "is_get");
  QNMapText(m, dic,
            {{"gamename", &QNSuCouponModel::gamename},
             {"time", &QNSuCouponModel::time},
             {"coupon_money", &QNSuCouponModel::coupon_money},
             {"pay_money", &QNSuCouponModel::pay_money},
             {"end_time", &QNSuCouponModel::end_time},
             {"condition", &QNSuCouponModel::condition},
             {"condition2", &QNSuCouponModel::condition2},
             {"remain_counts", &QNSuCouponModel::remain_counts}});
  return m;
}

}  // namespace zentu
