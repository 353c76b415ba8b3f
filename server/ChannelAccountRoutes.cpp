// The channel server's account paths: password, phone-code and token login,
// SMS codes, registration, the proposed user name, password recovery,
// real-name verification, phone binding, logout, role report and the
// online-time heartbeat.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Callers.h"
#include "server/IdNumber.h"
#include "server/LoginLimits.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

const char* kBadCredentials = "账号或密码错误";
const char* kPlayTimeOver = "您今日的游戏时间已达上限，请注意休息";

// Smallest reply shape of the login group's refusals.
Reply refuse(const char* statusKey, const char* messageKey, std::string_view message, int status = 0) {
  Value v = Value::object();
  v[statusKey] = status;
  v[messageKey] = std::string(message);
  return Reply::json(std::move(v));
}

// Both conditions must hold. An account outside the play limit may log in whatever its time played
// today.
bool playTimeExhausted(Sandbox& sandbox, const Account& account) {
  return accounts::isPlayLimited(account, sandbox.now()) &&
         accounts::playedToday(sandbox, account) >= sandbox.options().playLimitSeconds;
}

// The play-time check runs before grantLogin, so a refused login creates no grant.
Reply completeLogin(Call& call, const Account& account, std::string_view gameId) {
  Sandbox& sandbox = call.sandbox;
  if (playTimeExhausted(sandbox, account)) return refuse("z", "x", kPlayTimeOver);
  LoginGrant grant = accounts::grantLogin(sandbox, account, gameId);
  return Reply::json(accounts::loginReply(sandbox, account, grant, "登录成功"));
}

Reply passwordLogin(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string name = call.param("z");
  std::string password = call.param("b");
  std::string accountKey = loginLimits::accountKey("channel", name);
  std::string addressKey = loginLimits::addressKey(callers::clientAddress(call.request));
  // The wait check runs before any lookup or credential work. A waiting caller is refused without
  // a failure being recorded.
  if (auto wait = loginLimits::waitReason(sandbox, accountKey, addressKey)) return refuse("z", "x", *wait);
  // An empty name skips the lookup and is handled like an unknown account.
  auto account = name.empty() ? std::nullopt : accounts::byName(sandbox, name);
  // Unknown accounts and wrong passwords get the same reply after the same work.
  bool ok = false;
  if (!account) {
    accounts::burnCredentialCheck(sandbox, password);
  } else {
    // An empty password fails without calling checkCredential.
    ok = !password.empty() && accounts::checkCredential(sandbox, *account, password);
  }
  if (!ok) {
    // A failure is recorded against both the account key and the address key. A success below only
    // clears the account key.
    loginLimits::recordFailure(sandbox, accountKey, addressKey);
    return refuse("z", "x", kBadCredentials);
  }
  loginLimits::recordSuccess(sandbox, accountKey);
  return completeLogin(call, *account, call.param("d"));
}

std::string freshUsername(Sandbox& sandbox, std::string_view prefix) {
  for (;;) {
    char digits[24];
    // The random hex is reduced modulo 10^8 and zero-padded to eight digits. A value of 123 gives
    // "qn00000123". The loop repeats until no account has the name.
    std::snprintf(digits, sizeof digits, "%08lu", std::stoul(randomHex(4), nullptr, 16) % 100000000UL);
    std::string name = std::string(prefix) + digits;
    if (!accounts::byName(sandbox, name)) return name;
  }
}

Reply phoneLogin(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string phone = call.param("z");
  std::string code = call.param("i");
  if (!accounts::validPhone(phone)) return refuse("z", "x", "请输入正确的手机号");
  if (code.empty()) return refuse("z", "x", "请输入验证码");
  // The type 8 code must match the one issued by smsCode case 8. It is consumed before the account
  // lookup.
  if (!accounts::consumeSmsCode(sandbox, phone, 8, code)) return refuse("z", "x", "验证码错误或已过期");
  auto account = accounts::byPhone(sandbox, phone);
  // A number without an account is registered on the spot with a generated name and no password.
  if (!account) {
    NewAccount a;
    a.username = freshUsername(sandbox, "qn");
    a.phone = phone;
    account = accounts::create(sandbox, a);
    if (!account) return refuse("z", "x", "注册失败，请重试");
    sandbox.log(LogLevel::Info, "new account " + a.username + " for phone " + phone);
  }
  return completeLogin(call, *account, call.param("d"));
}

Reply tokenLogin(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string name = call.param("z");
  std::string token = call.param("tk");
  auto session = accounts::sessionByToken(sandbox, token);
  auto account = session ? accounts::byId(sandbox, valueInt(*session, "account_id")) : std::nullopt;
  // The session's account must also carry the name sent in "z". A live token sent with another
  // name is refused.
  if (!account || account->username != name) return refuse("z", "x", kSessionGone);
  // The old session ends before the new login is granted, so each token can be used for one
  // automatic login.
  accounts::endSession(sandbox, token);
  return completeLogin(call, *account, call.param("d"));
}

Reply smsCode(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string phone = call.param("sj");
  std::string username = call.param("username");
  std::string typeText = call.param("type");
  // Only a single character is accepted. "8" gives 8, while "10" gives -1, and a letter gives a
  // value outside 4–8; both fall to the default refusal.
  int type = typeText.size() == 1 ? typeText[0] - '0' : -1;
  auto sent = Reply::json({{"a", 1}, {"b", "验证码已发送"}});
  // These three types check the sent number. Type 7 skips this because it sends to the account's
  // stored number, which is rate-checked in its own case.
  if (type == 4 || type == 5 || type == 8) {
    if (!accounts::validPhone(phone)) return refuse("a", "b", "请输入正确的手机号");
    if (auto why = accounts::smsLimitReason(sandbox, phone)) return refuse("a", "b", *why);
  }
  switch (type) {
    case 8:  // phone-code login: any valid number (first login registers it)
      accounts::issueSmsCode(sandbox, phone, username, type);
      return sent;
    case 4:  // binding: the number must be free
      if (accounts::byPhone(sandbox, phone)) return refuse("a", "b", "该手机号已绑定其他账号");
      accounts::issueSmsCode(sandbox, phone, username, type);
      return sent;
    case 5:  // password recovery: the number must belong to an account
      if (!accounts::byPhone(sandbox, phone)) return refuse("a", "b", "该手机号未绑定账号");
      accounts::issueSmsCode(sandbox, phone, username, type);
      return sent;
    case 7: {  // unbinding: the code goes to the bound number of the caller's own account
      std::string why;
      auto account = callers::channel(call, username, &why);
      if (!account) return refuse("a", "b", why);
      if (account->phone.empty()) return refuse("a", "b", "该账号未绑定手机号");
      if (auto limited = accounts::smsLimitReason(sandbox, account->phone)) return refuse("a", "b", *limited);
      accounts::issueSmsCode(sandbox, account->phone, username, type);
      return sent;
    }
    default:
      return refuse("a", "b", "验证码类型错误");
  }
}

Reply registerAccount(Call& call) {
  Sandbox& sandbox = call.sandbox;
  NewAccount a;
  a.username = call.param("z");
  a.password = call.param("b");
  // The text of each refusal states the accepted ranges.
  if (!accounts::validUsername(a.username)) return refuse("z", "d", "用户名须为6-20位字母、数字或下划线");
  if (!accounts::validPassword(a.password)) return refuse("z", "d", "密码须为6-32位字符");
  auto account = accounts::create(sandbox, a);
  // Any failure of create, not only a taken name, returns this refusal.
  if (!account) return refuse("z", "d", "用户名已存在");
  sandbox.log(LogLevel::Info, "new account " + a.username);
  Value r = Value::object();
  r["z"] = 1;
  r["b"] = account->username;
  // The issued secret goes back under "c", which is one of the secret reply keys registered for
  // this route.
  r["c"] = accounts::issueSecret(sandbox, account->id);
  r["d"] = "注册成功";
  return Reply::json(std::move(r));
}

Reply proposeName(Call& call) {
  return Reply::json({{"z", 1}, {"b", freshUsername(call.sandbox, "qn")}});
}

Reply forgetPassword(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string phone = call.param("phone");
  std::string code = call.param("yzm");
  std::string password = call.param("password");
  if (!accounts::validPhone(phone)) return refuse("a", "b", "请输入正确的手机号");
  if (!accounts::validPassword(password)) return refuse("a", "b", "密码须为6-32位字符");
  if (code.empty()) return refuse("a", "b", "请输入验证码");
  // The validations before this line refuse without touching the code. From here on the type 5
  // code is consumed even when no account owns the number.
  if (!accounts::consumeSmsCode(sandbox, phone, 5, code)) return refuse("a", "b", "验证码错误或已过期");
  auto account = accounts::byPhone(sandbox, phone);
  if (!account) return refuse("a", "b", "该手机号未绑定账号");
  accounts::setPassword(sandbox, account->id, password);  // ends every login of the account
  return Reply::json({{"a", 1}, {"b", "密码修改成功，请重新登录"}});
}

Reply idCheck(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string name = call.param("r");
  std::string id = call.param("id");
  std::string why;
  auto account = callers::channel(call, call.param("i"), &why);
  if (!account) return refuse("z", "b", why);
  if (account->verified) return refuse("z", "b", "该账号已完成实名认证");
  if (name.empty()) return refuse("z", "b", "请输入姓名");
  // The limit counts bytes of the string, not characters.
  if (name.size() > 60) return refuse("z", "b", "姓名格式错误");
  switch (checkIdNumber(id, sandbox.now())) {
    case IdCheck::BadFormat: return refuse("z", "b", "身份证号格式错误");
    case IdCheck::BadDate: return refuse("z", "b", "身份证号出生日期无效");
    case IdCheck::BadCheckDigit: return refuse("z", "b", "身份证号校验失败");
    case IdCheck::Ok: break;
  }
  accounts::setRealName(sandbox, account->id, name, id);
  // The account is read again so that the status and limit text reflect the name just stored.
  account = accounts::byId(sandbox, account->id);
  Value r = Value::object();
  r["z"] = 1;
  r["b"] = "认证成功";
  r["frz"] = 0;
  r["nrz"] = accounts::realNameStatus(*account, sandbox.now());
  r["lmit"] = accounts::limitText(sandbox, *account);
  return Reply::json(std::move(r));
}

Reply bindPhone(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string phone = call.param("tel");
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  if (!accounts::validPhone(phone)) return refuse("a", "b", "请输入正确的手机号");
  // The number is checked for being free before the code is consumed, so a taken number leaves the
  // type 4 code usable.
  if (accounts::byPhone(sandbox, phone)) return refuse("a", "b", "该手机号已绑定其他账号");
  if (!accounts::consumeSmsCode(sandbox, phone, 4, call.param("newcode"))) return refuse("a", "b", "验证码错误或已过期");
  sandbox.storage().exec("UPDATE accounts SET phone = ? WHERE id = ?", {phone, account->id});
  return Reply::json({{"a", 1}, {"b", "绑定成功"}});
}

Reply unbindPhone(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  if (account->phone.empty()) return refuse("a", "b", "该账号未绑定手机号");
  // The type 7 code was sent by smsCode to this same stored number.
  if (!accounts::consumeSmsCode(sandbox, account->phone, 7, call.param("code"))) {
    return refuse("a", "b", "验证码错误或已过期");
  }
  sandbox.storage().exec("UPDATE accounts SET phone = NULL WHERE id = ?", {account->id});
  return Reply::json({{"a", 1}, {"b", "解绑成功"}});
}

// Ends the caller's session: its token, signs, sign-in secret and publisher tokens stop working.
Reply logout(Call& call) {
  std::string why;
  if (!callers::channel(call, call.param("z"), &why)) return refuse("z", "b", why);
  // The session ended is the one named by the request's bearer token, not any parameter.
  accounts::endSession(call.sandbox, callers::bearerToken(call.request));
  return Reply::json({{"z", 1}, {"b", "退出成功"}});
}

Reply setRole(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  // The caller may be the channel account or one of its sub accounts named by "xh".
  auto account = callers::channelOrSub(call, call.param("z"), call.param("xh"), &why);
  if (!account) return refuse("code", "msg", why);
  std::string roleId = call.param("c");
  if (roleId.empty()) return refuse("code", "msg", "角色信息不完整");
  std::string sub = call.param("xh");
  Storage& db = sandbox.storage();
  db.transaction([&] {
    // Repeating a role report with the same account, game, sub name, role and zone updates that
    // row instead of adding one.
    db.exec(
        "INSERT INTO channel_roles(account_id, game_id, sub_username, role_id, role_name, role_level, zone_id, "
        "zone_name, ext, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account_id, game_id, sub_username, role_id, zone_id) DO UPDATE SET role_name = excluded.role_name, "
        "role_level = excluded.role_level, zone_name = excluded.zone_name, ext = excluded.ext, "
        "updated_at = excluded.updated_at",
        {account->id, call.param("b"), sub, roleId, call.param("d"), call.param("e"), call.param("f"), call.param("x"),
         call.param("h"), sandbox.now()});
    // The sub-account copy is limited to rows owned by the caller's account. Both writes share one
    // transaction.
    if (!sub.empty()) {
      db.exec(
          "UPDATE sub_accounts SET role_id = ?, role_name = ?, role_level = ?, zone_name = ? "
          "WHERE username = ? AND account_id = ?",
          {roleId, call.param("d"), call.param("e"), call.param("x"), sub, account->id});
    }
  });
  return Reply::json({{"code", 1}, {"msg", "成功"}});
}

Reply heartbeat(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string token = call.param("token");
  auto session = accounts::sessionByToken(sandbox, token);
  auto account = session ? accounts::byId(sandbox, valueInt(*session, "account_id")) : std::nullopt;
  if (!account || account->username != call.param("n")) return refuse("z", "b", kSessionGone);
  double now = sandbox.now();
  // The credit is the time since the last beat, clamped to zero and the configured cap. If the cap
  // were 60, a beat after 90s credits 60 and a clock step backwards credits 0.
  double credit = now - valueDouble(*session, "last_beat");
  credit = std::clamp(credit, 0.0, sandbox.options().heartbeatCreditSeconds);
  // last_beat moves to now before play time is added, so the same interval cannot be credited
  // twice.
  sandbox.storage().exec("UPDATE sessions SET last_beat = ? WHERE id = ?", {now, valueInt(*session, "id")});
  double played = accounts::addPlayTime(sandbox, *account, credit);
  // Reaching the limit ends the session, and later beats with this token fail the session check.
  if (accounts::isPlayLimited(*account, now) && played >= sandbox.options().playLimitSeconds) {
    accounts::endSession(sandbox, token);
    sandbox.log(LogLevel::Info, "play time over for " + account->username);
    return refuse("z", "b", kPlayTimeOver);
  }
  return Reply::json({{"z", 1}, {"b", "ok"}});
}

}  // namespace

void registerChannelAccountRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  // Forwards each route to addChannel with its status/message keys and two optional lists: request
  // parameters and reply keys marked secret.
  auto add = [&](std::string_view relative, Coding coding, Handler h, const char* statusKey, const char* messageKey,
                 std::vector<std::string> secretParams = {}, std::vector<std::string> secretReplies = {}) {
    r.addChannel(relative, coding, std::move(h), statusKey, messageKey, std::move(secretParams),
                 std::move(secretReplies));
  };
  add("login/dologin", Coding::Channel, passwordLogin, "z", "x", {"b"}, {"c", "tk"});
  add("Login/telregister", Coding::Channel, phoneLogin, "z", "x", {"i"}, {"c", "tk"});
  add("Login/auto_login", Coding::Channel, tokenLogin, "z", "x", {"tk"}, {"c", "tk"});
  // This is the only route here registered with Coding::Plain; all others use Coding::Channel.
  add("Sdkhome/yzm", Coding::Plain, smsCode, "a", "b");
  add("login/register", Coding::Channel, registerAccount, "z", "d", {"b"}, {"c"});
  add("login/oneRegister", Coding::Channel, proposeName, "z", "b");
  add("Sdkhome/forgetpassword", Coding::Channel, forgetPassword, "a", "b", {"password", "yzm"});
  add("login/idcheck", Coding::Channel, idCheck, "z", "b", {"id"});
  add("Sdkhome/bdtel", Coding::Channel, bindPhone, "a", "b", {"newcode"});
  add("Sdkhome/jiebang", Coding::Channel, unbindPhone, "a", "b", {"code"});
  add("login/logout", Coding::Channel, logout, "z", "b");
  add("User/setRole", Coding::Channel, setRole, "code", "msg");
  add("login/setTime", Coding::Channel, heartbeat, "z", "b", {"token"});
}

}  // namespace zentu::sandbox
