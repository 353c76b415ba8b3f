// The login and account calls against a scripted channel server: what each
// sends, how each reply shape maps to callbacks and ShareVale.
#include <gtest/gtest.h>

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/ShareVale.h"
#include <fstream>
#include <iterator>

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using test::ScriptedServer;

// Written into the device profile in SetUp. The expected parameters of every call that sends the
// advertising identifier compare against this value.
constexpr const char* kAdId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

class LoginAPITest : public ::testing::Test {
 public:
  // The values seeded here ("1001", "2002", "77", "16.4", "alice", "tok-1", "sub-9") are the ones
  // the expected request parameters below quote.
  void SetUp() override {
    bundle.qnPlist({{"QUENOR_APPKEY", "key"}, {"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"},
                    {"QUENOR_AGENT", "77"}});
    Device::current().mutableProfile().advertisingIdentifier = kAdId;
    Device::current().mutableProfile().systemVersion = "16.4";
    ShareVale& sv = ShareVale::sharedInstance();
    sv.setUserName(std::string("alice"));
    sv.setLoginToken(std::string("tok-1"));
    sv.setSubUserName(std::string("sub-9"));
  }

  test::GameBundle bundle;
  ScriptedServer server;
  // Outcome log: each callback helper appends one line, and tests compare the whole vector, so an
  // extra or missing callback fails.
  std::vector<std::string> calls;

  // Runs one call and waits for its callback (or, with expectNone, for silence).
  void run(const std::function<void()>& call, bool expectNone = false) {
    // With expectNone there is no callback to wait for, so the request count this call should
    // bring the server to is handed to settleAfter instead.
    std::size_t before = server.count();
    std::size_t callsBefore = calls.size();
    call();
    if (expectNone)
      test::settleAfter(server, before + 1);
    else
      ASSERT_TRUE(test::waitFor([&] { return calls.size() > callsBefore; })) << "no callback";
  }

  // Flattens every LoginResult field into one line so a single comparison checks all of them;
  // isMustRZ is printed as 1 or 0.
  auto loginOk() {
    return [this](const LoginResult& r) {
      calls.push_back("ok " + r.userName + " pwd=" + r.urserPwd + " sign=" + r.sign + " since=" + r.sinceTime +
                      " sid=" + r.sid + " isck=" + r.isck + " mustRZ=" + (r.isMustRZ ? "1" : "0") +
                      " nrz=" + r.rzStatus + " msg=" + r.mesage);
    };
  }
  // Two-argument failure: message and code joined by "|", as in "fail 密码错误|0".
  auto fail2() {
    return [this](const std::string& m, const std::string& c) { calls.push_back("fail " + m + "|" + c); };
  }
  // One-argument failure, used by calls whose failure carries only a message.
  auto fail1() {
    return [this](const std::string& m) { calls.push_back("fail " + m); };
  }
};

// ---- what each call sends ---------------------------------------------------

TEST_F(LoginAPITest, EachCallSendsExactlyItsParametersInOrder) {
  struct Case {
    const char* name;
    std::function<void(LoginAPITest&)> call;
    const char* path;
    Value params;
  };
  // Each params is the entire expected object, so an extra or missing key fails just as a wrong
  // value does. Every call gets empty callbacks, since only the request is checked.
  const std::vector<Case> cases = {
      {"password login", [](LoginAPITest&) { QNLoginAPI::LonginWithUsername("bob", "pw", {}, {}); }, LoginURL,
       Value{{"z", "bob"}, {"b", "pw"}, {"c", "3"}, {"d", "1001"}, {"e", kAdId}, {"f", "77"}, {"x", "2002"}}},
      {"phone login", [](LoginAPITest&) { QNLoginAPI::doPhoneYzmLoginWithNumber("13800000000", "4321", {}, {}); },
       PhoneYzmLoginURL,
       Value{{"z", "13800000000"}, {"c", "3"}, {"d", "1001"}, {"e", kAdId}, {"f", "77"}, {"x", "2002"},
             {"h", "16.4"}, {"i", "4321"}}},
      {"token login", [](LoginAPITest&) { QNLoginAPI::doNoPwdLoginWithSuccess({}, {}); }, QuickLoginURL,
       Value{{"z", "alice"}, {"b", ""}, {"c", "3"}, {"d", "1001"}, {"e", kAdId}, {"f", "77"}, {"x", "2002"},
             {"tk", "tok-1"}}},
      {"registration", [](LoginAPITest&) { QNLoginAPI::registerNewWithUsername("carol", "pw2", {}, {}); },
       RegisterURL,
       Value{{"z", "carol"}, {"b", "pw2"}, {"c", "3"}, {"d", "1001"}, {"e", kAdId}, {"f", "77"}, {"x", "2002"},
             {"h", "16.4"}}},
      {"real name",
       [](LoginAPITest&) { QNLoginAPI::postRealNameToServerWithRealName("张三", "110101199003070000", {}, {}); },
       PostRealNameURL, Value{{"id", "110101199003070000"}, {"r", "张三"}, {"i", "alice"}, {"g", "1001"}}},
      {"notice", [](LoginAPITest&) { QNLoginAPI::GetNoticeWithSuccess({}, {}); }, NewNoticeURL,
       Value{{"z", "alice"}, {"b", "77"}, {"c", "1001"}}},
      {"logout report", [](LoginAPITest&) { QNLoginAPI::LonginOutSendToService(); }, LogOutURL,
       Value{{"z", "alice"}, {"b", "3"}, {"c", "1001"}, {"e", "77"}, {"f", "2002"}, {"h", "16.4"}, {"d", kAdId}}},
      {"role report",
       [](LoginAPITest&) {
         // roleLevel is given as the number 12 and is expected as the number 12 under e, so its
         // JSON type passes through unchanged.
         QNLoginAPI::SetRoleInfoWithInfoDic({{"roleId", "r1"}, {"roleName", "Hero"}, {"roleLevel", 12},
                                             {"zoneId", "z1"}, {"zoneName", "Zone"}, {"ext", "e"}},
                                            {}, {});
       },
       ChangeRoleinfo,
       Value{{"z", "alice"}, {"b", "1001"}, {"c", "r1"}, {"d", "Hero"}, {"e", 12}, {"f", "z1"}, {"x", "Zone"},
             {"h", "e"}, {"i", "2002"}, {"xh", "sub-9"}}},
      {"role report without ext",
       [](LoginAPITest&) {
         // Without ext the expected parameters have no h key at all, rather than an empty one;
         // roleLevel as text "3" stays text.
         QNLoginAPI::SetRoleInfoWithInfoDic(
             {{"roleId", "r1"}, {"roleName", "Hero"}, {"roleLevel", "3"}, {"zoneId", "z1"}, {"zoneName", "Zone"}},
             {}, {});
       },
       ChangeRoleinfo,
       Value{{"z", "alice"}, {"b", "1001"}, {"c", "r1"}, {"d", "Hero"}, {"e", "3"}, {"f", "z1"}, {"x", "Zone"},
             {"i", "2002"}, {"xh", "sub-9"}}},
      {"heartbeat", [](LoginAPITest&) { QNLoginAPI::doUploadUserOlineTimeBlock({}); }, UploadTimeURL,
       Value{{"n", "alice"}, {"g", "1001"}, {"c", "3"}, {"token", "tok-1"}}},
      {"sms code (plain form)", [](LoginAPITest&) { QNLoginAPI::getSdkCodeWithNumber("139", "alice", "2", {}, {}); },
       SdkYzmURL, Value{{"sj", "139"}, {"type", "2"}, {"username", "alice"}}},
  };
  for (const Case& c : cases) {
    std::size_t before = server.count();
    c.call(*this);
    // The loop waits on the request count rather than on a callback, since the callbacks are
    // empty; last() is then this case's request.
    ASSERT_TRUE(test::waitFor([&] { return server.count() > before; })) << c.name;
    test::SeenRequest r = server.last();
    EXPECT_EQ(r.path, c.path) << c.name;
    EXPECT_EQ(r.params, c.params) << c.name << "\n sent: " << r.params.dump();
    // Every call is expected to use POST, the plain-form SMS request included.
    EXPECT_EQ(r.raw.method, "POST") << c.name;
  }
}

TEST_F(LoginAPITest, AbsentShareValeValuesLeaveTheirKeysOut) {
  // An empty object leaves no game id, app id or agent in the bundle.
  bundle.qnPlist(Value::object());  // no game id, app id or agent
  // Replaces the singleton so nothing seeded in SetUp carries over before the two values are
  // explicitly cleared.
  ShareVale::distroyInstance();
  ShareVale::sharedInstance().setUserName(std::nullopt);
  ShareVale::sharedInstance().setLoginToken(std::nullopt);
  QNLoginAPI::doNoPwdLoginWithSuccess({}, {});
  ASSERT_TRUE(test::waitFor([&] { return server.count() == 1; }));
  // Keys fed from absent values (z, d, f, x, tk) are left out entirely. b stays as "", and c and e
  // stay because they come from fixed text and the device profile.
  EXPECT_EQ(server.last().params, (Value{{"b", ""}, {"c", "3"}, {"e", kAdId}}));
}

TEST_F(LoginAPITest, CodedRequestsUseTheCodedTransportShape) {
  QNLoginAPI::LonginWithUsername("bob", "pw", {}, {});
  ASSERT_TRUE(test::waitFor([&] { return server.count() == 1; }));
  HttpRequest r = server.last().raw;
  EXPECT_EQ(r.url, SerVerURL() + "login/dologin");
  // Asserted first so the dereference on the next line never touches a null header.
  ASSERT_NE(r.header("Content-Type"), nullptr);
  EXPECT_EQ(*r.header("Content-Type"), "text/html");
  // The coded login request carries a 10-second timeout.
  EXPECT_DOUBLE_EQ(r.timeoutSeconds, 10);
  EXPECT_NE(r.header("User-Agent"), nullptr);
  EXPECT_NE(r.header("Accept-Language"), nullptr);
}

// ---- replies --------------------------------------------------------------

enum class Shape { Coded, Plain, Undecodable, Dropped, NotJson };

// shape picks how the server answers; an empty expected list makes run wait on the request count
// and then demand that no callback came.
struct OutcomeCase {
  const char* name;
  const char* path;
  Shape shape;
  Value reply;
  std::function<void(LoginAPITest&)> call;
  std::vector<std::string> expected;  // empty: no callback at all
};

TEST_F(LoginAPITest, ReplyShapesGiveExactlyOneCallbackWithItsValues) {
  // Each lambda below wraps one API call with the recording callbacks, so every case runs through
  // the same loop.
  auto pwd = [](LoginAPITest& t) { QNLoginAPI::LonginWithUsername("alice", "pw", t.loginOk(), t.fail2()); };
  auto phone = [](LoginAPITest& t) {
    QNLoginAPI::doPhoneYzmLoginWithNumber("139", "1234", t.loginOk(), t.fail2());
  };
  auto token = [](LoginAPITest& t) { QNLoginAPI::doNoPwdLoginWithSuccess(t.loginOk(), t.fail2()); };
  // On success the recorded message is always 验证码已发送, whatever the server put under b, as the two
  // ok cases show.
  auto sms = [](LoginAPITest& t) {
    QNLoginAPI::getSdkCodeWithNumber("139", "alice", "1",
                                     [&t](const QNBaseResponse& r) { t.calls.push_back("ok " + r.mesage); },
                                     t.fail1());
  };
  // A refusal reports the text under d, ignoring x and b, as "register refused reads d" shows.
  auto reg = [](LoginAPITest& t) {
    QNLoginAPI::registerNewWithUsername(
        "u", "p",
        [&t](const RegisterResult& r) {
          t.calls.push_back("ok " + r.userName + "/" + r.userPwd + " msg=" + r.mesage + " sign=" + r.sign);
        },
        t.fail1());
  };
  auto rz = [](LoginAPITest& t) {
    QNLoginAPI::postRealNameToServerWithRealName(
        "n", "id",
        [&t](const rzResult& r) {
          t.calls.push_back("ok " + r.mesage + " mustRZ=" + (r.isMustRZ ? "1" : "0") + " nrz=" + r.rzStatus +
                            " lmit=" + r.lmitTime);
        },
        t.fail1());
  };
  // A missing status prints as "(null)". code may be a number or text, and a numeric id 7 comes
  // out as "7".
  auto notice = [](LoginAPITest& t) {
    QNLoginAPI::GetNoticeWithSuccess(
        [&t](const GetNotice& n) {
          t.calls.push_back("ok " + n.content + " status=" + n.status + " id=" + n.noticeId);
        },
        t.fail2());
  };
  // Any refusal reports 信息错误, never the server's own msg.
  auto role = [](LoginAPITest& t) {
    QNLoginAPI::SetRoleInfoWithInfoDic({{"roleId", "1"}}, [&t] { t.calls.push_back("ok"); }, t.fail1());
  };
  // Only a refusal (z 0) calls back; a success, a dropped connection or an undecodable body stays
  // silent.
  auto beat = [](LoginAPITest& t) {
    QNLoginAPI::doUploadUserOlineTimeBlock([&t](const std::string& m) { t.calls.push_back("stop " + m); });
  };

  // A success carrying every login field. sid as the number 55 must come out as "55", and frz 1
  // must give mustRZ=1.
  const Value fullLogin = {{"z", 1},    {"b", "alice"}, {"c", "pw"},        {"d", "SIGN"},  {"e", "1700000000"},
                           {"x", "ok"}, {"tk", "T2"},   {"url", "http://b"}, {"frz", 1},    {"nrz", "2"},
                           {"sid", 55}, {"isck", "1"}};
  const std::string fullOk = "ok alice pwd=pw sign=SIGN since=1700000000 sid=55 isck=1 mustRZ=1 nrz=2 msg=ok";
  // Dropped connections report 501 with 服务器错误, except token login, which says 无法连接服务器. An
  // undecodable password reply gives an empty message and code, "fail |".
  const std::vector<OutcomeCase> cases = {
      {"password ok", LoginURL, Shape::Coded, fullLogin, pwd, {fullOk}},
      {"password ok, status as text", LoginURL, Shape::Coded, {{"z", "1"}, {"b", "alice"}}, pwd,
       {"ok alice pwd= sign= since= sid= isck= mustRZ=0 nrz= msg="}},
      {"password refused", LoginURL, Shape::Coded, {{"z", 0}, {"x", "密码错误"}}, pwd, {"fail 密码错误|0"}},
      {"password refused, other status", LoginURL, Shape::Coded, {{"z", -3}, {"x", "m"}, {"b", "B"}}, pwd,
       {"fail m|-3"}},
      {"password undecodable", LoginURL, Shape::Undecodable, {}, pwd, {"fail |"}},
      {"password dropped", LoginURL, Shape::Dropped, {}, pwd, {"fail 服务器错误|501"}},
      {"phone ok", PhoneYzmLoginURL, Shape::Coded, fullLogin, phone, {fullOk}},
      {"phone refused", PhoneYzmLoginURL, Shape::Coded, {{"z", 2}, {"x", "验证码错误"}}, phone,
       {"fail 验证码错误|2"}},
      {"phone dropped", PhoneYzmLoginURL, Shape::Dropped, {}, phone, {"fail 服务器错误|501"}},
      {"token ok", QuickLoginURL, Shape::Coded, fullLogin, token, {fullOk}},
      {"token refused", QuickLoginURL, Shape::Coded, {{"z", 0}, {"x", "过期"}}, token, {"fail 过期|0"}},
      {"token dropped", QuickLoginURL, Shape::Dropped, {}, token, {"fail 无法连接服务器|501"}},
      {"sms ok", SdkYzmURL, Shape::Plain, {{"a", 1}, {"b", "sent"}}, sms, {"ok 验证码已发送"}},
      {"sms ok, status as text", SdkYzmURL, Shape::Plain, {{"a", "1"}}, sms, {"ok 验证码已发送"}},
      {"sms refused", SdkYzmURL, Shape::Plain, {{"a", 0}, {"b", "太频繁"}}, sms, {"fail 太频繁"}},
      {"sms not json", SdkYzmURL, Shape::NotJson, {}, sms, {"fail 服务器错误"}},
      {"sms dropped", SdkYzmURL, Shape::Dropped, {}, sms, {"fail 服务器错误"}},
      {"register ok", RegisterURL, Shape::Coded, {{"z", 1}, {"b", "u1"}, {"c", "p1"}, {"d", "注册成功"}}, reg,
       {"ok u1/p1 msg=注册成功 sign="}},
      {"register refused reads d", RegisterURL, Shape::Coded, {{"z", 0}, {"x", "X"}, {"b", "B"}, {"d", "已存在"}},
       reg, {"fail 已存在"}},
      {"register dropped", RegisterURL, Shape::Dropped, {}, reg, {"fail 服务器错误"}},
      {"real name ok", PostRealNameURL, Shape::Coded,
       {{"z", 1}, {"b", "认证成功"}, {"frz", "1"}, {"nrz", "1"}, {"lmit", "90"}}, rz,
       {"ok 认证成功 mustRZ=1 nrz=1 lmit=90"}},
      {"real name refused", PostRealNameURL, Shape::Coded, {{"z", 0}, {"b", "身份证错误"}}, rz,
       {"fail 身份证错误"}},
      {"real name dropped", PostRealNameURL, Shape::Dropped, {}, rz, {"fail 服务器错误"}},
      {"notice without status", NewNoticeURL, Shape::Coded, {{"code", 1}, {"data", {{"content", "hi"}, {"id", 7}}}},
       notice, {"ok hi status=(null) id=7"}},
      {"notice with status", NewNoticeURL, Shape::Coded,
       {{"code", "1"}, {"data", {{"content", "c"}, {"status", 2}, {"id", "9"}}}}, notice,
       {"ok c status=2 id=9"}},
      {"notice refused", NewNoticeURL, Shape::Coded, {{"code", 0}, {"msg", "none"}}, notice, {"fail 获取失败|0"}},
      {"notice dropped", NewNoticeURL, Shape::Dropped, {}, notice, {"fail 服务器错误|501"}},
      {"role ok", ChangeRoleinfo, Shape::Coded, {{"code", 1}}, role, {"ok"}},
      {"role refused says 信息错误 whatever the server said", ChangeRoleinfo, Shape::Coded,
       {{"code", 0}, {"msg", "bad role"}}, role, {"fail 信息错误"}},
      {"role dropped", ChangeRoleinfo, Shape::Dropped, {}, role, {"fail 服务器错误"}},
      {"heartbeat ok is silent", UploadTimeURL, Shape::Coded, {{"z", 1}, {"b", "x"}}, beat, {}},
      {"heartbeat stop", UploadTimeURL, Shape::Coded, {{"z", 0}, {"b", "今日时长已用完"}}, beat,
       {"stop 今日时长已用完"}},
      {"heartbeat dropped is silent", UploadTimeURL, Shape::Dropped, {}, beat, {}},
      {"heartbeat with an undecodable body does not end play", UploadTimeURL, Shape::Undecodable, {}, beat, {}},
  };
  // Each case re-registers the path's handler and clears calls, so earlier cases cannot leak
  // outcomes into later ones.
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // Copied so the Plain handler can capture it by value and outlive the loop iteration.
    Value reply = c.reply;
    switch (c.shape) {
      case Shape::Coded: server.onCoded(c.path, reply); break;
      case Shape::Plain: server.on(c.path, [reply](const auto&) { return ScriptedServer::json(reply); }); break;
      case Shape::Undecodable:
        server.on(c.path, [](const auto&) { return ScriptedServer::raw("not gzip at all"); });
        break;
      case Shape::NotJson:
        server.on(c.path, [](const auto&) { return ScriptedServer::raw("<html>oops</html>"); });
        break;
      case Shape::Dropped: server.on(c.path, [](const auto&) { return ScriptedServer::dropped(); }); break;
    }
    // An empty expected list switches run into its no-callback mode.
    run([&] { c.call(*this); }, c.expected.empty());
    EXPECT_EQ(calls, c.expected);
  }
}

// The success callback reads ShareVale, so the new token T9 and, for password and phone logins,
// the new box address must already be stored when it runs.
TEST_F(LoginAPITest, LoginStoresTokenAndBoxAddressBeforeSuccessRuns) {
  using Login = std::function<void(std::function<void(const LoginResult&)>)>;
  struct Case {
    const char* name;
    const char* path;
    Login login;
    const char* url;  // the box address success sees; the token login leaves it alone
  };
  const std::vector<Case> cases = {
      {"password", LoginURL, [&](auto ok) { QNLoginAPI::LonginWithUsername("alice", "pw", ok, fail2()); },
       "http://box"},
      {"phone", PhoneYzmLoginURL,
       [&](auto ok) { QNLoginAPI::doPhoneYzmLoginWithNumber("139", "1", ok, fail2()); }, "http://box"},
      {"token (quick login)", QuickLoginURL, [&](auto ok) { QNLoginAPI::doNoPwdLoginWithSuccess(ok, fail2()); },
       "http://old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on every pass because the previous case already wrote T9 and the new address.
    ShareVale::sharedInstance().setLoginToken(std::string("tok-1"));
    ShareVale::sharedInstance().setIosWapBoxUrl(std::string("http://old"));
    server.onCoded(c.path, {{"z", 1}, {"b", "alice"}, {"tk", "T9"}, {"url", "http://box"}, {"frz", 1}});
    ShareVale::OptString tokenSeen, urlSeen;
    bool mustRZ = false;
    run([&] {
      c.login([&](const LoginResult& r) {
        tokenSeen = ShareVale::sharedInstance().loginToken();
        urlSeen = ShareVale::sharedInstance().iosWapBoxUrl();
        mustRZ = r.isMustRZ;
        calls.push_back("ok");
      });
    });
    EXPECT_EQ(tokenSeen, "T9");
    EXPECT_EQ(urlSeen, c.url);
    EXPECT_TRUE(mustRZ);
  }
}

// A refusal (z 0) ignores the tk and url in the reply, so the seeded token and address survive.
TEST_F(LoginAPITest, RefusedLoginLeavesShareValeAlone) {
  ShareVale::sharedInstance().setIosWapBoxUrl(std::string("http://old"));
  server.onCoded(LoginURL, {{"z", 0}, {"x", "no"}, {"tk", "T-new"}, {"url", "http://new"}});
  run([&] { QNLoginAPI::LonginWithUsername("alice", "pw", loginOk(), fail2()); });
  EXPECT_EQ(ShareVale::sharedInstance().loginToken(), "tok-1");
  EXPECT_EQ(ShareVale::sharedInstance().iosWapBoxUrl(), "http://old");
}

// A successful phone login with no tk and a null url sets both to nullopt rather than keeping the
// old values.
TEST_F(LoginAPITest, PhoneLoginWithoutTokenOrAddressClearsThem) {
  ShareVale::sharedInstance().setIosWapBoxUrl(std::string("http://old"));
  server.onCoded(PhoneYzmLoginURL, {{"z", 1}, {"b", "139"}, {"url", nullptr}});
  run([&] { QNLoginAPI::doPhoneYzmLoginWithNumber("139", "1", loginOk(), fail2()); });
  EXPECT_EQ(ShareVale::sharedInstance().loginToken(), std::nullopt);
  EXPECT_EQ(ShareVale::sharedInstance().iosWapBoxUrl(), std::nullopt);
}

// Any decoded reply, status 0 included, sets the user name to "" and the token to nullopt. A
// dropped or undecodable reply leaves both alone.
TEST_F(LoginAPITest, LogoutReportClearsTheUserOnAnyDecodedReplyOnly) {
  struct Case {
    const char* name;
    ScriptedServer::Reply reply;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"status 1", [](const auto&) { return ScriptedServer::coded({{"z", 1}, {"b", "ok"}}); }, true},
      {"status 0", [](const auto&) { return ScriptedServer::coded({{"z", 0}, {"b", "no"}}); }, true},
      {"no reply", [](const auto&) { return ScriptedServer::dropped(); }, false},
      {"undecodable", [](const auto&) { return ScriptedServer::raw("garbage"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-seeded on each pass because a cleared case has just emptied them.
    ShareVale& sv = ShareVale::sharedInstance();
    sv.setUserName(std::string("alice"));
    sv.setLoginToken(std::string("tok-1"));
    server.on(LogOutURL, c.reply);
    std::size_t before = server.count();
    QNLoginAPI::LonginOutSendToService();
    // Logout takes no callback, so the test waits on the request count before checking the
    // results.
    test::settleAfter(server, before + 1);
    EXPECT_EQ(sv.userName(), c.cleared ? ShareVale::OptString("") : ShareVale::OptString("alice"));
    EXPECT_EQ(sv.loginToken(), c.cleared ? std::nullopt : ShareVale::OptString("tok-1"));
  }
}

// Logging in again as "a" removes its earlier entry and appends it with the new password "3"; the
// LoginResult overload takes userName and urserPwd.
TEST_F(LoginAPITest, SavedAccountListMovesARepeatedLoginToTheEnd) {
  QNLoginAPI::userLoginInfoWriteToLocal("a", "1");
  QNLoginAPI::userLoginInfoWriteToLocal("b", "2");
  LoginResult again;
  again.userName = "a";
  again.urserPwd = "3";
  QNLoginAPI::userLoginInfoWriteToLocal(again);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(QNLoginAPI::savedAccounts(), (Pairs{{"b", "2"}, {"a", "3"}}));
}

// Runs a whole session, then searches both the UserDefaults file and the captured log for the
// password, token and ID number.
TEST_F(LoginAPITest, NoSecretReachesUserDefaultsOrTheLogAfterASession) {
  test::LogCapture log;
  const std::string password = "Pw-Secret-7731";
  const std::string token = "TK-Secret-99120";
  const std::string idNumber = "110101199003071234";
  server.onCoded(LoginURL, {{"z", 1}, {"b", "alice"}, {"c", password}, {"tk", token}, {"sid", "s1"}});
  server.onCoded(PostRealNameURL, {{"z", 1}, {"b", "ok"}});
  server.onCoded(LogOutURL, {{"z", 1}});
  server.onCoded(UploadTimeURL, {{"z", 1}});

  run([&] {
    QNLoginAPI::LonginWithUsername(
        "alice", password,
        [&](const LoginResult& r) {
          // What the login screen does with a successful login.
          ShareVale& sv = ShareVale::sharedInstance();
          sv.setUserName(r.userName);
          sv.setPassWord(r.urserPwd);
          sv.setSid(r.sid);
          sv.setLoginStyle(1);
          QNLoginAPI::userLoginInfoWriteToLocal(r);
          calls.push_back("ok");
        },
        fail2());
  });
  run([&] {
    QNLoginAPI::postRealNameToServerWithRealName("张三", idNumber, [&](const rzResult&) { calls.push_back("rz"); },
                                                 fail1());
  });
  QNLoginAPI::doUploadUserOlineTimeBlock({});
  QNLoginAPI::LonginOutSendToService();
  // Four requests in all: login, real name, heartbeat and logout.
  test::settleAfter(server, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"ok", "rz"}));
  EXPECT_EQ(ShareVale::sharedInstance().passWord(), password);  // kept for the next sign-in, in the keychain

  std::ifstream in(UserDefaults::standard().filePath(), std::ios::binary);
  std::string defaults((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards the absence checks below, which would pass trivially on a missing or empty file.
  ASSERT_FALSE(defaults.empty());
  // "tok-1", the token seeded in SetUp, is checked too, alongside the three secrets from this
  // session.
  for (const std::string& secret : {password, token, idNumber, std::string("tok-1")}) {
    EXPECT_EQ(defaults.find(secret), std::string::npos) << secret;
    EXPECT_EQ(log.all().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace zentu
