// The payment calls against a scripted channel server.
#include <gtest/gtest.h>

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNPayAPI.h"
#include "channel/core/ShareVale.h"
#include "platform/Device.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using test::ScriptedServer;

// Tracking is switched off in SetUp, so the tests expect the device id sent with a game purchase
// to differ from this advertising identifier.
constexpr const char* kAdId = "1E2DFA89-496A-47FD-9941-DF1FC4E6484A";

// Each test gets a game bundle, a scripted server and a signed-in user in ShareVale, and every
// callback is written to `calls` as one string, so a case checks a single vector of texts.
class PayAPITest : public ::testing::Test {
 public:
  void SetUp() override {
    // Game id 1001, app id 2002 and agent 77 come back in the expected tables under keys such as
    // "j", "d" and "e", or "g", "z" and "f", depending on the call.
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});
    Device::current().mutableProfile().advertisingIdentifier = kAdId;
    Device::current().mutableProfile().advertisingTrackingEnabled = false;
    ShareVale& sv = ShareVale::sharedInstance();
    sv.setUserName(std::string("alice"));
    sv.setSubUserName(std::string("sub-9"));
    // Read only after the profile change, so it holds the id that is used while tracking is off.
    idfa = sv.idfaStr();
  }

  // Without expectNone, it fails if no callback arrives. With expectNone, no callback is expected,
  // so it instead waits for the server to see one more request and then lets things settle. The
  // ASSERT returns only from this helper, so the caller's checks still run.
  void run(const std::function<void()>& call, bool expectNone = false) {
    // Taken before the call, so that only this call's request counts as the one more request.
    std::size_t before = server.count();
    std::size_t callsBefore = calls.size();
    call();
    if (expectNone)
      test::settleAfter(server, before + 1);
    else
      ASSERT_TRUE(test::waitFor([&] { return calls.size() > callsBefore; })) << "no callback";
  }
  // Writes "fail <message>" so an expected string holds the exact message, for example "fail 11"
  // when the reply code is 11.
  auto fail() {
    return [this](const std::string& m) { calls.push_back("fail " + m); };
  }
  // A purchase with every field set to a different value, so the expected table shows which field
  // goes under which key: money "6" goes to "p" and realMoney "5.5" goes to "b".
  void commonPay() {
    QNPayOrder order;
    order.money = "6";
    order.realMoney = "5.5";
    order.payType = "zfb";
    order.cid = "c-1";
    order.orderNumber = "1700000000000123";
    order.roleId = "role-1";
    order.serverId = "srv-2";
    order.productName = "Gems";
    order.productDesc = "60 gems";
    order.cpExtend = "cp-x";
    order.sign = "SIG";
    QNPayAPI::doCommonPayWithMoney(
        order,
        [this](const CommonPayRes& r) {
          // The outcome table in GamePurchaseOutcomes compares against exactly this text,
          // including an empty h5 or msg.
          calls.push_back(std::string("ok isApp=") + (r.isApp ? "1" : "0") + " h5=" + r.h5 + " msg=" + r.msg);
        },
        fail());
  }

  test::GameBundle bundle;
  // Each channel call lands here; count() and last() give how many requests it has seen and the
  // most recent one.
  ScriptedServer server;
  // One entry per callback, in the order they arrived; cleared between cases.
  std::vector<std::string> calls;
  std::string idfa;
};

// Checks both the path and the whole key table of a game purchase.
TEST_F(PayAPITest, GamePurchaseSendsTheOrderTable) {
  commonPay();
  ASSERT_TRUE(test::waitFor([&] { return server.count() == 1; }));
  test::SeenRequest r = server.last();
  EXPECT_EQ(r.path, "Unipayv3/pay");
  // Equality covers the whole table, so an extra key fails the check as surely as a missing or
  // wrong one.
  EXPECT_EQ(r.params, (Value{{"z", "zfb"},
                             {"b", "5.5"},
                             {"f", "alice"},
                             {"x", "role-1"},
                             {"h", "srv-2"},
                             {"j", "1001"},
                             {"os", "ios"},
                             {"tr", "sub-9"},
                             {"xx", "1700000000000123"},
                             {"c", idfa},
                             {"d", "2002"},
                             {"e", "77"},
                             {"k", "Gems"},
                             {"l", "60 gems"},
                             {"y", "cp-x"},
                             {"p", "6"},
                             {"cid", "c-1"},
                             {"sign", "SIG"}}));
  // The stored device id, not the advertising id (tracking is off here).
  EXPECT_NE(idfa, kAdId);
}

// With no coupon set, "cid" is left out entirely, while an empty cpExtend is still sent as "y":
// "".
TEST_F(PayAPITest, GamePurchaseWithoutCouponSendsNoCid) {
  // The callbacks are empty because only the request is checked here.
  QNPayAPI::doCommonPayWithMoney({.money = "6", .realMoney = "6", .payType = "wx", .orderNumber = "1", .roleId = "r",
                                  .serverId = "s", .productName = "n", .productDesc = "d", .cpExtend = "",
                                  .sign = "S"},
                                 {}, {});
  ASSERT_TRUE(test::waitFor([&] { return server.count() == 1; }));
  EXPECT_FALSE(server.last().params.contains("cid"));
  EXPECT_EQ(server.last().params["y"], "");
}

// Each reply shape, traced to the one callback it must produce.
TEST_F(PayAPITest, GamePurchaseOutcomes) {
  struct Case {
    const char* name;
    ScriptedServer::Reply reply;
    std::string expected;
  };
  const std::string alipay = "alipay_sdk=lokpay&app_id=2021&biz_content=%7B%7D&sign=abc";
  // A code of 1 passes whether it is a number or a string. A null or absent data gives h5 empty
  // and isApp 0, while numeric data 0 becomes "0". Code 11 fails with "11" and not its message,
  // code 0 fails with its message, an undecodable body fails with an empty message, and a dropped
  // connection fails with "服务器错误".
  const std::vector<Case> cases = {
      {"alipay order string", [&](const auto&) { return ScriptedServer::coded({{"code", 1}, {"data", alipay}}); },
       "ok isApp=1 h5=" + alipay + " msg="},
      {"h5 address",
       [](const auto&) {
         // The string code "1" also counts as success, and msg is passed through to the callback.
         return ScriptedServer::coded({{"code", "1"}, {"msg", "ok"}, {"data", "http://127.0.0.1/h5pay?o=1"}});
       },
       "ok isApp=0 h5=http://127.0.0.1/h5pay?o=1 msg=ok"},
      {"null data", [](const auto&) { return ScriptedServer::coded({{"code", 1}, {"data", nullptr}}); },
       "ok isApp=0 h5= msg="},
      {"no data", [](const auto&) { return ScriptedServer::coded({{"code", 1}}); }, "ok isApp=0 h5= msg="},
      {"numeric data", [](const auto&) { return ScriptedServer::coded({{"code", 1}, {"data", 0}}); },
       "ok isApp=0 h5=0 msg="},
      {"code 11 gives 11, not the text",
       [](const auto&) { return ScriptedServer::coded({{"code", 11}, {"msg", "已支付"}}); }, "fail 11"},
      {"refused", [](const auto&) { return ScriptedServer::coded({{"code", 0}, {"msg", "金额错误"}}); },
       "fail 金额错误"},
      {"undecodable", [](const auto&) { return ScriptedServer::raw(""); }, "fail "},
      {"dropped", [](const auto&) { return ScriptedServer::dropped(); }, "fail 服务器错误"},
  };
  // Each case starts from empty `calls` and scripts the purchase path again before making one
  // purchase.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    server.on(CommonPayURL, c.reply);
    run([&] { commonPay(); });
    EXPECT_EQ(calls, std::vector<std::string>{c.expected});
  }
}

// Wallet, coin-by-Alipay and coin-by-WeChat top-ups all read the reply the same way: z 1 means
// success with the order string in c, z 0 means failure with the message in b.
TEST_F(PayAPITest, TopUpsSendTheirKeysAndMapTheirReplies) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void(PayAPITest&)> call;
    Value params;
  };
  // Builds a success callback that writes the Alipay sign string. It captures the fixture passed
  // in by reference, so each case writes to this test's `calls`.
  auto ali = [](PayAPITest& t) {
    return [&t](const AlipayInfo& a) { t.calls.push_back("ok " + a.signStr); };
  };
  // Here "c" carries the user name and "h" carries kAdId itself, not the stored idfa the game
  // purchase sends.
  const std::vector<Case> cases = {
      {"wallet", SuUserWalletURL,
       [&](PayAPITest& t) { QNPayAPI::doBuyWalletWithMoney("30", "zfb", ali(t), t.fail()); },
       {{"z", "zfb"}, {"b", "30"}, {"c", "alice"}, {"os", "ios"}, {"h", kAdId}, {"j", "1001"}, {"k", "77"}}},
      {"coins by alipay", SuUserPtbAlipayURL,
       [&](PayAPITest& t) { QNPayAPI::doBuyPtbByAlipayWithMoney("12", ali(t), t.fail()); },
       {{"z", "zfb"}, {"b", "12"}, {"c", "alice"}, {"os", "ios"}, {"h", kAdId}, {"j", "1001"}, {"k", "77"}}},
      {"coins by wechat", SuUserPtbWxURL,
       [](PayAPITest& t) {
         // The WeChat success records url and then messge, so the prefix check expects the order
         // string "ORDER-STR" to arrive in url.
         QNPayAPI::doBuyPtbByWxWithMoney(
             "12", [&t](const NotifyServer& n) { t.calls.push_back("ok " + n.url + " " + n.messge); }, t.fail());
       },
       {{"z", "wx"}, {"b", "12"}, {"c", "alice"}, {"os", "ios"}, {"h", kAdId}, {"j", "1001"}, {"k", "77"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    server.onCoded(c.path, {{"z", 1}, {"b", "去支付"}, {"c", "ORDER-STR"}});
    run([&] { c.call(*this); });
    EXPECT_EQ(server.last().params, c.params);
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 is a prefix check; the WeChat text goes on after the order string.
    EXPECT_EQ(calls[0].rfind("ok ORDER-STR", 0), 0u) << calls[0];

    calls.clear();
    // z 0 must fail with the text from b.
    server.onCoded(c.path, {{"z", 0}, {"b", "限额"}, {"c", "x"}});
    run([&] { c.call(*this); });
    EXPECT_EQ(calls, std::vector<std::string>{"fail 限额"});

    calls.clear();
    // A dropped connection must give the fixed server-error text on every top-up.
    server.on(c.path, [](const auto&) { return ScriptedServer::dropped(); });
    run([&] { c.call(*this); });
    EXPECT_EQ(calls, std::vector<std::string>{"fail 服务器错误"});
  }
}

// Once the plist has no agent and ShareVale is rebuilt, so no earlier channel id is kept, the
// top-up leaves out "k" instead of sending it empty.
TEST_F(PayAPITest, TopUpWithoutChannelIdSendsNoK) {
  bundle.qnPlist({{"QUENOR_GAMEID", "1001"}});
  ShareVale::distroyInstance();
  QNPayAPI::doBuyPtbByAlipayWithMoney("1", {}, {});
  ASSERT_TRUE(test::waitFor([&] { return server.count() == 1; }));
  EXPECT_FALSE(server.last().params.contains("k"));
}

// Only code 1 calls back. Code 0 and an undecodable body call nothing, but a dropped connection
// still calls the failure callback.
TEST_F(PayAPITest, StartUpInformationIsSilentUnlessCodeIsOne) {
  auto call = [this] {
    QNPayAPI::doGetSdkInfo([this](const Value& d) { calls.push_back("ok " + d.dump()); }, fail());
  };
  server.onCoded(ServiceQQAndPhoneUrl, {{"code", 1}, {"data", {{"url", "http://u/1"}}}});
  run(call);
  EXPECT_EQ(calls, std::vector<std::string>{R"(ok {"url":"http://u/1"})"});
  // The app id goes as "z", the platform as "x", "v" as "16", the game id as "g" and the agent as
  // "f".
  EXPECT_EQ(server.last().params, (Value{{"z", "2002"}, {"x", "ios"}, {"v", "16"}, {"g", "1001"}, {"f", "77"}}));

  calls.clear();
  server.onCoded(ServiceQQAndPhoneUrl, {{"code", 0}, {"msg", "no"}});
  // Nothing should call back, so run waits for the request to reach the server and to settle
  // before checking.
  run(call, /*expectNone=*/true);
  EXPECT_TRUE(calls.empty());

  server.on(ServiceQQAndPhoneUrl, [](const auto&) { return ScriptedServer::raw("zz"); });
  run(call, /*expectNone=*/true);
  EXPECT_TRUE(calls.empty());

  server.on(ServiceQQAndPhoneUrl, [](const auto&) { return ScriptedServer::dropped(); });
  run(call);
  EXPECT_EQ(calls, std::vector<std::string>{"fail 服务器错误"});
}

// Each order call must post to its own path, send its own pay type under "z" (the wallet sends
// none), and pass cpExtend "y" through under either "y" or "n".
TEST_F(PayAPITest, UnscreenedOrderCallsPostTheirPathAndPayType) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* path;
    Value z;  // null: not sent
    const char* passThroughKey;
  };
  // Takes any arguments, so it serves as both the success and the failure callback of every call.
  auto none = [](auto&&...) {};
  // Every field set: each call shows which keys it sends.
  const QNPayOrder o{.money = "6", .realMoney = "6", .payType = "wx", .cid = "c", .sb = "sb", .orderNumber = "o",
                     .discount = "d", .roleId = "r", .serverId = "s", .productName = "n", .productDesc = "l",
                     .cpExtend = "y"};
  // The order says "wx", yet the Alipay call is expected to send "zfb" and coins "ptb", so "z"
  // follows the call and not the order's payType.
  const std::vector<Case> cases = {
      {"wallet pay",
       [&] { QNPayAPI::doWalletPayWithMoney(o, none, none); },
       WalletPayURL, nullptr, "y"},
      {"h5 pay",
       [&] { QNPayAPI::doH5PayWithMoney(o, none, none); },
       H5PayURL, "wx", "y"},
      {"alipay app",
       [&] {
         QNPayAPI::doAlipayAppPayWithMoney(o, AlipayTwoURL, none, none);
       },
       AlipayTwoURL, "zfb", "n"},
      {"wechat",
       [&] {
         QNPayAPI::doWxPayWithMoney(o, GFWXH5URL, none, none);
       },
       GFWXH5URL, "wx", "n"},
      {"coins",
       [&] { QNPayAPI::doPtbPayWithMoney(o, none, none); },
       PTBPayInterfaceURL, "ptb", "n"},
      {"voucher",
       [&] { QNPayAPI::doDjqPayWithMoney(o, none, none); },
       DiscountPayInterfaceURL, "djq", "n"},
      {"stars",
       [&] { QNPayAPI::doStarsPayWithMoney(o, none, none); },
       StarsPayURL, "xb", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server's count runs across cases, so each case waits for a request beyond its own
    // starting count.
    std::size_t before = server.count();
    c.call();
    ASSERT_TRUE(test::waitFor([&] { return server.count() > before; }));
    test::SeenRequest r = server.last();
    EXPECT_EQ(r.path, c.path);
    // A null z in the case means the key must be absent, not null.
    if (c.z.is_null())
      EXPECT_FALSE(r.params.contains("z"));
    else
      EXPECT_EQ(r.params["z"], c.z);
    // cpExtend is "y" in the order, so the same value is looked up under whichever key this call
    // uses.
    EXPECT_EQ(r.params[c.passThroughKey], "y");
    EXPECT_EQ(r.params["p"], "6");
    EXPECT_EQ(r.params["os"], "ios");
    EXPECT_EQ(r.params["tr"], "sub-9");
  }
}

// Three calls in a row write to one `calls`, so the last check sees all three outcomes in order.
TEST_F(PayAPITest, BalancesRecordsAndPayWaysMapTheirReplies) {
  // Balance replies use z for success and b for the balance text.
  server.onCoded(GetMyPTBUrl, {{"z", 1}, {"b", "88.5"}});
  run([&] {
    QNPayAPI::GetMyPtbMoneyWithsuccess([&](const GetMyPtbResult& r) { calls.push_back("ptb " + r.ptb); }, fail());
  });
  EXPECT_EQ(server.last().params, (Value{{"z", "2002"}, {"b", "alice"}}));

  // The pay-ways reply holds two entries in data, so the callback writes the count 2.
  server.onCoded(GetPayWayURL, {{"code", 1}, {"data", {{{"paytype", "zfb"}}, {{"paytype", "wx"}}}}});
  run([&] {
    QNPayAPI::GetPayWayssuccess([&](const PayWay& w) { calls.push_back("ways " + std::to_string(w.data.size())); },
                                fail());
  });
  EXPECT_EQ(server.last().params, (Value{{"zz", "alice"}, {"z", "2002"}, {"b", "1001"}, {"bb", "77"}}));

  // z 0 fails with the message in b, "无记录".
  server.onCoded(OrderRecordURL, {{"z", 0}, {"b", "无记录"}});
  run([&] { QNPayAPI::payRecordsWithStatus("1", "2", [&](const OrderRecords&) { calls.push_back("recs"); }, fail()); });
  EXPECT_EQ(calls, (std::vector<std::string>{"ptb 88.5", "ways 2", "fail 无记录"}));
}

}  // namespace
}  // namespace zentu
