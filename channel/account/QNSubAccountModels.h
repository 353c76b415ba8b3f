// The rows of the sub-account lists: QNSubViewModel (the picker in the login
// card; "id" is read as xiaohao_id) and QNSuSubNameModel (the management
// page). Texts follow "%@"; lasttime is read as a truth value.
#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu {

struct QNSubViewModel {
  std::string xiaohao_id;
  std::string nickname;
  std::string username;
  std::string sign;
  std::string login_time;
  bool lasttime = false;

  static QNSubViewModel fromDic(const Value& dic);
  // The rows of a reply array (anything else: none; non-objects are skipped).
  static std::vector<QNSubViewModel> listFrom(const Value& array);
};

struct QNSuSubNameModel {
  std::string nickname;
  std::string username;
  std::string rolename;
  std::string zonename;
  std::string rolelevel;
  bool lasttime = false;
  bool isShow = false;  // local: the role details are expanded

  static QNSuSubNameModel fromDic(const Value& dic);
  static std::vector<QNSuSubNameModel> listFrom(const Value& array);
};

// The account part of the sub-account requests: "z" user name, "c" game id,
// "e" channel id, "f" app id (absent values left out).
Value QNSubAccountParams();

// A sub-account name as the add and rename forms accept it: 1 to 8 UTF-16 units.
bool QNValidSubName(const std::string& name);

}  // namespace zentu
