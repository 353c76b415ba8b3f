// Signs, secrets and tokens that end: after logout, after a password reset
// and after their lifetime, nothing a login handed out still signs in; a
// value altered or pieced together from two logins names none; rows past
// their lifetime are deleted in batches.
// Guessing bounded: SMS codes burn after wrong tries and are sent at a
// limited rate; password tries wait longer after repeated failures (on the
// sandbox's clock). Admin reads and the payment apps' endpoints answer only
// their own loopback host and origin.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>

#include "SandboxFixture.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Callers.h"
#include "server/CommandLine.h"
#include "server/Orders.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

// Fixes the code every SMS request produces, so a test can submit it without reading the sms_codes
// table; tests that need an unknown code keep the default options and read it from storage
// instead.
SandboxOptions withSmsCode() {
  SandboxOptions o;
  o.fixedSmsCode = "123456";
  return o;
}

// Everything one login of adult01 handed out.
struct Handed {
  // All nine values come from one sign-in: the login reply, the sub-account list fetched with that
  // login's session, and the publisher login made with its sign, so each of them can be checked
  // against the same ending.
  std::string token, sign, loginTime, secret, subName, subSign, subTime, publisherUser, publisherToken;
};

// The order is required: f.login stores the channel session that loginxiao/xiaohao is sent with,
// and the publisher login needs the sign and login time from that same reply.
Handed signIn(SandboxFixture& f) {
  Handed h;
  Value login = f.login("adult01");
  h.token = login["tk"];
  h.sign = login["d"];
  h.loginTime = login["e"];
  h.secret = login["c"];
  // Entry 0 exists because the first visit to the sub-account list creates one sub-account.
  Value sub = f.channel("loginxiao/xiaohao", {{"z", "adult01"}, {"c", "1001"}})->at("data")[0];
  h.subName = sub["username"];
  h.subSign = sub["sign"];
  h.subTime = sub["login_time"];
  Value extras = {{"username", "adult01"}, {"sign", h.sign}, {"logintime", h.loginTime}};
  Value pub = *f.publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}, {"gameid", "1001"}});
  // An EXPECT, not an ASSERT, because the function returns a value; a refused publisher login is
  // reported but the function still returns.
  EXPECT_EQ(pub["a"], 1) << pub.dump();
  h.publisherUser = pub["c"]["username"];
  h.publisherToken = pub["c"]["token"];
  return h;
}

// What still works of a login's hand-outs, by name.
std::vector<std::string> stillWorking(SandboxFixture& f, const Handed& h) {
  // Checks push their names in a fixed order, and that order must match the expected lists in the
  // first test, since they are compared as whole vectors.
  std::vector<std::string> working;
  auto publisherLogin = [&](const std::string& user, const std::string& sign, const std::string& time) {
    Value extras = {{"username", user}, {"sign", sign}, {"logintime", time}};
    return f.publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}, {"gameid", "1001"}})->at("a") == 1;
  };
  // The publisher token is tried as the fixture's bearer session and the previous one restored
  // afterwards, so the publisher logins below go out with the session the test held.
  std::string heldPublisher = f.publisherSession;
  f.publisherSession = h.publisherToken;
  // Reply field a equal to 1 means the role report was accepted under this token.
  if (f.publisher("/sdkstandard/role/index", {{"username", h.publisherUser}, {"roleid", "r1"}})->at("a") == 1) {
    working.push_back("publisher token");
  }
  f.publisherSession = heldPublisher;
  if (publisherLogin("adult01", h.sign, h.loginTime)) working.push_back("sign");
  if (publisherLogin(h.subName, h.subSign, h.subTime)) working.push_back("sub-account sign");
  // The channel token is left as the fixture's session once this function returns, so later
  // requests in the test send it.
  f.channelSession = h.token;
  if (f.channel("Ttbpay/getTTB", {{"b", "adult01"}})->at("z") == 1) working.push_back("token");
  if (f.channel("login/setTime", {{"n", "adult01"}, {"token", h.token}})->at("z") == 1) working.push_back("heartbeat");
  // The secret is sent in place of the password. This check runs last because a successful sign-in
  // hands out new values, and the earlier checks should see only what the ending step left.
  if (f.login("adult01", h.secret)["z"] == 1) working.push_back("sign-in secret");
  return working;
}

TEST(SessionEnd, LogoutResetAndLifetimeRetireEverythingALoginHandedOut) {
  // Kept in the push order of stillWorking, because each case's list is compared element by
  // element.
  const std::vector<std::string> all = {"publisher token", "sign",      "sub-account sign",
                                        "token",           "heartbeat", "sign-in secret"};
  // Each case names an ending step to run after signIn and the hand-outs expected to survive it.
  struct Case {
    const char* name;
    std::function<void(SandboxFixture&, const Handed&)> end;
    std::vector<std::string> left;
  } cases[] = {
      {"nothing ended", [](SandboxFixture&, const Handed&) {}, all},
      {"logout",
       [](SandboxFixture& f, const Handed& h) {
         // Logout is sent with the login's own token as its bearer session.
         f.channelSession = h.token;
         EXPECT_EQ(*f.channel("login/logout", {{"z", "adult01"}}), (Value{{"z", 1}, {"b", "退出成功"}}));
       },
       {}},
      {"password reset",
       [](SandboxFixture& f, const Handed&) {
         // With withSmsCode the code sent is 123456, which the reset below submits. This reply is
         // not checked; the reset's own reply shows whether the code was accepted.
         f.plain("Sdkhome/yzm", {{"sj", "13800000001"}, {"type", "5"}});
         Value reset = *f.channel("Sdkhome/forgetpassword",
                                  {{"phone", "13800000001"}, {"yzm", "123456"}, {"password", "sandbox123"}});
         // The new password has the same value as the old one, yet the case still expects every
         // hand-out to end: a reset ends them regardless of the value.
         EXPECT_EQ(reset["a"], 1) << reset.dump();
       },
       {}},
      // The sign-in secret stands for the remembered password: it ends with logout or a new password only.
      {"a day without heartbeats", [](SandboxFixture& f, const Handed&) { f.advance(86400 + 1); }, {"sign-in secret"}},
  };
  // A fresh fixture for each case, so one ending's effects and clock changes cannot leak into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SandboxFixture f(Via::Direct, withSmsCode());
    Handed h = signIn(f);
    c.end(f, h);
    // Comparing whole vectors checks both which hand-outs survive and that nothing unexpected
    // does.
    EXPECT_EQ(stillWorking(f, h), c.left);
  }
}

// Twenty-four beats an hour apart move the clock exactly 86400 seconds, the default sign lifetime.
// The sign is refused at that moment, so a sign does not outlive its issue time by a full
// lifetime, however recent the last heartbeat.
TEST(SessionEnd, ASignExpiresADayAfterItWasIssuedEvenWhileTheSessionBeats) {
  SandboxFixture f;
  Handed h = signIn(f);
  for (int hour = 0; hour < 24; ++hour) {
    f.advance(3600);
    ASSERT_EQ(f.channel("login/setTime", {{"n", "adult01"}, {"token", h.token}})->at("z"), 1);
  }
  Value extras = {{"username", "adult01"}, {"sign", h.sign}, {"logintime", h.loginTime}};
  EXPECT_EQ(f.publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}})->at("a"), 0);
  // The publisher token from that same login ends with its sign and is refused with kSessionGone.
  f.publisherSession = h.publisherToken;
  EXPECT_EQ(*f.publisher("/sdkstandard/pay/indexnew", {{"username", h.publisherUser}, {"cporderid", "c"}, {"amount", "6"}}),
            (Value{{"a", 0}, {"b", kSessionGone}}));
}

TEST(SessionEnd, AlteredOrPiecedTogetherValuesSignNothingIn) {
  SandboxOptions options;
  // The forged secrets count as failed logins, up to eight for each kind. Without the higher
  // limits the default of five free failures would start a wait, and the genuine secret checked
  // last would be refused.
  options.loginFreeFailures = options.loginFreeFailuresPerAddress = 100;  // the forged secrets are failed logins
  SandboxFixture f(Via::Direct, options);
  Handed mine = signIn(f);
  // A second login of the same account, so every forged mix below combines two genuine values that
  // name different rows.
  Handed other = signIn(f);  // a second login of the same account: its values name another row
  // It leaves channelSession set to the last token tried.
  auto tokenWorks = [&](const std::string& token) {
    f.channelSession = token;
    return f.channel("Ttbpay/getTTB", {{"b", "adult01"}})->at("z") == 1;
  };
  auto signWorks = [&](const std::string& user, const std::string& sign, const std::string& time) {
    Value extras = {{"username", user}, {"sign", sign}, {"logintime", time}};
    return f.publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}, {"gameid", "1001"}})->at("a") == 1;
  };
  auto secretWorks = [&](const std::string& secret) { return f.login("adult01", secret)["z"] == 1; };
  struct Kind {
    const char* name;
    std::string value, others;
    std::function<bool(const std::string&)> works;
  } kinds[] = {
      {"token", mine.token, other.token, tokenWorks},
      {"sign", mine.sign, other.sign, [&](const std::string& v) { return signWorks("adult01", v, mine.loginTime); }},
      {"sub-account sign", mine.subSign, other.subSign,
       [&](const std::string& v) { return signWorks(mine.subName, v, mine.subTime); }},
      {"sign-in secret", mine.secret, other.secret, secretWorks},
  };
  // Following the case names, the first eight characters of a value name its row and the rest are
  // its digits; the pieced forgeries splice those two parts across the two logins.
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    std::string flipped = k.value;
    // The last character becomes 1 if it was 0 and 0 otherwise; for example, a value ending in a3
    // is tried ending in a0.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    std::string upper = k.value;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::pair<const char*, std::string>> forged = {
        {"last digit changed", flipped},
        {"another login's row with this login's digits", k.others.substr(0, 8) + k.value.substr(8)},
        {"this login's row with another login's digits", k.value.substr(0, 8) + k.others.substr(8)},
        {"row only", k.value.substr(0, 8)},
        {"one digit more", k.value + "0"},
        {"row zero", "00000000" + k.value.substr(8)},
        {"empty", ""},
    };
    // Added only when upper-casing changes something; an unchanged copy would be the genuine
    // value, which must work.
    if (upper != k.value) forged.emplace_back("upper case", upper);
    for (const auto& [how, value] : forged) EXPECT_FALSE(k.works(value)) << how;
    // Checked after all the forgeries, which shows that the failed tries did not disable the
    // genuine value.
    EXPECT_TRUE(k.works(k.value)) << "the value itself";
  }
}

// secrets[0] is the oldest of six sign-ins.
TEST(SessionEnd, ASecretWorksWhileItsAccountHasSignedInFewerThanFiveTimesSince) {
  SandboxFixture f;
  std::vector<std::string> secrets;
  for (int i = 0; i < 6; ++i) secrets.push_back(f.login("adult01")["c"]);
  // Sign-ins 1 to 5 are newer than this one, so it is refused; the refusal adds no sign-in, and
  // secrets[1] still has only four newer ones.
  EXPECT_EQ(f.login("adult01", secrets[0])["z"], 0) << "five newer sign-ins";
  EXPECT_EQ(f.login("adult01", secrets[1])["z"], 1) << "four newer";
  // The success just above was itself a sign-in, so secrets[1] now has five newer ones.
  EXPECT_EQ(f.login("adult01", secrets[1])["z"], 0) << "the sign-in it just made is its fifth newer one";
  // secrets[5] has one newer sign-in, the one made with secrets[1], so it still works.
  EXPECT_EQ(f.login("adult01", secrets[5])["z"], 1);
}

// Rows a count of by table.
long long rows(SandboxFixture& f, const std::string& table) {
  // The table name is pasted into the SQL, so this is called only with the fixed names below.
  return valueInt(*f.sandbox().storage().queryOne("SELECT COUNT(*) AS n FROM " + table), "n");
}

TEST(Pruning, LoginsSignsAndTokensADayOldAreDeletedSaveEachAccountsNewestFiveLogins) {
  SandboxFixture f(Via::Direct, withSmsCode());
  Handed first = signIn(f);
  // Together with signIn's login, adult01 now has seven sessions. The sub-account list and
  // publisher login that signIn made add no rows to sessions.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(f.login("adult01")["z"], 1);
  ASSERT_EQ(f.plain("Sdkhome/yzm", {{"sj", "13900000009"}, {"type", "8"}})->at("a"), 1);
  ASSERT_EQ(f.publisher("/sdkmini/login/dologin", {{"z", "mini01"}, {"b", "sandbox123"}})->at("z"), 1);
  EXPECT_EQ(rows(f, "sessions"), 7);
  EXPECT_GT(rows(f, "signs"), 0);
  EXPECT_EQ(rows(f, "mini_sessions"), 1);
  EXPECT_EQ(rows(f, "sms_codes"), 1);
  // The earliest rows are now 86340 seconds old, just under a day, and nothing is deleted.
  f.advance(86400 - 60);
  ASSERT_EQ(f.login("minor01")["z"], 1);  // within the day: nothing goes
  EXPECT_EQ(rows(f, "sessions"), 8);
  EXPECT_GT(rows(f, "signs"), 0);
  // The clock reaches 86461 seconds, so the morning's rows are over a day old, while minor01's
  // first login is only 121 seconds old.
  f.advance(121);
  ASSERT_EQ(f.login("minor01")["z"], 1);  // the first request a minute later prunes
  EXPECT_EQ(rows(f, "signs"), 0);
  EXPECT_EQ(rows(f, "mini_sessions"), 0);
  EXPECT_EQ(rows(f, "sms_codes"), 0);
  // adult01's five newest logins stay, their sign-in secrets still counting; minor01's two are young.
  EXPECT_EQ(rows(f, "sessions"), 7);
  // Session ids 1 and 2 are gone, which assumes ids were given in login order: signIn's login and
  // the first of the six. Ids 3 to 7 are adult01's newest five.
  EXPECT_EQ(valueInt(*f.sandbox().storage().queryOne("SELECT MIN(id) AS n FROM sessions"), "n"), 3);
  // first.secret belonged to row 1, which was deleted.
  EXPECT_EQ(f.login("adult01", first.secret)["z"], 0);
}

TEST(Pruning, ABacklogGoesInBatchesOverTheFollowingRequests) {
  SandboxFixture f;
  Sandbox& s = f.sandbox();
  Account adult = *accounts::byName(s, "adult01");
  long long total = Sandbox::kPruneBatch + 10;
  // The logins are inserted straight into storage in a single transaction, so no request runs
  // pruning while the backlog is built.
  s.storage().transaction([&] {
    for (long long i = 0; i < total; ++i) accounts::grantLogin(s, adult, "1001");
  });
  f.advance(86400 + 60);
  ASSERT_EQ(f.login("minor01")["z"], 1);
  // For example, with a batch of N and N+10 old rows, the first request deletes N, and its own
  // login adds one: 10 + 1 = 11.
  EXPECT_EQ(rows(f, "sessions"), total - Sandbox::kPruneBatch + 1) << "one batch, then the login";
  ASSERT_EQ(f.login("minor01")["z"], 1);
  // The remaining old rows all go, except adult01's newest five; minor01 now has two young
  // sessions.
  EXPECT_EQ(rows(f, "sessions"), 5 + 2) << "the rest at once on the next request: adult01's newest five stay";
  ASSERT_EQ(f.login("minor01")["z"], 1);
  EXPECT_EQ(rows(f, "sessions"), 5 + 3);
}

TEST(SmsGuessing, ACodeBurnsAfterFiveWrongTries) {
  for (int wrong : {4, 5}) {
    SCOPED_TRACE(std::to_string(wrong) + " wrong tries");
    SandboxFixture f;  // random codes
    ASSERT_EQ(f.plain("Sdkhome/yzm", {{"sj", "13800000001"}, {"type", "8"}})->at("a"), 1);
    std::string code = f.sandbox().storage().queryOne("SELECT code FROM sms_codes")->at("code");
    // Any guess other than the real code will do; the choice below always differs from it.
    std::string guess = code == "000000" ? "000001" : "000000";
    for (int i = 0; i < wrong; ++i) {
      EXPECT_EQ(f.channel("Login/telregister", {{"z", "13800000001"}, {"i", guess}})->at("z"), 0);
    }
    Value right = *f.channel("Login/telregister", {{"z", "13800000001"}, {"i", code}});
    // After four wrong guesses the real code still registers; after the fifth it is burnt.
    EXPECT_EQ(right["z"], wrong < 5 ? 1 : 0) << right.dump();
    if (wrong >= 5) {
      // A burnt code gets the same message as a wrong or expired one.
      EXPECT_EQ(right["x"], "验证码错误或已过期");
    }
  }
}

TEST(SmsGuessing, CodeRequestsAreLimitedPerPhoneAndPerMinute) {
  SandboxOptions options = withSmsCode();
  options.smsPerPhonePerMinute = 2;
  options.smsPerMinute = 3;
  SandboxFixture f(Via::Direct, options);
  auto request = [&](const char* phone) { return f.plain("Sdkhome/yzm", {{"sj", phone}, {"type", "8"}})->at("a"); };
  EXPECT_EQ(request("13900000001"), 1);
  EXPECT_EQ(request("13900000001"), 1);
  // Refused requests do not count towards the overall limit: after two sends and two refusals, the
  // next phone still gets the third code of the minute.
  EXPECT_EQ(request("13900000001"), 0) << "a third code to one phone within the minute";
  EXPECT_EQ(*f.plain("Sdkhome/yzm", {{"sj", "13900000001"}, {"type", "8"}}),
            (Value{{"a", 0}, {"b", "验证码发送过于频繁，请稍后再试"}}));
  EXPECT_EQ(request("13900000002"), 1);
  EXPECT_EQ(request("13900000003"), 0) << "a fourth code to any phone within the minute";
  // After 61 seconds both the per-phone and the overall counts start again.
  f.advance(61);
  EXPECT_EQ(request("13900000001"), 1);
  EXPECT_EQ(request("13900000003"), 1);
}

TEST(PasswordGuessing, TriesPastTheFreeFailuresWaitTwiceAsLongEachTime) {
  // Five wrong passwords are answered with the ordinary message and no wait.
  SandboxFixture f;  // five free failures per account
  auto attempt = [&](const char* password) { return f.login("adult01", password); };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt("wrong-password")["x"], "账号或密码错误");
  // The sixth failure starts a one-second wait, then two, then four; inside it even the right password waits.
  struct Step {
    double wait;
  } steps[] = {{1}, {2}, {4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.wait);
    EXPECT_EQ(attempt("wrong-password")["x"], "账号或密码错误");
    // The wait is shown in whole seconds.
    std::string refusal = "密码错误次数过多，请" + std::to_string(static_cast<int>(s.wait)) + "秒后再试";
    EXPECT_EQ(attempt("sandbox123"), (Value{{"z", 0}, {"x", refusal}}));
    // Half a second before the wait ends even the right password is refused. Refusals made during
    // a wait do not count as failures, so the next wrong password doubles the wait only once.
    f.advance(s.wait - 0.5);
    EXPECT_EQ(attempt("sandbox123")["z"], 0);
    f.advance(0.5);
  }
  EXPECT_EQ(attempt("sandbox123")["z"], 1);
  // A success clears the account's count.
  EXPECT_EQ(attempt("wrong-password")["x"], "账号或密码错误");
  EXPECT_EQ(attempt("sandbox123")["z"], 1);
  // Every wait is a refusal on the sandbox clock; the recording sleeper saw no sleep.
  EXPECT_TRUE(f.sleeps().empty()) << "waits are refusals, never sleeps";
}

TEST(PasswordGuessing, FailuresAcrossAccountsCountAgainstTheClientAddressAndAgeOut) {
  SandboxOptions options;
  options.loginFreeFailuresPerAddress = 6;
  SandboxFixture f(Via::Direct, options);
  const char* users[] = {"adult01", "minor01", "unverified01"};
  // adult01 fails three times and the other two accounts twice each, so no account reaches its own
  // five free failures. The seventh failure from this address exceeds the six allowed per address
  // and starts a one-second wait.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.login(users[i % 3], "wrong-password")["x"], "账号或密码错误");
  EXPECT_EQ(f.login("limited01")["x"], "密码错误次数过多，请1秒后再试") << "an account never tried waits too";
  // Mini logins on the publisher side share the same per-address count.
  EXPECT_EQ(f.publisher("/sdkmini/login/dologin", {{"z", "mini01"}, {"b", "sandbox123"}})->at("z"), 0);
  f.advance(1);
  EXPECT_EQ(f.login("limited01")["z"], 1);
  // Counts older than the window start again.
  EXPECT_EQ(f.login("adult01", "wrong-password")["x"], "账号或密码错误");
  EXPECT_EQ(f.login("adult01")["z"], 0);
  // Once a full window has passed since the failures, they no longer count.
  f.advance(options.loginFailureWindow);
  EXPECT_EQ(f.login("adult01")["z"], 1);
}

TEST(Amounts, AMiniCoinPaymentOrPublisherOrderOfLessThanACentIsRefused) {
  SandboxFixture f;
  std::string uid = f.publisher("/sdkmini/login/dologin", {{"z", "mini01"}, {"b", "sandbox123"}})->at("b");
  auto balance = [&] { return f.publisher("/sdkmini/pay/getPayWay", {{"zz", uid}})->at("ttb"); };
  // Every amount here rounds to less than a cent; 0.0049 is just below the half cent that rounds
  // up.
  for (const char* amount : {"0.001", "0.004", "0.0049"}) {
    SCOPED_TRACE(amount);
    for (const char* path : {"/sdkmini/ttbpay/ttbnew", "/sdkmini/wxh5/h5pay"}) {
      EXPECT_EQ(*f.publisher(path, {{"f", uid}, {"b", amount}, {"y", "cp"}}), (Value{{"z", 0}, {"c", "金额错误"}}));
    }
  }
  // The refusals leave no trace: the balance is still 1000 and no mini order exists.
  EXPECT_EQ(balance(), 1000);
  EXPECT_EQ(f.sandbox().storage().queryOne("SELECT COUNT(*) AS n FROM mini_orders")->at("n"), 0);
  EXPECT_EQ(f.publisher("/sdkmini/ttbpay/ttbnew", {{"f", uid}, {"b", "0.005"}, {"y", "cp"}})->at("z"), 1)
      << "half a cent rounds to one cent";

  // Orders through the standard publisher path apply the same lower bound.
  Handed h = signIn(f);
  f.publisherSession = h.publisherToken;
  EXPECT_EQ(*f.publisher("/sdkstandard/pay/indexnew", {{"username", h.publisherUser}, {"cporderid", "c"}, {"amount", "0.001"}}),
            (Value{{"a", 0}, {"b", "金额错误"}}));
}

TEST(AdminReads, StateAndConsolesAnswerOnlyTheirLoopbackHostAndOrigin) {
  SandboxFixture f;
  struct Case {
    const char* name;
    HttpHeaders headers;
    int status;
  } cases[] = {
      {"loopback", {{"Host", "127.0.0.1:8600"}}, 200},
      {"same origin", {{"Host", "localhost:8600"}, {"Origin", "http://localhost:8600"}}, 200},
      {"rebound host name", {{"Host", "evil.example:8600"}}, 403},
      {"null origin", {{"Host", "127.0.0.1:8600"}, {"Origin", "null"}}, 403},
      {"foreign origin", {{"Host", "127.0.0.1:8600"}, {"Origin", "http://evil.example"}}, 403},
  };
  for (const Case& c : cases) {
    for (const char* path : {"/sandbox/admin/state", "/sandbox/admin/pay/state", "/", "/sandbox/pay"}) {
      SCOPED_TRACE(std::string(c.name) + " " + path);
      HttpResponse r = f.raw("GET", path, "", c.headers);
      EXPECT_EQ(r.status, c.status);
      if (c.status != 200) {
        // Refused replies must not contain the seeded phone number.
        EXPECT_EQ(r.body.find("13800000001"), std::string::npos);
      }
    }
    // This trace covers only the POST below; the GETs above carry their own.
    SCOPED_TRACE(c.name);
    HttpHeaders change = c.headers;
    // A JSON content type is sent, so a refusal here comes from the host and origin checks, not
    // from the body format.
    change.emplace_back("Content-Type", "application/json");
    HttpResponse flag = f.raw("POST", "/sandbox/admin/pay/balance", R"({"username":"adult01","kind":"ptb","amount":"999999"})",
                              change);
    EXPECT_EQ(flag.status, c.status == 200 ? 200 : 403);
  }
}

TEST(PaymentApps, CrossSitePostsAreRefusedAndTheResultKeyIsThisDatabasesOwn) {
  SandboxFixture f;
  struct Case {
    const char* name;
    HttpHeaders headers;
  } cases[] = {
      {"cross-site form", {{"Host", "127.0.0.1:8600"}, {"Origin", "http://evil.example"},
                           {"Content-Type", "application/x-www-form-urlencoded"}}},
      {"null origin", {{"Host", "127.0.0.1:8600"}, {"Origin", "null"}, {"Content-Type", "application/x-www-form-urlencoded"}}},
      {"rebound host name", {{"Host", "evil.example"}, {"Content-Type", "application/x-www-form-urlencoded"}}},
  };
  // Form posts to both payment app pages are refused whenever the Origin is foreign or null, or
  // the Host is not loopback.
  for (const Case& c : cases) {
    for (const char* path : {"/sandbox/apps/alipay", "/sandbox/apps/weixin"}) {
      SCOPED_TRACE(std::string(c.name) + " " + path);
      HttpResponse r = f.raw("POST", path, "order=x&prepayid=y&action=pay", c.headers);
      EXPECT_EQ(r.status, 403);
    }
  }
  // The key is generated for each database, logged and shown in the payment console, never a published constant.
  SandboxFixture other;
  std::string key = orders::payResultKey(f.sandbox());
  EXPECT_EQ(key.size(), 32u);
  EXPECT_NE(key, orders::payResultKey(other.sandbox()));
  EXPECT_NE(key, "zentu-sandbox-pay-result-key");
  EXPECT_TRUE(f.logged("payment result key of this database: " + key));
  // A loopback Host without a port is also accepted, and the payment console page shows the key.
  EXPECT_NE(f.raw("GET", "/sandbox/pay", "", {{"Host", "127.0.0.1"}}).body.find(key), std::string::npos);
}

TEST(AccessSettings, FlagsAndConfigurationKeysSetTheLimitsWithinTheirBounds) {
  // Every access flag is given a value inside its bounds; each one must be read into its own
  // option.
  CommandLine cl = parseCommandLine({"--hash-cost", "210000", "--sign-lifetime", "3600", "--sms-tries", "3",
                                     "--sms-per-phone", "2", "--sms-per-minute", "20", "--login-failures", "4",
                                     "--login-failures-per-address", "40"});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.options.passwordIterations, 210000);
  EXPECT_EQ(cl.options.signLifetime, 3600);
  EXPECT_EQ(cl.options.smsCodeTries, 3);
  EXPECT_EQ(cl.options.smsPerPhonePerMinute, 2);
  EXPECT_EQ(cl.options.smsPerMinute, 20);
  EXPECT_EQ(cl.options.loginFreeFailures, 4);
  EXPECT_EQ(cl.options.loginFreeFailuresPerAddress, 40);
  // The defaults a reviewer sees without any flag.
  SandboxOptions defaults = parseCommandLine({}).options;
  EXPECT_EQ(defaults.passwordIterations, 600000);
  EXPECT_EQ(defaults.signLifetime, 86400);
  EXPECT_EQ(defaults.smsCodeTries, 5);
  // Each one is refused: a cost below the bound, a non-number, a lifetime too short, zero tries, a
  // negative count and a flag with no value.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--hash-cost", "64"}, {"--hash-cost", "lots"}, {"--sign-lifetime", "10"}, {"--sms-tries", "0"},
           {"--login-failures", "-1"}, {"--sms-per-minute"}}) {
    EXPECT_NE(parseCommandLine(bad).error, "") << bad[0];
  }

  // The same limits are read from a JSON file passed with --config; a bad type or a value out of
  // bounds is an error, just as with the flags.
  std::string file = ::testing::TempDir() + "zentu-access-settings.json";
  for (const auto& [json, error] : std::vector<std::pair<std::string, bool>>{
           {R"({"passwordIterations": 100000, "loginFailureWindowSeconds": 60, "loginDelayMaxSeconds": 30})", false},
           {R"({"passwordIterations": "many"})", true},
           {R"({"smsCodeTries": 0})", true}}) {
    SCOPED_TRACE(json);
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(out);
    std::fputs(json.c_str(), out);
    std::fclose(out);
    CommandLine fromFile = parseCommandLine({"--config", file});
    EXPECT_EQ(!fromFile.error.empty(), error) << fromFile.error;
    if (!error) {
      EXPECT_EQ(fromFile.options.passwordIterations, 100000);
      EXPECT_EQ(fromFile.options.loginFailureWindow, 60);
      EXPECT_EQ(fromFile.options.loginDelayMax, 30);
    }
  }
  // The settings file is removed once all three cases have run.
  std::remove(file.c_str());
}

}  // namespace
