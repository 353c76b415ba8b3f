// The channel APIs against the sandbox server over real HTTP on loopback:
// the login road, phone-code login, registration and each outcome shape of a
// game purchase.
#include <gtest/gtest.h>

#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNPayAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "common/BodyCoding.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Balances.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"
#include "tests/channel/ChannelTestSupport.h"
#include "tests/channel/LoopbackSandbox.h"

namespace zentu {
namespace {

// Each test gets a new sandbox with an in-memory database behind a loopback listener. The shared
// transport and the server URL point the channel calls at it, and callbacks are written to
// `calls`.
class ChannelOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    options.databasePath = ":memory:";
    // Passwords are hashed with few iterations because the tests sign in often.
    options.passwordIterations = 1000;  // cheap hashes: the tests sign in often
    std::string error;
    // A failed start, such as a port that cannot bind, stops the test with the reason.
    ASSERT_TRUE(testing::startLoopbackSandbox(options, sb, listener, error)) << error;
    // Channel calls go through this transport, so they go over real HTTP to the listener.
    HttpTransport::setShared(std::make_shared<CurlTransport>());
    // Channel paths resolve under "/sdkapiv3/" on the listener's own base URL.
    QNServerConfig::shared().setServerURL(listener->baseUrl() + "/sdkapiv3/");
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});
  }
  // The listener was built around *sb, so it is stopped and released before the sandbox is
  // destroyed; the shared transport is cleared first.
  void TearDown() override {
    HttpTransport::setShared(nullptr);
    if (listener) listener->stop();
    listener.reset();
    sb.reset();
  }

  // Waits for the one callback of a call.
  template <class F>
  void await(F&& call) {
    // Taken before the call, so only a callback from this call ends the wait.
    std::size_t before = calls.size();
    call();
    // Runs the main queue for up to 20 seconds until `calls` grows.
    ASSERT_TRUE(MainQueue::main().runUntil([&] { return calls.size() > before; }, 20.0)) << "no callback";
  }

  // On success it copies the name, password and sid into ShareVale and sets login style 1, which
  // later calls rely on. A failure is written as "message|code".
  LoginResult passwordLogin(const std::string& user, const std::string& password) {
    LoginResult result;
    await([&] {
      QNLoginAPI::LonginWithUsername(
          user, password,
          [&](const LoginResult& r) {
            result = r;
            ShareVale& sv = ShareVale::sharedInstance();
            sv.setUserName(r.userName);
            sv.setPassWord(r.urserPwd);
            sv.setSid(r.sid);
            sv.setLoginStyle(1);
            calls.push_back("login ok");
          },
          [&](const std::string& m, const std::string& c) { calls.push_back("login fail " + m + "|" + c); });
    });
    // A default LoginResult if the login failed.
    return result;
  }

  // The publisher side of a payment: confirm the channel login, then create an order.
  Value publisherOrder(const LoginResult& login, const std::string& amount) {
    // Empty for the login post; it is filled from that reply, so the order post carries the Bearer
    // header.
    std::string token;  // the publisher's session, as its client sends it
    auto post = [&](const std::string& path, const Value& params) -> Value {
      HttpRequest r;
      r.method = "POST";
      r.url = listener->baseUrl() + path;
      r.headers = {{"Content-Type", "text/html"}};
      if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
      r.body = body::encode(params);
      HttpResponse resp = CurlTransport::perform(r);
      // A reply that cannot be decoded turns into a null Value.
      return body::decode(resp.body).value_or(Value());
    };
    // The channel login's name, sign and time are sent as JSON text in extrasparams.
    Value extras = {{"username", login.userName}, {"sign", login.sign}, {"logintime", login.sinceTime}};
    Value pl = post("/sdkstandard/login/index",
                    {{"extrasparams", extras.dump()}, {"gameid", "1001"}, {"channelname", "77"}});
    // In these replies "a" 1 means success, and "c" holds the payload with token and username.
    EXPECT_EQ(valueInt(pl, "a"), 1) << pl.dump();
    token = normalized(pl["c"], "token");
    // getOrderNumber gives each case its own cporderid.
    Value order = post("/sdkstandard/pay/indexnew", {{"username", pl["c"]["username"]},
                                                     {"cporderid", "cp-" + getOrderNumber()},
                                                     {"amount", amount},
                                                     {"gameid", "1001"},
                                                     {"goodsname", "Gems"}});
    EXPECT_EQ(valueInt(order, "a"), 1) << order.dump();
    // The payload supplies orderid and sign, which the purchase sends as cpExtend and sign.
    return order["c"];
  }

  // Puts cents straight into the user's coin or voucher balance as an income movement, so payments
  // in those kinds can settle.
  void credit(const std::string& user, sandbox::BalanceKind kind, long long cents) {
    auto account = sandbox::accounts::byName(*sb, user);
    ASSERT_TRUE(account);
    sandbox::Movement m;
    m.accountId = account->id;
    m.kind = kind;
    m.cents = cents;
    m.income = true;
    m.remark = "test credit";
    ASSERT_TRUE(sandbox::balances::move(*sb, m));
  }

  std::unique_ptr<sandbox::Sandbox> sb;
  std::unique_ptr<sandbox::HttpListener> listener;
  test::GameBundle bundle;
  std::vector<std::string> calls;
};

// Login, then notice, role report and logout, each over HTTP.
TEST_F(ChannelOverHttp, PasswordLoginNoticeRoleReportAndLogoutReport) {
  LoginResult r = passwordLogin("adult01", "sandbox123");
  ASSERT_EQ(calls.back(), "login ok");
  EXPECT_EQ(r.userName, "adult01");
  EXPECT_FALSE(r.sign.empty());
  EXPECT_FALSE(r.sinceTime.empty());
  EXPECT_TRUE(ShareVale::sharedInstance().loginToken().has_value());

  await([&] {
    QNLoginAPI::GetNoticeWithSuccess(
        [&](const GetNotice& n) { calls.push_back("notice " + n.noticeId + " " + n.status); },
        [&](const std::string& m, const std::string& c) { calls.push_back("notice fail " + m + "|" + c); });
  });
  // The notice text must begin with "notice " and must not be a failure.
  EXPECT_EQ(calls.back().rfind("notice ", 0), 0u) << calls.back();
  EXPECT_EQ(calls.back().find("fail"), std::string::npos) << calls.back();

  await([&] {
    QNLoginAPI::SetRoleInfoWithInfoDic({{"roleId", "r-1"}, {"roleName", "Hero"}, {"roleLevel", "10"},
                                        {"zoneId", "s1"}, {"zoneName", "一区"}, {"ext", ""}},
                                       [&] { calls.push_back("role ok"); },
                                       [&](const std::string& m) { calls.push_back("role fail " + m); });
  });
  EXPECT_EQ(calls.back(), "role ok");

  // Counted before the logout so that the report it sends shows up as growth in the log.
  std::size_t before = sb->requestLog().recent(1000).size();
  QNLoginAPI::LonginOutSendToService();
  // The logout gives no callback, so this waits until the stored user name is cleared.
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return ShareVale::sharedInstance().userName() == ""; }, 20.0));
  EXPECT_GT(sb->requestLog().recent(1000).size(), before);
  EXPECT_EQ(ShareVale::sharedInstance().loginToken(), std::nullopt);
}

TEST_F(ChannelOverHttp, WrongPasswordIsRefusedWithTheServersMessage) {
  passwordLogin("adult01", "wrong-password");
  // The server's message and code 0, joined by "|".
  EXPECT_EQ(calls.back(), "login fail 账号或密码错误|0");
}

// The login uses the code the sandbox stored, not a fixed one.
TEST_F(ChannelOverHttp, PhoneCodeLoginWithTheCodeTheSandboxSent) {
  const std::string phone = "13900000077";
  await([&] {
    QNLoginAPI::getSdkCodeWithNumber(
        phone, "", "8", [&](const QNBaseResponse& r) { calls.push_back("sms " + r.mesage); },
        [&](const std::string& m) { calls.push_back("sms fail " + m); });
  });
  ASSERT_EQ(calls.back(), "sms 验证码已发送");
  // Newest row by id, in case the phone already has older codes.
  auto row = sb->storage().queryOne("SELECT code FROM sms_codes WHERE phone = ? ORDER BY id DESC LIMIT 1", {phone});
  ASSERT_TRUE(row);
  std::string code = normalized(*row, "code");

  await([&] {
    // Always sends a code other than the real one: "000000", or "111111" when the real code is
    // "000000".
    QNLoginAPI::doPhoneYzmLoginWithNumber(
        phone, std::string("000000") == code ? "111111" : "000000", [&](const LoginResult&) { calls.push_back("ok"); },
        [&](const std::string& m, const std::string& c) { calls.push_back("wrong code " + c + " " + m); });
  });
  // A wrong code fails with code 0.
  EXPECT_EQ(calls.back().rfind("wrong code 0 ", 0), 0u) << calls.back();

  await([&] {
    QNLoginAPI::doPhoneYzmLoginWithNumber(
        phone, code, [&](const LoginResult& r) { calls.push_back("ok " + r.userName); },
        [&](const std::string& m, const std::string& c) { calls.push_back("fail " + m + "|" + c); });
  });
  // The user made by the phone login has a name that starts with "qn".
  EXPECT_EQ(calls.back().rfind("ok qn", 0), 0u) << calls.back();
  EXPECT_TRUE(ShareVale::sharedInstance().loginToken().has_value());
}

// Registering the same name a second time must fail with the server's message.
TEST_F(ChannelOverHttp, RegistrationThenTheNameIsTaken) {
  auto reg = [&] {
    await([&] {
      QNLoginAPI::registerNewWithUsername(
          "chantest01", "pass1234", [&](const RegisterResult& r) { calls.push_back("ok " + r.userName + " " + r.mesage); },
          [&](const std::string& m) { calls.push_back("fail " + m); });
    });
  };
  reg();
  EXPECT_EQ(calls.back(), "ok chantest01 注册成功");
  reg();
  EXPECT_EQ(calls.back(), "fail 用户名已存在");
}

TEST_F(ChannelOverHttp, PurchaseOrdersGiveEachOutcomeShape) {
  LoginResult login = passwordLogin("adult01", "sandbox123");
  ASSERT_EQ(calls.back(), "login ok");
  // 10000 cents of each, enough for the coin and voucher cases.
  credit("adult01", sandbox::BalanceKind::Coin, 10000);
  credit("adult01", sandbox::BalanceKind::Voucher, 10000);

  struct Case {
    const char* payType;
    const char* realMoney;
    std::string expectedPrefix;
  };
  const std::vector<Case> cases = {
      {"zfb", "6", "ok isApp=1 h5=alipay_sdk="},  // an Alipay order string
      {"wx", "6", "ok isApp=0 h5=http://"},       // an H5 address
      {"ptb", "5.70", "ok isApp=0 h5= msg="},     // settled by platform coins: empty data
      {"djq", "6", "fail 11"},                    // settled by vouchers: code 11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payType);
    // Each case makes a new publisher order for its orderid and sign.
    Value order = publisherOrder(login, "6");
    await([&] {
      QNPayAPI::doCommonPayWithMoney(
          {.money = "6", .realMoney = c.realMoney, .payType = c.payType, .orderNumber = getOrderNumber(),
           .roleId = "r-1", .serverId = "s1", .productName = "Gems", .productDesc = "60 gems",
           .cpExtend = normalized(order, "orderid"), .sign = normalized(order, "sign")},
          [&](const CommonPayRes& r) {
            // msg is written only when h5 is set, so the empty-data coin outcome reads exactly
            // "msg=".
            calls.push_back(std::string("ok isApp=") + (r.isApp ? "1" : "0") + " h5=" + r.h5 + " msg=" +
                            (r.h5.empty() ? "" : r.msg));
          },
          [&](const std::string& m) { calls.push_back("fail " + m); });
    });
    // A prefix check, since order strings and addresses differ from run to run.
    EXPECT_EQ(calls.back().rfind(c.expectedPrefix, 0), 0u) << calls.back();
  }
}

}  // namespace
}  // namespace zentu
