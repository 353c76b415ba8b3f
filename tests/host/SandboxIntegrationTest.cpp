// The facade against the sandbox server over real HTTP on a loopback port:
// the channel side is a script, the publisher side is the real thing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostTestSupport.h"
#include "common/BodyCoding.h"
#include "platform/HttpTransport.h"
#include "host/ZentuSDK.h"
#include "platform/MainQueue.h"
#include "server/HttpListener.h"
#include "server/Router.h"
#include "server/Sandbox.h"

using namespace zentu;
using namespace zentu::hosttest;

namespace {

// The fields channelLogin returns. realName is always "1" there; the other three come from the
// channel server's reply.
struct ChannelGrant {
  std::string username, sign, loginTime, realName;
};

class SandboxIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sandbox::SandboxOptions options;
    options.logLevel = sandbox::LogLevel::Warn;
    options.passwordIterations = 1000;  // cheap hashes: the tests sign in often
    // No baseUrl is given here; the SDK is pointed at the listener's own URL once the listener is
    // bound.
    server = sandbox::Sandbox::create(options, &error);
    ASSERT_NE(server, nullptr) << error;
    sandbox::ListenerLimits limits;
    limits.keepAliveSeconds = 1;  // stop() waits for idle kept-alive connections
    listener = std::make_unique<sandbox::HttpListener>(*server, limits);
    // Port 0 lets the system pick a free port, and baseUrl() then reports the port that was bound.
    ASSERT_TRUE(listener->bind(0, &error)) << error;
    listener->start();

    // From here on, SDK requests travel over real HTTP through curl to the listener.
    HttpTransport::setShared(std::make_shared<CurlTransport>());
    ZentuSDK::setPublisherBaseURL(listener->baseUrl());
    channel = std::make_shared<ScriptedChannel>();
    sdk().setChannel(channel);
    notes = std::make_unique<NotificationLog>();
    // The init probe completes on the main queue, so SDKIsInit is checked only after runUntilIdle.
    ASSERT_EQ(sdk().initWithConfig(std::make_shared<ZentuSDKInitConfig>(ZentuSDKInitConfig{"1001"})), 0);
    MainQueue::main().runUntilIdle();
    ASSERT_TRUE(sdk().SDKIsInit()) << "the probe finds the loopback sandbox";
    // Drops the init notification so that each test's notes start with its own.
    notes->clear();
  }
  void TearDown() override {
    HttpTransport::setShared(nullptr);
    // stop() waits for idle kept-alive connections; the one-second keep-alive set above bounds
    // that wait.
    if (listener) listener->stop();
  }

  static ZentuSDK& sdk() { return ZentuSDK::defaultInstance(); }

  // What the channel layer would get from a password login on the sandbox's channel server.
  ChannelGrant channelLogin(const std::string& user) {
    HttpRequest request;
    request.method = "POST";
    request.url = listener->baseUrl() + sandbox::channelPath("login/dologin");
    request.timeoutSeconds = 10;
    // A gzip-coded body: "z" is the user, "b" the sandbox's seed password and "d" the game id.
    request.body = *body::encodeGzip({{"z", user}, {"b", server->options().seedPassword}, {"d", "1001"}});
    // Sent directly with CurlTransport::perform, outside the SDK, as the channel layer itself
    // would send it.
    HttpResponse response = CurlTransport::perform(request);
    EXPECT_FALSE(response.failed) << response.errorMessage;
    auto reply = body::decodeGzip(response.body);
    EXPECT_TRUE(reply.has_value());
    // An undecodable reply yields an empty grant; callers then fail on their check that the sign
    // is not empty.
    if (!reply) return {};
    EXPECT_EQ((*reply)["z"], 1) << reply->dump();
    // The reply's "b" is read as the username, "d" as the sign and "e" as the login time.
    return {(*reply)["b"].get<std::string>(), (*reply)["d"].get<std::string>(), (*reply)["e"].get<std::string>(),
            "1"};
  }

  // Runs the main queue until `count` notifications have arrived (the peer is real, so this waits).
  bool waitForNotifications(std::size_t count) {
    // Waits for at least count notifications, so an extra one does not make the wait fail.
    return MainQueue::main().runUntil([&] { return notes->names.size() >= count; }, 20);
  }

  std::unique_ptr<sandbox::Sandbox> server;
  std::unique_ptr<sandbox::HttpListener> listener;
  std::shared_ptr<ScriptedChannel> channel;
  std::unique_ptr<NotificationLog> notes;
};

TEST_F(SandboxIntegrationTest, PublisherConfirmsTheSignTheChannelIssuedAndRefusesAForgedOne) {
  ChannelGrant grant = channelLogin("adult01");
  ASSERT_FALSE(grant.sign.empty());

  ASSERT_EQ(sdk().login(), 0);
  // The real username and login time with a made-up 32-hex-digit sign. The publisher must refuse
  // it with -3 and leave the user id empty.
  channel->succeedLogin(grant.loginTime, grant.username, "0123456789abcdef0123456789abcdef", grant.realName);
  ASSERT_TRUE(waitForNotifications(2));
  EXPECT_EQ(notes->names, (std::vector<std::string>{kZentuSDKNotiLogin, kZentuSDKNotiRealAuth}));
  EXPECT_EQ(notes->payloads[0]["error"], -3);
  EXPECT_EQ(notes->payloads[0]["msg"], "登录校验失败，请重新登录");
  EXPECT_EQ(sdk().userId(), "");

  notes->clear();
  ASSERT_EQ(sdk().login(), 0);
  // The same grant with the sign the channel actually issued is accepted.
  channel->succeedLogin(grant.loginTime, grant.username, grant.sign, grant.realName);
  ASSERT_TRUE(waitForNotifications(2));
  ASSERT_EQ(notes->names, (std::vector<std::string>{kZentuSDKNotiLogin, kZentuSDKNotiRealAuth}));
  const Value& login = notes->payloads[0];
  EXPECT_EQ(login["error"], 0);
  EXPECT_EQ(login["uid"], sdk().userId());
  EXPECT_FALSE(sdk().userId().empty());
  EXPECT_EQ(login["user_token"], sdk().userToken());
  EXPECT_EQ(sdk().userToken().size(), 32u);
  // The seeded adult is verified and born in 1990: the sandbox sends the age.
  EXPECT_EQ(notes->payloads[1]["isRealName"], "1");
  EXPECT_NE(notes->payloads[1]["age"], "-1");
}

TEST_F(SandboxIntegrationTest, AnOrderIsCreatedAndItsIdAndSignGoToThePayScreen) {
  ChannelGrant grant = channelLogin("adult01");
  ASSERT_EQ(sdk().login(), 0);
  channel->succeedLogin(grant.loginTime, grant.username, grant.sign, grant.realName);
  ASSERT_TRUE(waitForNotifications(2));
  ASSERT_FALSE(sdk().userId().empty());

  auto role = std::make_shared<ZentuSDKGameRoleInfo>();
  role->gameRoleID = "r42";
  role->serverId = "s1";
  role->gameRoleName = "Knight";
  auto order = std::make_shared<ZentuSDKPayOrderInfo>();
  order->cpOrderID = "cp-int-1";
  order->productName = "Gems";
  order->goodsID = "gems60";
  order->count = 60;
  // The amount 0.99f must reach the pay screen as the text "0.99". productDesc is the count
  // followed by the product name, so 60 and "Gems" give "60Gems".
  order->amount = 0.99f;
  ASSERT_EQ(sdk().payOrderInfo(order, role), 0);
  // Waits until the scripted channel's pay screen has been opened; by then the SDK no longer
  // reports that it is paying.
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !channel->pays.empty(); }, 20));
  EXPECT_FALSE(sdk().isPaying());
  ASSERT_FALSE(sdk().orderid().empty());
  EXPECT_EQ(channel->pays[0].attach, sdk().orderid());
  EXPECT_EQ(channel->pays[0].sign, sdk().sign());
  EXPECT_EQ(channel->pays[0].money, "0.99");
  EXPECT_EQ(channel->pays[0].productDesc, "60Gems");

  // Reads the order back from the sandbox's storage to confirm the server stored the same sign,
  // order id and amounts that reached the pay screen.
  auto stored = server->storage().queryOne("SELECT sign, cporderid, amount, count FROM orders WHERE orderid = ?",
                                           {sdk().orderid()});
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)["sign"], sdk().sign());
  EXPECT_EQ((*stored)["cporderid"], "cp-int-1");
  EXPECT_EQ((*stored)["amount"], "0.99");
  EXPECT_EQ((*stored)["count"], "60");

  // The publisher refuses an order without the game's order id; the game hears -400 with the reason.
  notes->clear();
  // The same order again with an empty game order id; the refusal payload echoes cpOrderId as "".
  order->cpOrderID = "";
  ASSERT_EQ(sdk().payOrderInfo(order, role), 0);
  ASSERT_TRUE(waitForNotifications(1));
  EXPECT_EQ(notes->payloads[0], (Value{{"error", -400}, {"msg", "游戏订单号不能为空"}, {"cpOrderId", ""}}));
}

TEST_F(SandboxIntegrationTest, AnUnreachablePublisherIsATransportFailure) {
  ChannelGrant grant = channelLogin("adult01");
  // The listener stops before login, so the game-login request cannot connect. The payload then
  // carries the error -3 alone, with no msg.
  listener->stop();
  ASSERT_EQ(sdk().login(), 0);
  channel->succeedLogin(grant.loginTime, grant.username, grant.sign, grant.realName);
  ASSERT_TRUE(waitForNotifications(2));
  EXPECT_EQ(notes->payloads[0], (Value{{"error", -3}}));
}

}  // namespace
