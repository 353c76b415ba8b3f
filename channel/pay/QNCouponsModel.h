// QNCouponsModel: one coupon of the picker, read from one element of the
// server's list; every field is the "%@" text of its key (numbers become text).
#pragma once

#include <string>

#include "platform/Value.h"

namespace zentu {

struct QNCouponsModel {
  std::string gamename;
  std::string cid;
  std::string coupon_name;
  std::string pay_money;     // the spending threshold
  std::string coupon_money;  // the amount taken off
  std::string av_time;       // validity text
  std::string av;            // "1": usable for this order
  std::string gid;
  std::string condition;
  std::string money_title;

  static QNCouponsModel initWithDictionary(const Value& dic);
};

}  // namespace zentu
