// QNSuOrderModel: one game of the booking lists, read by key name from one
// element of the server's list, except gid <- "id". fuli holds at most three
// short tags (a longer list is cut; elements that are not text are skipped).
#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu {

struct QNSuOrderModel {
  static constexpr std::size_t kMaxTags = 3;

  std::string gid;
  std::string pic1;  // icon address
  std::string welfare;
  std::string booking;
  std::string box_discount;
  std::string downloadnum;
  std::string gamesize;
  std::string gamename;
  std::vector<std::string> fuli;

  static QNSuOrderModel responseWithDic(const Value& dic);
};

}  // namespace zentu
