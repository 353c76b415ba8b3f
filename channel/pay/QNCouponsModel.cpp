/*
 * Builds a coupon model from one element of the server's coupon list. Each listed key is copied
 * into the field of the same name.
 */
#include "channel/pay/QNCouponsModel.h"

#include "channel/core/QNBaseResponse.h"
#include "common/ValueHelpers.h"

namespace zentu {

QNCouponsModel QNCouponsModel::initWithDictionary(const Value& dic) {
  QNCouponsModel m;
  // Only these ten keys are read; anything else in the element is ignored.
  QNMapText(m, dic,
            {{"gamename", &QNCouponsModel::gamename},
             {"cid", &QNCouponsModel::cid},
             {"coupon_name", &QNCouponsModel::coupon_name},
             {"pay_money", &QNCouponsModel::pay_money},
             {"coupon_money", &QNCouponsModel::coupon_money},
             {"av_time", &QNCouponsModel::av_time},
             {"av", &QNCouponsModel::av},
             {"gid", &QNCouponsModel::gid},
             {"condition", &QNCouponsModel::condition},
             {"money_title", &QNCouponsModel::money_title}});
  return m;
}

}  // namespace zentu
