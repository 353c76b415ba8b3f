/*
 * Parses sub-account rows from reply objects, builds the account parameters common to the
 * sub-account requests, and checks the length of sub-account names.
 */
#include "channel/account/QNSubAccountModels.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/QNBaseResponse.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"

namespace zentu {

namespace {
// Shared by both listFrom functions. Anything other than an array gives no rows, and elements that
// are not objects are dropped, so [{..}, 3, {..}] gives two models.
template <class Model>
std::vector<Model> rowsOf(const Value& array) {
  std::vector<Model> rows;
  if (!array.is_array()) return rows;
  for (const auto& row : array) {
    if (row.is_object()) rows.push_back(Model::fromDic(row));
  }
  return rows;
}
}  // namespace

QNSubViewModel QNSubViewModel::fromDic(const Value& dic) {
  QNSubViewModel m;
  QNMapText(m, dic,
            {{"id", &QNSubViewModel::xiaohao_id},
             {"nickname", &QNSubViewModel::nickname},
             {"username", &QNSubViewModel::username},
             {"sign", &QNSubViewModel::sign},
             {"login_time", &QNSubViewModel::login_time}});
  m.lasttime = valueBool(dic, "lasttime");
  return m;
}

std::vector<QNSubViewModel> QNSubViewModel::listFrom(const Value& array) { return rowsOf<QNSubViewModel>(array); }

QNSuSubNameModel QNSuSubNameModel::fromDic(const Value& dic) {
  QNSuSubNameModel m;
  QNMapText(m, dic,
            {{"nickname", &QNSuSubNameModel::nickname},
             {"username", &QNSuSubNameModel::username},
             {"rolename", &QNSuSubNameModel::rolename},
             {"zonename", &QNSuSubNameModel::zonename},
             {"rolelevel", &QNSuSubNameModel::rolelevel}});
  m.lasttime = valueBool(dic, "lasttime");
  return m;
}

std::vector<QNSuSubNameModel> QNSuSubNameModel::listFrom(const Value& array) { return rowsOf<QNSuSubNameModel>(array); }

Value QNSubAccountParams() {
  auto& sv = ShareVale::sharedInstance();
  Value params = Value::object();
  QNPut(params, "z", sv.userName());
  QNPut(params, "c", sv.gameID());
  QNPut(params, "e", sv.chanelid());
  QNPut(params, "f", sv.appID());
  return params;
}

bool QNValidSubName(const std::string& name) {
  const auto units = QNUtf16Length(name);
  // Counting UTF-16 units means "abcdefgh" (8) passes and nine ASCII letters fail. An empty name
  // is refused, and a character outside the Basic Multilingual Plane counts as 2.
  return units >= 1 && units <= 8;
}

}  // namespace zentu
