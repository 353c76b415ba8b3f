/*
 * Builds a QNSuOrderModel from one list element: text fields are copied by key through QNMapText,
 * then tags are read from "fuli".
 */
#include "channel/center/QNSuOrderModel.h"

#include "channel/core/QNBaseResponse.h"
#include "common/ValueHelpers.h"

namespace zentu {

QNSuOrderModel QNSuOrderModel::responseWithDic(const Value& dic) {
  QNSuOrderModel m;
  QNMapText(m, dic,
            {{"id", &QNSuOrderModel::gid},
             {"pic1", &QNSuOrderModel::pic1},
             {"welfare", &QNSuOrderModel::welfare},
             {"booking", &QNSuOrderModel::booking},
             {"box_discount", &QNSuOrderModel::box_discount},
             {"downloadnum", &QNSuOrderModel::downloadnum},
             {"gamesize", &QNSuOrderModel::gamesize},
             {"gamename", &QNSuOrderModel::gamename}});
  // A missing or non-array "fuli" leaves the tags empty. The size check runs before the type
  // check, so the loop stops on the next element once three strings are stored.
  if (const Value* tags = find(dic, "fuli"); tags && tags->is_array()) {
    for (const Value& tag : *tags) {
      if (m.fuli.size() == kMaxTags) break;
      if (tag.is_string()) m.fuli.push_back(tag.get<std::string>());
    }
  }
  return m;
}

}  // namespace zentu
