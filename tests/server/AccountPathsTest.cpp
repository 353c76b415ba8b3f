// The channel server's account paths through the real codings: success and
// failure replies, credentials, SMS codes, real names, play time.
#include <gtest/gtest.h>

#include "SandboxFixture.h"
#include "common/ValueHelpers.h"
#include "server/IdNumber.h"
#include "server/Secrets.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

// Each test in this suite runs once for each Via value, so every path is checked through the
// direct, in-process and HTTP codings.
class AccountPaths : public ::testing::TestWithParam<Via> {
 protected:
  SandboxFixture f{GetParam()};
};

// Builds a 17-character ID prefix: a 6-digit prefix, the 8-digit birth date and a 3-digit
// sequence. It then appends the check character computed from those 17 characters, giving 18.
std::string idFor(const std::string& birth) {
  std::string first = "110101" + birth + "456";
  return first + idCheckCharacter(first);
}

// Every listed field is a string, except frz, which is an integer.
TEST_P(AccountPaths, PasswordLoginAnswersEveryFieldTheLoginScreensRead) {
  Value r = f.login("adult01");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["z"], 1);
  for (const char* key : {"x", "b", "c", "d", "e", "tk", "url", "rz", "ic", "sid", "isck", "nrz", "lmit"}) {
    ASSERT_TRUE(r.contains(key)) << key;
    EXPECT_TRUE(r[key].is_string()) << key;
  }
  EXPECT_TRUE(r["frz"].is_number_integer());
  EXPECT_EQ(r["b"], "adult01");
  EXPECT_EQ(r["e"], "1700000000");
  EXPECT_EQ(r["rz"], "0");
  EXPECT_EQ(r["isck"], "1");
  EXPECT_EQ(r["nrz"], "1");
  EXPECT_EQ(r["lmit"], "");
  // "c" is a sign-in secret, never the password itself.
  EXPECT_NE(r["c"], "sandbox123");
  // The secret is 32 characters long and differs from the seeded password.
  EXPECT_EQ(r["c"].get<std::string>().size(), 32u);
}

// A wrong password, an unknown name and empty input all get the same reply, so the reply does not
// show whether the account exists.
TEST_P(AccountPaths, RefusedLoginsLookTheSameWhetherOrNotTheAccountExists) {
  Value wrong = f.login("adult01", "wrong-password");
  Value unknown = f.login("nobody_here", "wrong-password");
  Value empty = f.login("", "");
  EXPECT_EQ(wrong, (Value{{"z", 0}, {"x", "账号或密码错误"}}));
  EXPECT_EQ(unknown, wrong);
  EXPECT_EQ(empty, wrong);
}

// Names each instantiation after its Via value, so failures show which coding ran.
INSTANTIATE_TEST_SUITE_P(Sandbox, AccountPaths, ::testing::Values(Via::Direct, Via::InProcess, Via::Http),
                         [](const auto& info) { return std::string(viaName(info.param)); });

// A secret from one login signs in again, but only for its own account. Each login issues a new
// secret.
TEST(AccountLogin, TheSignInSecretSignsInAgainUntilThePasswordChanges) {
  SandboxFixture f;
  Value first = f.login("adult01");
  std::string secret = first["c"];
  Value again = f.login("adult01", secret);
  ASSERT_EQ(again["z"], 1);
  EXPECT_NE(again["c"], secret);  // each login hands out a fresh secret
  EXPECT_EQ(f.login("unverified01", secret)["z"], 0);  // bound to its own account

  // Password recovery retires every secret handed out before.
  ASSERT_EQ(f.plain("Sdkhome/yzm", {{"sj", "13800000001"}, {"username", ""}, {"type", "5"}})->at("a"), 1);
  std::string code = f.sandbox().storage().queryOne("SELECT code FROM sms_codes ORDER BY id DESC")->at("code");
  auto reset = f.channel("Sdkhome/forgetpassword", {{"phone", "13800000001"}, {"yzm", code}, {"password", "newpass1"}});
  ASSERT_EQ(reset->at("a"), 1) << reset->dump();
  // After the reset, both the old secret and the old password are refused; only the new password
  // signs in.
  EXPECT_EQ(f.login("adult01", secret)["z"], 0);
  EXPECT_EQ(f.login("adult01", "sandbox123")["z"], 0);
  EXPECT_EQ(f.login("adult01", "newpass1")["z"], 1);
}

// The salt is 32 characters with a positive iteration count, and two accounts get different salts.
// No stored account row contains the plain password.
TEST(AccountLogin, PasswordsAndSecretsAreStoredOnlyAsSaltedHashes) {
  SandboxFixture f;
  std::string secret = f.login("adult01")["c"];
  auto row = f.sandbox().storage().queryOne("SELECT pw_salt, pw_hash, pw_iter FROM accounts WHERE username='adult01'");
  EXPECT_EQ(row->at("pw_salt").get<std::string>().size(), 32u);
  EXPECT_GT(row->at("pw_iter").get<long long>(), 0);
  auto other = f.sandbox().storage().queryOne("SELECT pw_salt FROM accounts WHERE username='minor01'");
  EXPECT_NE(row->at("pw_salt"), other->at("pw_salt"));
  for (const Value& r : f.sandbox().storage().query("SELECT * FROM accounts")) {
    EXPECT_EQ(r.dump().find("sandbox123"), std::string::npos);
  }
  for (const Value& r : f.sandbox().storage().query("SELECT * FROM sessions")) {
    // Searches for the secret's last 24 characters (from index 8 of 32), so even a partial copy in
    // a session row would be caught.
    EXPECT_EQ(r.dump().find(secret.substr(8)), std::string::npos);
  }
  // Exactly one session row stores the SHA-256 hex of the secret.
  EXPECT_EQ(f.sandbox().storage().queryOne("SELECT COUNT(*) AS n FROM sessions WHERE secret_hash = ?", {sha256Hex(secret)})->at("n"), 1);
}

// The cases run in order on one sandbox, so the second "player01" hits the duplicate rule. "short"
// has 5 characters, "bad name!" has a space and "!", and "12345" is a 5-character password.
TEST(AccountLogin, RegistrationRepliesAndRules) {
  SandboxFixture f;
  struct Case {
    std::string name, password;
    Value expected;  // the whole reply, except "c" on success
  } cases[] = {
      {"player01", "secret1", {{"z", 1}, {"b", "player01"}, {"d", "注册成功"}}},
      {"player01", "secret1", {{"z", 0}, {"d", "用户名已存在"}}},
      {"short", "secret1", {{"z", 0}, {"d", "用户名须为6-20位字母、数字或下划线"}}},
      {"bad name!", "secret1", {{"z", 0}, {"d", "用户名须为6-20位字母、数字或下划线"}}},
      {"player02", "12345", {{"z", 0}, {"d", "密码须为6-32位字符"}}},
  };
  for (const Case& c : cases) {
    auto r = f.channel("login/register", {{"z", c.name}, {"b", c.password}, {"c", "3"}, {"d", "1001"}});
    ASSERT_TRUE(r) << c.name;
    Value got = *r;
    // A successful reply carries a new 32-character secret. It is removed before comparing, since
    // its value is not fixed.
    if (got["z"] == 1) {
      EXPECT_EQ(got["c"].get<std::string>().size(), 32u);
      got.erase("c");
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(f.login("player01", "secret1")["z"], 1);
  // The proposed name is free and passes the registration rules.
  auto proposed = f.channel("login/oneRegister", {{"z", "2001"}});
  ASSERT_EQ(proposed->at("z"), 1);
  std::string name = proposed->at("b");
  EXPECT_EQ(f.channel("login/register", {{"z", name}, {"b", "secret1"}})->at("z"), 1);
}

// Type 8 accepts any well-formed number, type 4 only a number no account has bound, and type 5
// only a bound one. Type 7 uses the caller's own bound number, and any other type is refused.
TEST(SmsCodes, EachTypeHasItsOwnRule) {
  SandboxFixture f;
  // Type 7 goes to the bound number of the caller's own account (a registered account has none).
  f.channel("login/register", {{"z", "nophone_user"}, {"b", "secret12"}});
  f.login("nophone_user", "secret12");
  f.login("adult01");
  struct Case {
    const char* phone;
    const char* user;
    const char* type;
    Value reply;
  } cases[] = {
      {"13912345678", "", "8", {{"a", 1}, {"b", "验证码已发送"}}},
      {"1391234567", "", "8", {{"a", 0}, {"b", "请输入正确的手机号"}}},
      {"13912345678", "", "4", {{"a", 1}, {"b", "验证码已发送"}}},
      {"13800000001", "", "4", {{"a", 0}, {"b", "该手机号已绑定其他账号"}}},
      {"13800000001", "", "5", {{"a", 1}, {"b", "验证码已发送"}}},
      {"13912345678", "", "5", {{"a", 0}, {"b", "该手机号未绑定账号"}}},
      {"", "adult01", "7", {{"a", 1}, {"b", "验证码已发送"}}},
      {"", "nophone_user", "7", {{"a", 0}, {"b", "该账号未绑定手机号"}}},
      {"13912345678", "", "9", {{"a", 0}, {"b", "验证码类型错误"}}},
      {"13912345678", "", "", {{"a", 0}, {"b", "验证码类型错误"}}},
  };
  for (const Case& c : cases) {
    f.actAs(c.user);
    auto r = f.plain("Sdkhome/yzm", {{"sj", c.phone}, {"username", c.user}, {"type", c.type}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.reply) << c.phone << " type " << c.type;
  }
  // Every code sent is in the log and in the console's state; type 7 goes to the bound number.
  Value state = f.admin("state", {});
  // Four cases succeed, so four codes are stored. Entry 0 is the type-7 code, the last one sent,
  // which shows the state lists the newest first.
  ASSERT_EQ(state["sms"].size(), 4u);
  for (const Value& s : state["sms"]) EXPECT_TRUE(f.logged("SMS code " + s["code"].get<std::string>())) << s.dump();
  EXPECT_EQ(state["sms"][0]["phone"], "13800000001");
  EXPECT_EQ(state["sms"][0]["type"], 7);
}

// The fixed code lets the test know what was sent. A code is refused before any send and refused
// when wrong; the right one registers the number, and a second use fails.
TEST(SmsCodes, PhoneLoginSpendsTheCodeOnceAndRegistersNewNumbers) {
  SandboxOptions options;
  options.fixedSmsCode = "246810";
  SandboxFixture f(Via::Direct, options);
  auto phoneLogin = [&](const char* phone, const char* code) {
    return *f.channel("Login/telregister", {{"z", phone}, {"c", "3"}, {"d", "1001"}, {"i", code}});
  };
  EXPECT_EQ(phoneLogin("13912345678", "246810")["x"], "验证码错误或已过期");  // none sent yet
  f.plain("Sdkhome/yzm", {{"sj", "13912345678"}, {"type", "8"}});
  EXPECT_EQ(phoneLogin("13912345678", "000000")["z"], 0);
  Value ok = phoneLogin("13912345678", "246810");
  ASSERT_EQ(ok["z"], 1);
  // The new account has no real name, so rz is "1".
  EXPECT_EQ(ok["rz"], "1");  // a new account has no real name yet
  EXPECT_EQ(phoneLogin("13912345678", "246810")["z"], 0);  // spent
  // A bound number signs into its account; an expired code does not.
  f.plain("Sdkhome/yzm", {{"sj", "13800000003"}, {"type", "8"}});
  EXPECT_EQ(phoneLogin("13800000003", "246810")["b"], "minor01");
  f.plain("Sdkhome/yzm", {{"sj", "13800000003"}, {"type", "8"}});
  // After 301 seconds the freshly sent code no longer signs in.
  f.advance(301);
  EXPECT_EQ(phoneLogin("13800000003", "246810")["z"], 0);
}

// Binding needs a type-4 code sent to the new number, and the bound number is then stored.
// Unbinding fails until a type-7 code is requested for the account.
TEST(SmsCodes, BindingAndUnbindingAPhoneNeedTheirCodes) {
  SandboxOptions options;
  options.fixedSmsCode = "111222";
  SandboxFixture f(Via::Direct, options);
  f.login("unverified01");
  auto bind = [&](const char* user, const char* tel, const char* code) {
    return *f.channel("Sdkhome/bdtel", {{"username", user}, {"tel", tel}, {"newcode", code}});
  };
  EXPECT_EQ(bind("unverified01", "13911112222", "111222")["a"], 0);  // no code sent
  f.plain("Sdkhome/yzm", {{"sj", "13911112222"}, {"type", "4"}});
  EXPECT_EQ(bind("unverified01", "13911112222", "111222"), (Value{{"a", 1}, {"b", "绑定成功"}}));
  EXPECT_EQ(f.sandbox().storage().queryOne("SELECT phone FROM accounts WHERE username='unverified01'")->at("phone"),
            "13911112222");
  EXPECT_EQ(f.channel("Sdkhome/jiebang", {{"username", "unverified01"}, {"code", "111222"}})->at("a"), 0);
  f.plain("Sdkhome/yzm", {{"username", "unverified01"}, {"type", "7"}});
  EXPECT_EQ(*f.channel("Sdkhome/jiebang", {{"username", "unverified01"}, {"code", "111222"}}),
            (Value{{"a", 1}, {"b", "解绑成功"}}));
}

// The cases run in order on one sandbox, so only the last one changes state. Month 13, a 2030
// birth date, a wrong check character, a missing name, an unknown user and an already verified
// account are all refused first.
TEST(RealName, IdCheckValidatesTheNumberAndAnswersTheStatusFields) {
  SandboxFixture f;
  for (const char* user : {"adult01", "forcerz01", "unverified01"}) f.login(user);
  std::string adultId = idFor("19900307");
  // Keeps the first 17 characters and swaps the check character between '0' and '1', so it always
  // differs from the valid one.
  std::string badDigit = adultId.substr(0, 17) + (adultId[17] == '0' ? '1' : '0');
  struct Case {
    std::string user, name, id;
    Value reply;
  } cases[] = {
      {"unverified01", "张三", "12345", {{"z", 0}, {"b", "身份证号格式错误"}}},
      {"unverified01", "张三", "11010119901307123A", {{"z", 0}, {"b", "身份证号格式错误"}}},
      {"unverified01", "张三", idFor("19901332"), {{"z", 0}, {"b", "身份证号出生日期无效"}}},
      {"unverified01", "张三", idFor("20300101"), {{"z", 0}, {"b", "身份证号出生日期无效"}}},
      {"unverified01", "张三", badDigit, {{"z", 0}, {"b", "身份证号校验失败"}}},
      {"unverified01", "", adultId, {{"z", 0}, {"b", "请输入姓名"}}},
      {"nobody_here", "张三", adultId, {{"z", 0}, {"b", "登录已失效，请重新登录"}}},
      {"adult01", "张三", adultId, {{"z", 0}, {"b", "该账号已完成实名认证"}}},
      {"unverified01", "张三", adultId, {{"z", 1}, {"b", "认证成功"}, {"frz", 0}, {"nrz", "1"}, {"lmit", ""}}},
  };
  for (const Case& c : cases) {
    f.actAs(c.user);
    auto r = f.channel("login/idcheck", {{"id", c.id}, {"r", c.name}, {"i", c.user}, {"g", "1001"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.reply) << c.user << " " << c.id;
  }
  // A lower-case x check character counts as X; a minor is limited from then on.
  std::string minorX;
  // Searches sequences 100 to 998 for a 2015 birth date whose check character is X, then appends a
  // lower-case x.
  for (int seq = 100; seq < 999 && minorX.empty(); ++seq) {
    std::string first = "110101" + std::string("20150601") + std::to_string(seq);
    if (idCheckCharacter(first) == 'X') minorX = first + "x";
  }
  f.actAs("forcerz01");
  auto r = f.channel("login/idcheck", {{"id", minorX}, {"r", "李四"}, {"i", "forcerz01"}, {"g", "1001"}});
  // The 2015 birth date makes the account a minor: nrz becomes "2" and a 3600-second limit
  // applies.
  EXPECT_EQ((*r)["nrz"], "2");
  EXPECT_EQ((*r)["lmit"], "3600");
  // The number itself is never stored.
  auto row = f.sandbox().storage().queryOne("SELECT * FROM accounts WHERE username='unverified01'");
  EXPECT_EQ(row->dump().find(adultId), std::string::npos);
}

// Each seeded account's login reply carries its own rz, frz, nrz and lmit values.
TEST(RealName, LoginRepliesCarryTheGateForEachSeededAccount) {
  SandboxFixture f;
  struct Case {
    const char* user;
    const char* rz;
    int frz;
    const char* nrz;
    const char* lmit;
  } cases[] = {
      {"adult01", "0", 0, "1", ""},         {"unverified01", "1", 0, "0", ""}, {"minor01", "0", 0, "2", "3600"},
      {"forcerz01", "1", 1, "0", ""},       {"limited01", "0", 0, "1", "3600"},
  };
  for (const Case& c : cases) {
    Value r = f.login(c.user);
    EXPECT_EQ(r["rz"], c.rz) << c.user;
    EXPECT_EQ(r["frz"], c.frz) << c.user;
    EXPECT_EQ(r["nrz"], c.nrz) << c.user;
    EXPECT_EQ(r["lmit"], c.lmit) << c.user;
  }
}

// beat sends a play-time heartbeat using the name (b) and token (tk) from a login reply.
class PlayTime : public ::testing::Test {
 protected:
  SandboxFixture f;
  Value beat(const Value& login) {
    return *f.channel("login/setTime", {{"n", login["b"]}, {"g", "1001"}, {"c", "3"}, {"token", login["tk"]}});
  }
};

// Each beat follows 120 s, so 30 beats make 3600 s, the minor's limit. The loop stops at the first
// refused beat or after 100 beats.
TEST_F(PlayTime, AMinorReachesTheDailyLimitAndIsStopped) {
  Value login = f.login("minor01");
  int beats = 0;
  Value r;
  do {
    f.advance(120);
    r = beat(login);
    ++beats;
  } while (r["z"] == 1 && beats < 100);
  EXPECT_EQ(beats, 30);  // 3600 s of play in 120 s steps
  EXPECT_EQ(r, (Value{{"z", 0}, {"b", "您今日的游戏时间已达上限，请注意休息"}}));
  // The session is over and the next login the same day is refused.
  f.advance(120);
  EXPECT_EQ(beat(login)["b"], "登录已失效，请重新登录");
  EXPECT_EQ(f.login("minor01")["x"], "您今日的游戏时间已达上限，请注意休息");
  // A new day starts a new allowance.
  f.advance(86400);
  EXPECT_EQ(f.login("minor01")["z"], 1);
}

// 40 beats (4800 s) pass the 3600-s mark, but the adult is never stopped. A ten-hour gap adds only
// a bounded amount: the state shows 240 s played.
TEST_F(PlayTime, AdultsPlayOnAndLongGapsCountOnlyOneHeartbeat) {
  Value adult = f.login("adult01");
  for (int i = 0; i < 40; ++i) {
    f.advance(120);
    ASSERT_EQ(beat(adult)["z"], 1);
  }
  Value limited = f.login("limited01");
  f.advance(36000);  // ten hours without a heartbeat
  EXPECT_EQ(beat(limited)["z"], 1);
  EXPECT_EQ(f.admin("state", {})["accounts"][4]["playedToday"], 240.0);
}

// Flagging makes an adult account limited to 3600 s. A beat with another user's name or an unknown
// token is refused, and flagging an unknown name fails.
TEST_F(PlayTime, TheSandboxCanFlagAnyAccountAndTokensMustMatchTheUser) {
  ASSERT_EQ(f.admin("flag", {{"username", "adult01"}, {"limited", 1}})["ok"], true);
  Value adult = f.login("adult01");
  EXPECT_EQ(adult["lmit"], "3600");
  Value wrongUser = adult;
  wrongUser["b"] = "minor01";
  EXPECT_EQ(beat(wrongUser)["z"], 0);
  Value badToken = adult;
  badToken["tk"] = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(beat(badToken)["z"], 0);
  EXPECT_EQ(f.admin("flag", {{"username", "nobody"}})["ok"], false);
}

// auto_login spends the token and issues a new one. Reusing the old token is refused, and the new
// token is bound to its own user.
TEST(TokenLogin, ATokenSignsInOnceAndIsReplaced) {
  SandboxFixture f;
  Value first = f.login("adult01");
  auto auto1 = f.channel("Login/auto_login", {{"z", "adult01"}, {"b", ""}, {"tk", first["tk"]}});
  ASSERT_EQ(auto1->at("z"), 1);
  EXPECT_NE(auto1->at("tk"), first["tk"]);
  auto reused = f.channel("Login/auto_login", {{"z", "adult01"}, {"b", ""}, {"tk", first["tk"]}});
  EXPECT_EQ(*reused, (Value{{"z", 0}, {"x", "登录已失效，请重新登录"}}));
  auto otherUser = f.channel("Login/auto_login", {{"z", "minor01"}, {"tk", auto1->at("tk")}});
  EXPECT_EQ(otherUser->at("z"), 0);
  // Logging out ends the account's sessions.
  ASSERT_EQ(*f.channel("login/logout", {{"z", "adult01"}}), (Value{{"z", 1}, {"b", "退出成功"}}));
  EXPECT_EQ(f.channel("Login/auto_login", {{"z", "adult01"}, {"tk", auto1->at("tk")}})->at("z"), 0);
}

// The notice starts with status 0 and id 1; the console can replace it or turn it off, which gives
// code 0. The update address rejects a value without a scheme. A role report needs a known user
// and a non-empty role id.
TEST(ChannelInfo, NoticeUpdateAddressAndRoleReport) {
  SandboxFixture f;
  auto notice = [&] { return *f.channel("Sdkmsg/getmsg", {{"z", "adult01"}, {"b", "cps001"}, {"c", "1001"}}); };
  Value n = notice();
  EXPECT_EQ(n["code"], 1);
  EXPECT_EQ(n["data"]["status"], 0);
  EXPECT_EQ(n["data"]["id"], 1);
  EXPECT_TRUE(n["data"]["content"].is_string());
  f.admin("notice", {{"status", 1}, {"id", 7}, {"content", "维护公告"}});
  EXPECT_EQ(notice()["data"], (Value{{"content", "维护公告"}, {"status", 1}, {"id", 7}}));
  f.admin("notice", {{"enabled", 0}});
  EXPECT_EQ(notice(), (Value{{"code", 0}, {"msg", "暂无公告"}}));

  auto info = [&] { return *f.channel("Service/getkefu", {{"z", "2001"}, {"x", "ios"}, {"v", "16"}}); };
  EXPECT_EQ(info()["data"]["url"], "");
  EXPECT_EQ(f.admin("update", {{"url", "no-scheme"}})["ok"], false);
  f.admin("update", {{"url", "https://example.invalid/sdk"}});
  EXPECT_EQ(info()["data"]["url"], "https://example.invalid/sdk");
  EXPECT_EQ(info()["code"], 1);

  f.login("adult01");
  auto role = [&](const char* user, const char* roleId) {
    return *f.channel("User/setRole", {{"z", user}, {"b", "1001"}, {"c", roleId}, {"d", "剑客"}, {"e", "12"},
                                       {"f", "s1"}, {"x", "一区"}, {"xh", ""}});
  };
  EXPECT_EQ(role("adult01", "r1"), (Value{{"code", 1}, {"msg", "成功"}}));
  EXPECT_EQ(role("nobody_here", "r1")["code"], 0);
  EXPECT_EQ(role("adult01", "")["code"], 0);
}

}  // namespace
