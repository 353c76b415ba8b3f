// Reply models of the login and account calls (see QNLoginAPI).
#pragma once

#include "channel/core/QNBaseResponse.h"

namespace zentu {

// Login reply: "z" status, "x" message, "b" user, "c" password, "d" sign,
// "e" login time, "rz", "ic", "sid", "isck", "frz" (truth value), "nrz", "lmit".
struct LoginResult : QNBaseResponse {
  std::string userName;
  std::string urserPwd;
  std::string sign;
  std::string sinceTime;
  std::string rz;
  std::string isCancel;
  std::string sid;
  std::string isck;
  bool isMustRZ = false;
  std::string rzStatus;
  std::string lmitTime;

  static LoginResult responseWithDic(const Value& dic);
};

// Registration reply: "z" status, "b" user, "c" password, "d" message.
struct RegisterResult : QNBaseResponse {
  std::string userName;
  std::string userPwd;
  std::string sign;       // not sent by the server; stays empty
  std::string sinceTime;  // not sent by the server; stays empty

  static RegisterResult responseWithDic(const Value& dic);
};

// Real-name reply: "z" status, "b" message, "frz", "nrz", "lmit".
struct rzResult : QNBaseResponse {
  bool isMustRZ = false;
  std::string rzStatus;
  std::string lmitTime;

  static rzResult responseWithDic(const Value& dic);
};

// Notice reply: "code", "msg", and from "data": "content", "status" ("%@"
// text, so an absent status reads "(null)"), "id".
struct GetNotice : QNBaseResponse {
  std::string content;
  std::string status;
  std::string noticeId;

  static GetNotice responseWithDic(const Value& dic);
};

// Platform-coin balance: "z" status, "b" balance, "c" message.
struct GetMyPtbResult : QNBaseResponse {
  std::string ptb;

  static GetMyPtbResult responseWithDic(const Value& dic);
};

// Logout reply: "z" status, "b" message.
struct LoginOut : QNBaseResponse {
  static LoginOut responseWithDic(const Value& dic);
};

}  // namespace zentu
