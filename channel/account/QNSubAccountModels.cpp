#include "channel/account/QNSubAccountModels.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"

namespace zentu {

namespace {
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
  m.xiaohao_id = normalized(dic, "id");
  m.nickname = normalized(dic, "nickname");
  m.username = normalized(dic, "username");
  m.sign = normalized(dic, "sign");
  m.login_time = normalized(dic, "login_time");
  m.lasttime = valueBool(dic, "lasttime");
  return m;
}

std::vector<QNSubViewModel> QNSubViewModel::listFrom(const Value& array) { return rowsOf<QNSubViewModel>(array); }

QNSuSubNameModel QNSuSubNameModel::fromDic(const Value& dic) {
  QNSuSubNameModel m;
  m.nickname = normalized(dic, "nickname");
  m.username = normalized(dic, "username");
  m.rolename = normalized(dic, "rolename");
  m.zonename = normalized(dic, "zonename");
  m.rolelevel = normalized(dic, "rolelevel");
  m.lasttime = valueBool(dic, "lasttime");
  return m;
}

std::vector<QNSuSubNameModel> QNSuSubNameModel::listFrom(const Value& array) {
  return rowsOf<QNSuSubNameModel>(array);
}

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
  return units >= 1 && units <= 8;
}

}  // namespace zentu
