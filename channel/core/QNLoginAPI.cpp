/*
 * Sends the channel server's login, registration, real-name, notice, logout, role and play-time
 * requests, and keeps the saved account list. Most calls post through NetWorkManager's
 * PostCouponURL; the SMS-code request goes through PyxSdpNetTool. Each reply handler compares a
 * status key with 1, and on success may write the returned token or box URL into ShareVale before
 * passing a model built from the reply to the caller. postLogin carries that flow for the password
 * and phone-code logins. Saved account names live in user defaults, and their passwords live in
 * QNKeyChain under accountKeychainKey.
 */
#include "channel/core/QNLoginAPI.h"

#include "channel/core/NetWorkManager.h"
#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNKeyChain.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"

namespace zentu {

namespace {

// A ShareVale value from a reply: absent or null clears it.
QNOptString replyValue(const Value& reply, const char* key) {
  const Value* v = find(reply, key);
  if (!v || v->is_null()) return std::nullopt;
  return normalized(*v);
}

// tokenFirst only chooses which of the two ShareVale writes happens first. transportText is the
// message passed to failed, together with kTransportCode, when the request itself fails.
void postLogin(const char* path, Value params, bool tokenFirst, const char* transportText,
               std::function<void(const LoginResult&)> success, QNFailed failed) {
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params,
      [tokenFirst, success, failed](const std::optional<Value>& reply) {
        // *reply is dereferenced only once "z" reads 1. Any other outcome goes to failed with the
        // "x" text as the message and the "z" text as the code.
        if (QNStatus(reply, "z") == 1) {
          ShareVale& sv = ShareVale::sharedInstance();
          // Both branches write the same two fields from the same reply keys; an absent or null
          // key clears its field.
          if (tokenFirst) {
            sv.setLoginToken(replyValue(*reply, "tk"));
            sv.setIosWapBoxUrl(replyValue(*reply, "url"));
          } else {
            sv.setIosWapBoxUrl(replyValue(*reply, "url"));
            sv.setLoginToken(replyValue(*reply, "tk"));
          }
          if (success) success(LoginResult::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, "x"), QNText(reply, "z"));
        }
      },
      [failed, transportText](const QNNetError&) {
        if (failed) failed(transportText, QNLoginAPI::kTransportCode);
      });
}

}  // namespace

// Sends "z" user and "b" password plus the device keys. tokenFirst is false, so the box URL is
// stored before the token.
void QNLoginAPI::LonginWithUsername(const QNOptString& userName, const QNOptString& passWorld,
                                    std::function<void(const LoginResult&)> success, QNFailed failed) {
  Value p = Value::object();
  QNPut(p, "z", userName);
  QNPut(p, "b", passWorld);
  QNPutLoginDevice(p);
  postLogin(LoginURL, std::move(p), false, kServerError, std::move(success), std::move(failed));
}

// Adds the app version "h" and the code "i". tokenFirst is true, so the token is stored before the
// box URL.
void QNLoginAPI::doPhoneYzmLoginWithNumber(const QNOptString& phoneNumber, const QNOptString& code,
                                           std::function<void(const LoginResult&)> success, QNFailed failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", phoneNumber);
  QNPutLoginDevice(p);
  QNPut(p, "h", sv.version());
  QNPut(p, "i", code);
  postLogin(PhoneYzmLoginURL, std::move(p), true, kServerError, std::move(success), std::move(failed));
}

// Relies on a user name and token already stored in ShareVale by an earlier login, and sends an
// empty password under "b".
void QNLoginAPI::doNoPwdLoginWithSuccess(std::function<void(const LoginResult&)> success, QNFailed failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "b", std::string());
  QNPutLoginDevice(p);
  QNPut(p, "tk", sv.loginToken());
  NetWorkManager::sharedInstance().PostCouponURL(
      QuickLoginURL, p,
      [success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, "z") == 1) {
          // Only the token is replaced here, and the box URL is left as it was. A reply without
          // "tk" clears the token.
          ShareVale::sharedInstance().setLoginToken(replyValue(*reply, "tk"));
          if (success) success(LoginResult::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, "x"), QNText(reply, "z"));
        }
      },
      [failed](const QNNetError&) {
        // Unlike the other calls, a transport failure here reports kCannotConnect rather than
        // kServerError.
        if (failed) failed(kCannotConnect, kTransportCode);
      });
}

// Uses the plain tool, whose success hands over a bare Value, with status key "a" and failure
// message key "b".
void QNLoginAPI::getSdkCodeWithNumber(const QNOptString& phoneNumber, const QNOptString& name,
                                      const QNOptString& type, std::function<void(const QNBaseResponse&)> success,
                                      QNFailedMsg failed) {
  Value p = Value::object();
  QNPut(p, "sj", phoneNumber);
  QNPut(p, "username", name);
  QNPut(p, "type", type);
  PyxSdpNetTool::sharedTool().PostWithURLString(
      SdkYzmURL, p,
      [success, failed](const Value& json) {
        // Wrapping the Value in an optional lets the same QNStatus and QNText helpers read it.
        std::optional<Value> reply = json;
        if (QNStatus(reply, "a") == 1) {
          QNBaseResponse r;
          r.mesage = "验证码已发送";
          if (success) success(r);
        } else if (failed) {
          failed(QNText(reply, "b"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

// Sends the same keys as the password login plus the version "h", and changes no ShareVale state.
// The failure message comes from "d".
void QNLoginAPI::registerNewWithUsername(const QNOptString& userName, const QNOptString& passWorld,
                                         std::function<void(const RegisterResult&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", userName);
  QNPut(p, "b", passWorld);
  QNPutLoginDevice(p);
  QNPut(p, "h", sv.version());
  NetWorkManager::sharedInstance().PostCouponURL(
      RegisterURL, p,
      [success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, "z") == 1) {
          if (success) success(RegisterResult::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, "d"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

// Sends the ID number under "id" and the name under "r", along with the stored user name and game
// ID. The failure message is read from "b".
void QNLoginAPI::postRealNameToServerWithRealName(const QNOptString& realName, const QNOptString& userNumber,
                                                  std::function<void(const rzResult&)> success,
                                                  QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "id", userNumber);
  QNPut(p, "r", realName);
  QNPut(p, "i", sv.userName());
  QNPut(p, "g", sv.gameID());
  NetWorkManager::sharedInstance().PostCouponURL(
      PostRealNameURL, p,
      [success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, "z") == 1) {
          if (success) success(rzResult::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, "b"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNLoginAPI::GetNoticeWithSuccess(std::function<void(const GetNotice&)> success, QNFailed failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "b", sv.chanelid());
  QNPut(p, "c", sv.gameID());
  NetWorkManager::sharedInstance().PostCouponURL(
      NewNoticeURL, p,
      [success, failed](const std::optional<Value>& reply) {
        // The status key is "code". On failure the message is a fixed text, and the reply's code
        // goes out as the second argument.
        if (QNStatus(reply, "code") == 1) {
          if (success) success(GetNotice::responseWithDic(*reply));
        } else if (failed) {
          failed("获取失败", QNText(reply, "code"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError, kTransportCode);
      });
}

void QNLoginAPI::LonginOutSendToService() {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "b", sv.phoneType());
  QNPut(p, "c", sv.gameID());
  QNPut(p, "e", sv.chanelid());
  QNPut(p, "f", sv.appID());
  QNPut(p, "h", sv.version());
  QNPut(p, "d", QNAdvertisingId());
  NetWorkManager::sharedInstance().PostCouponURL(
      LogOutURL, p,
      [](const std::optional<Value>& reply) {
        // Only an undecodable reply stops here. Any decoded reply, whatever its status, clears the
        // session.
        if (!reply) return;
        ShareVale& sv = ShareVale::sharedInstance();
        // The user name is set to an empty string, while the token below becomes absent.
        sv.setUserName(std::string());
        // The session token is worthless once the server has seen the logout.
        sv.setLoginToken(std::nullopt);
      },
      [](const QNNetError&) {});
}

void QNLoginAPI::SetRoleInfoWithInfoDic(const Value& roleDic, std::function<void()> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  // Yields nullptr when roleDic is not an object or the key is missing or null, so that key is
  // left out of the request. Present values are copied unchanged.
  auto role = [&](const char* key) -> const Value* {
    const Value* v = roleDic.is_object() ? find(roleDic, key) : nullptr;
    return v && !v->is_null() ? v : nullptr;
  };
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "b", sv.gameID());
  // Maps each request key to the role field it is filled from.
  const std::pair<const char*, const char*> roleKeys[] = {
      {"c", "roleId"}, {"d", "roleName"}, {"e", "roleLevel"}, {"f", "zoneId"}, {"x", "zoneName"}, {"h", "ext"}};
  for (const auto& [key, roleKey] : roleKeys)
    if (const Value* v = role(roleKey)) p[key] = *v;
  QNPut(p, "i", sv.appID());
  QNPut(p, "xh", sv.subUserName());
  NetWorkManager::sharedInstance().PostCouponURL(
      ChangeRoleinfo, p,
      [success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, "code") == 1) {
          if (success) success();
        } else if (failed) {
          // The failure message is fixed and does not read the reply.
          failed("信息错误");
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNLoginAPI::doUploadUserOlineTimeBlock(std::function<void(const std::string& message)> stop) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "n", sv.userName());
  QNPut(p, "g", sv.gameID());
  QNPut(p, "c", sv.phoneType());
  // Sends the stored login token, so a heartbeat before any login goes out without it.
  QNPut(p, "token", sv.loginToken());
  NetWorkManager::sharedInstance().PostCouponURL(
      UploadTimeURL, p,
      [stop](const std::optional<Value>& reply) {
        // Only the server's own answer ends play: a body that does not decode
        // (a proxy's error page, a cut reply) is treated like no reply at all.
        if (!reply) return;
        if (QNStatus(reply, "z") != 1 && stop) stop(QNText(reply, "b"));
      },
      [](const QNNetError&) {});
}

void QNLoginAPI::userLoginInfoWriteToLocal(const LoginResult& record) {
  // Saves the record's user name and password fields.
  userLoginInfoWriteToLocal(record.userName, record.urserPwd);
}

void QNLoginAPI::userLoginInfoWriteToLocal(const std::string& userName, const std::string& urserPwd) {
  UserDefaults& ud = UserDefaults::standard();
  std::optional<Value> stored = ud.objectForKey("QN_accounts");
  // A missing or non-array stored value starts an empty list, which then replaces it.
  Value list = stored && stored->is_array() ? *stored : Value::array();
  // Removes only the first entry whose first element equals userName. The break is needed because
  // erase invalidates it. Example: [["a",""],["b",""]] with "a" becomes [["b",""]] before the
  // push.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->is_array() && !it->empty() && (*it)[0].is_string() && (*it)[0].get<std::string>() == userName) {
      list.erase(it);
      break;
    }
  }
  // The password goes to the keychain; the list keeps the pair's shape with an empty secret.
  list.push_back(Value::array({userName, ""}));
  // The keychain write happens before the list is stored, and its outcome is not checked.
  QNKeyChain::save(accountKeychainKey(userName), urserPwd);
  ud.setObject("QN_accounts", list);
  // Forces the updated list out to user defaults storage.
  ud.synchronize();
}

std::vector<std::pair<std::string, std::string>> QNLoginAPI::savedAccounts() {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<Value> stored = UserDefaults::standard().objectForKey("QN_accounts");
  if (!stored || !stored->is_array()) return out;
  for (const Value& pair : *stored) {
    // Entries that are not arrays, are empty, or lack a string name are skipped.
    if (!pair.is_array() || pair.empty() || !pair[0].is_string()) continue;
    std::string name = pair[0].get<std::string>();
    std::optional<Value> pwd = QNKeyChain::load(accountKeychainKey(name));
    // A missing or non-string keychain value gives an empty password, and the name is still
    // listed.
    out.emplace_back(name, pwd && pwd->is_string() ? pwd->get<std::string>() : std::string());
  }
  return out;
}

}  // namespace zentu
