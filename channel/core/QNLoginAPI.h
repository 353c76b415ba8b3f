// Signing users in and keeping the channel server informed about them.
//
// Each operation builds its parameters from its arguments and ShareVale (an
// absent value leaves its key out), posts them through NetWorkManager (coded)
// or PyxSdpNetTool (plain), reads the reply by fixed keys, updates ShareVale
// where stated, and calls exactly one of its callbacks, on the main queue
// (the heartbeat and the logout report are the stated exceptions). A reply
// that cannot be decoded takes the failure branch with empty texts.
// Stateless: class operations only. Call from the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel/core/QNLoginModels.h"
#include "channel/core/QNRequest.h"
#include "platform/Value.h"

namespace zentu {

class QNLoginAPI {
 public:
  // Transport-failure texts.
  static constexpr const char* kServerError = kQNServerError;
  static constexpr const char* kCannotConnect = "无法连接服务器";
  static constexpr const char* kTransportCode = "501";

  // Password login. On "z" = 1: iosWapBoxUrl <- "url", loginToken <- "tk", then success.
  static void LonginWithUsername(const QNOptString& userName, const QNOptString& passWorld,
                                 std::function<void(const LoginResult&)> success, QNFailed failed);
  // Phone-code login. On "z" = 1: loginToken <- "tk", iosWapBoxUrl <- "url", then success.
  static void doPhoneYzmLoginWithNumber(const QNOptString& phoneNumber, const QNOptString& code,
                                        std::function<void(const LoginResult&)> success, QNFailed failed);
  // Token login with the stored user name and token. On "z" = 1: loginToken <- "tk".
  static void doNoPwdLoginWithSuccess(std::function<void(const LoginResult&)> success, QNFailed failed);
  // SMS code (plain POST). On "a" = 1: a record whose mesage is "验证码已发送".
  static void getSdkCodeWithNumber(const QNOptString& phoneNumber, const QNOptString& name,
                                   const QNOptString& type, std::function<void(const QNBaseResponse&)> success,
                                   QNFailedMsg failed);
  static void registerNewWithUsername(const QNOptString& userName, const QNOptString& passWorld,
                                      std::function<void(const RegisterResult&)> success, QNFailedMsg failed);
  static void postRealNameToServerWithRealName(const QNOptString& realName, const QNOptString& userNumber,
                                               std::function<void(const rzResult&)> success, QNFailedMsg failed);
  static void GetNoticeWithSuccess(std::function<void(const GetNotice&)> success, QNFailed failed);
  // Logout report: nobody is told the outcome. Any decoded reply clears the
  // stored user name and login token.
  static void LonginOutSendToService();
  // Role report with "roleId", "roleName", "roleLevel", "zoneId", "zoneName", "ext".
  static void SetRoleInfoWithInfoDic(const Value& roleDic, std::function<void()> success, QNFailedMsg failed);
  // Play-time heartbeat: calls stop (reply "b") only when a decoded reply
  // says "z" != 1; success, an undecodable body and a transport failure call nothing.
  static void doUploadUserOlineTimeBlock(std::function<void(const std::string& message)> stop);

  // The saved account list: names (oldest first) in user defaults under
  // "QN_accounts", passwords in the keychain. A new login of a saved name
  // moves it to the end.
  static void userLoginInfoWriteToLocal(const LoginResult& record);
  static void userLoginInfoWriteToLocal(const std::string& userName, const std::string& urserPwd);
  // [user name, password] pairs, oldest first.
  static std::vector<std::pair<std::string, std::string>> savedAccounts();
  static std::string accountKeychainKey(const std::string& userName) { return "QN_accounts." + userName; }
};

}  // namespace zentu
