// The facade as the game sees it: codes returned at once, notifications after.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDK.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Singleton.h"
#include "platform/Timer.h"
#include "platform/ui/Window.h"

using namespace zentu;
using namespace zentu::hosttest;

namespace {

// Publisher replies use "a" for the success flag, "b" for the message and "c" for the data; this
// successful login supplies the uid, token and login time.
const Value kLoginOk = {{"a", 1},
                        {"b", "登录成功"},
                        {"c", {{"username", "zt_1001"}, {"token", "tok-secret"}, {"logintime", "1700000123"}}}};
// A successful order reply carrying the publisher order id and the sign that is passed on to the
// channel.
const Value kOrderOk = {{"a", 1}, {"b", "ok"}, {"c", {{"orderid", "ZT202311140001"}, {"sign", "order-sign"}}}};

std::shared_ptr<ZentuSDKInitConfig> configWith(std::optional<std::string> gameid) {
  auto config = std::make_shared<ZentuSDKInitConfig>();
  // Passing std::nullopt leaves the configuration without a game id, which start-up refuses with
  // -10.
  config->gameid = std::move(gameid);
  return config;
}

std::shared_ptr<ZentuSDKPayOrderInfo> gemsOrder(float amount = 6) {
  auto order = std::make_shared<ZentuSDKPayOrderInfo>();
  order->goodsID = "gems60";
  order->productName = "Gems";
  order->cpOrderID = "cp-0001";
  // A count of 60 and productName "Gems" together give the productDesc "60Gems" that the SDK fills
  // in.
  order->count = 60;
  order->amount = amount;
  return order;
}

std::shared_ptr<ZentuSDKGameRoleInfo> knight() {
  auto role = std::make_shared<ZentuSDKGameRoleInfo>();
  role->serverId = "s1";
  role->serverName = "一区";
  role->gameRoleName = "Knight";
  role->gameRoleID = "r42";
  // These fields reach the channel as id, name, level, server id and server name, followed by
  // "attach".
  role->gameUserLevel = "7";
  return role;
}

class ZentuSDKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test gets a scripted transport and channel, reachability forced to WiFi, a log of
    // posted notifications, and an opaque key window where toasts land.
    transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);
    channel = std::make_shared<ScriptedChannel>();
    sdk().setChannel(channel);
    setReachability(2);
    notes = std::make_unique<NotificationLog>();
    window = ui::Window::create();
    window->setOpaque(true);
    window->makeKeyAndVisible();
  }
  // Clearing the shared transport keeps one test's script out of the next.
  void TearDown() override { HttpTransport::setShared(nullptr); }

  static ZentuSDK& sdk() { return ZentuSDK::defaultInstance(); }
  // Notifications, channel starts and replies are delivered from the main queue, so any check that
  // follows a call needs this first.
  static void settle() { MainQueue::main().runUntilIdle(); }

  void initialise() {
    ASSERT_EQ(sdk().initWithConfig(configWith("1001")), 0);
    settle();
    ASSERT_TRUE(sdk().SDKIsInit());
    // Notes are cleared so each test sees only its own notifications.
    notes->clear();
  }
  void logIn(const Value& reply = kLoginOk) {
    transport->script[ZentuApi::kGameLoginPath] = {ScriptedReply::coded(reply)};
    ASSERT_EQ(sdk().login(), 0);
    channel->succeedLogin();
    settle();
    // Leaves "zt_1001" signed in and the notification log empty.
    notes->clear();
  }
  // Each toast is one subview of the test window.
  std::size_t toastsShown() const { return window->subviews().size(); }

  std::shared_ptr<ScriptedTransport> transport;
  std::shared_ptr<ScriptedChannel> channel;
  std::unique_ptr<NotificationLog> notes;
  std::shared_ptr<ui::Window> window;
};

TEST(ZentuSDKConstantsTest, NamesKeysAndVersionAreTheExportedValues) {
  EXPECT_STREQ(kZentuSDKNotiInitDidFinished, "kZentuSDKNotiInitDidFinished");
  EXPECT_STREQ(kZentuSDKNotiLogin, "kZentuSDKNotiLogin");
  EXPECT_STREQ(kZentuSDKNotiLogout, "kZentuSDKNotiLogout");
  EXPECT_STREQ(kZentuSDKNotiRecharge, "kZentuSDKNotiRecharge");
  EXPECT_STREQ(kZentuSDKNotiRealAuth, "kZentuSDKNotiRealAuth");
  EXPECT_STREQ(kZentuSDKKeyError, "error");
  EXPECT_STREQ(kZentuSDKKeyMsg, "msg");
  EXPECT_EQ(ZentuSdkVersionNumber, 1.0);
  // The version string is compared as raw bytes, trailing newline included.
  EXPECT_STREQ(reinterpret_cast<const char*>(ZentuSdkVersionString), "@(#)PROGRAM:ZentuSdk  PROJECT:ZentuSdk-1\n");
}

// ---- start-up ----

TEST_F(ZentuSDKTest, StartUpRefusesAMissingConfigurationOrGameId) {
  struct Case {
    const char* name;
    std::shared_ptr<ZentuSDKInitConfig> config;
  };
  const std::vector<Case> cases = {
      {"no configuration", nullptr}, {"no gameid", configWith(std::nullopt)}, {"empty gameid", configWith("")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notes->clear();
    EXPECT_EQ(sdk().initWithConfig(c.config), -10);
    EXPECT_TRUE(notes->names.empty()) << "the notification follows the call, never inside it";
    settle();
    ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
    // The payload carries only the error -10.
    EXPECT_EQ(notes->payloads[0], (Value{{"error", -10}}));
    EXPECT_FALSE(notes->withObject[0]);
    // A refused start-up keeps no configuration and starts no network probe.
    EXPECT_EQ(sdk().config(), nullptr);
    EXPECT_EQ(sdk().netTimer(), nullptr);
  }
  MainQueue::main().advance(5);
  // Five seconds later the channel still has not been started.
  EXPECT_EQ(channel->launches, 0);
}

TEST_F(ZentuSDKTest, StartUpOnlineStartsTheChannelAndAnnouncesAfterTheCallReturns) {
  EXPECT_EQ(sdk().initWithConfig(configWith("1001")), 0);
  EXPECT_TRUE(notes->names.empty());
  EXPECT_EQ(channel->launches, 0) << "the channel starts from the main queue, after the call";
  settle();
  // settle starts the channel exactly once.
  EXPECT_EQ(channel->launches, 1);
  EXPECT_TRUE(sdk().SDKIsInit());
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", 0}}));
  EXPECT_EQ(sdk().netTimer(), nullptr) << "the probe stops once the network answers";
}

TEST_F(ZentuSDKTest, StartUpOfflineWaitsSilentlyAndAnnouncesOnceWhenTheNetworkComesBack) {
  setReachability(0);
  EXPECT_EQ(sdk().initWithConfig(configWith("1001")), 0);
  // Thirty seconds offline bring no notification and no channel start.
  MainQueue::main().advance(30);
  EXPECT_TRUE(notes->names.empty());
  EXPECT_EQ(channel->launches, 0);
  // Until start-up completes, login is refused with -20, and the probe timer keeps running.
  EXPECT_EQ(sdk().login(), -20);
  ASSERT_NE(sdk().netTimer(), nullptr);
  EXPECT_TRUE(sdk().netTimer()->isValid());

  // A forced 5 counts as online, so within one probe tick the channel starts.
  setReachability(5);
  MainQueue::main().advance(1);
  EXPECT_EQ(channel->launches, 1);
  MainQueue::main().advance(10);
  EXPECT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", 0}}));
  // Later ticks do not start the channel again, and the notification comes only once.
  EXPECT_EQ(channel->launches, 1);
}

TEST_F(ZentuSDKTest, ASecondStartUpReplacesTheProbeSoTheChannelStartsOnce) {
  setReachability(0);
  ASSERT_EQ(sdk().initWithConfig(configWith("1001")), 0);
  auto first = sdk().netTimer();
  MainQueue::main().advance(0.5);
  // The second call stops the first probe and replaces the configuration, so "1002" is used.
  ASSERT_EQ(sdk().initWithConfig(configWith("1002")), 0);
  EXPECT_FALSE(first->isValid()) << "the replaced probe is stopped";
  EXPECT_NE(sdk().netTimer(), first);
  EXPECT_EQ(*sdk().config()->gameid, "1002");

  setReachability(2);
  MainQueue::main().advance(5);
  // Only the surviving probe starts the channel.
  EXPECT_EQ(channel->launches, 1);
  EXPECT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
}

TEST_F(ZentuSDKTest, StartUpAgainAfterInitialisationDoesNotRestartTheChannel) {
  initialise();
  // A repeated start-up announces again but leaves the running channel alone.
  ASSERT_EQ(sdk().initWithConfig(configWith("1001")), 0);
  settle();
  EXPECT_EQ(channel->launches, 1);
  EXPECT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
}

TEST_F(ZentuSDKTest, WithoutAChannelLayerStartUpFailsCleanlyAndCallsStayRefused) {
  sdk().setChannel(nullptr);
  // A factory that returns null leaves the SDK without a channel.
  ZentuChannel::registerFactory([]() -> std::shared_ptr<ZentuChannel> { return nullptr; });
  // The call itself still returns 0; the failure arrives as -10 in the notification.
  EXPECT_EQ(sdk().initWithConfig(configWith("1001")), 0);
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiInitDidFinished});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", -10}}));
  EXPECT_FALSE(sdk().SDKIsInit());
  EXPECT_EQ(sdk().login(), -20);
  EXPECT_EQ(sdk().logout(), -20);
  EXPECT_EQ(sdk().payOrderInfo(gemsOrder(), knight()), -20);
  // URL hand-offs and the orientation query return 0 even without a channel.
  EXPECT_EQ(sdk().openURL("QuenorAliPayScheme1001://safepay", nullptr), 0);
  EXPECT_EQ(sdk().application(nullptr, static_cast<ui::Window*>(nullptr)), 0u);
  // Clearing the factory keeps it out of later tests.
  ZentuChannel::registerFactory({});
}

TEST_F(ZentuSDKTest, TheRegisteredChannelFactoryIsUsedWhenNothingIsBound) {
  sdk().setChannel(nullptr);
  auto fromFactory = std::make_shared<ScriptedChannel>();
  // With no channel bound, start-up asks the registered factory and keeps what it returns.
  ZentuChannel::registerFactory([fromFactory] { return fromFactory; });
  initialise();
  ZentuChannel::registerFactory({});
  EXPECT_EQ(fromFactory->launches, 1);
  EXPECT_EQ(sdk().channel(), fromFactory);
}

// ---- codes in each state ----

TEST_F(ZentuSDKTest, CallsReturnTheirCodeForEachStateWithoutNotifying) {
  auto codes = [] {
    // The codes come back in the order login, logout, payment.
    return std::vector<int>{sdk().login(), sdk().logout(), sdk().payOrderInfo(gemsOrder(), knight())};
  };
  EXPECT_EQ(codes(), (std::vector<int>{-20, -20, -20})) << "before start-up";
  initialise();
  // login opens the channel login (0); logout and pay need a player.
  EXPECT_EQ(codes(), (std::vector<int>{0, -301, -301})) << "initialised, nobody logged in";
  settle();
  EXPECT_TRUE(notes->names.empty());
  // None of these calls sends anything to the publisher.
  EXPECT_TRUE(transport->seen.empty());

  // realAuth returns -100, while the toolbar, user centre and activation calls return 0.
  EXPECT_EQ(sdk().realAuth(), -100);
  EXPECT_EQ(sdk().showToolBar(1), 0);
  EXPECT_EQ(sdk().hideToolBar(), 0);
  EXPECT_EQ(sdk().enterUserCenter(), 0);
  EXPECT_EQ(sdk().applicationDidBecomeActive(nullptr), 0);
  EXPECT_FALSE(sdk().application(nullptr, Value::object(), [](const Value&) {}));
  settle();
  EXPECT_TRUE(notes->names.empty());
}

TEST_F(ZentuSDKTest, URLHandOffsGoToTheChannelAndAlwaysReturnZero) {
  initialise();
  EXPECT_EQ(sdk().openURL("a://1", nullptr), 0);
  EXPECT_EQ(sdk().openURL("b://2", "com.example.wallet", nullptr, Value()), 0);
  EXPECT_EQ(sdk().openURL("c://3", nullptr, Value::object()), 0);
  // Each openURL variant reaches the channel through its own call, recorded with its own prefix;
  // the source application is joined after "|".
  EXPECT_EQ(channel->urls, (std::vector<std::string>{"handle:a://1", "source:b://2|com.example.wallet", "options:c://3"}));
  channel->orientationMask = 0x18;
  // The orientation answer is passed through from the channel unchanged.
  EXPECT_EQ(sdk().application(nullptr, window.get()), 0x18u);
}

// ---- login ----

TEST_F(ZentuSDKTest, LoginSuccessStoresThePublisherUserAndIsFollowedByRealName) {
  initialise();
  transport->script[ZentuApi::kGameLoginPath] = {ScriptedReply::coded(kLoginOk)};
  ASSERT_EQ(sdk().login(), 0);
  ASSERT_EQ(channel->logins.size(), 1u);
  // The channel's login time, username, sign and real-name status are forwarded to the publisher.
  channel->succeedLogin("1700000000", "qn_player", "chan-sign", "1");
  settle();

  ASSERT_EQ(transport->seen.size(), 1u);
  const Value& params = *transport->seen[0].params;
  EXPECT_EQ(params["username"], "qn_player");
  // extrasparams is JSON text holding the four channel fields under their own keys.
  EXPECT_EQ(Value::parse(params["extrasparams"].get<std::string>()),
            (Value{{"logintime", "1700000000"}, {"username", "qn_player"}, {"sign", "chan-sign"}, {"rzstatus", "1"}}));

  // A real-name notification follows the login notification.
  ASSERT_EQ(notes->names, (std::vector<std::string>{kZentuSDKNotiLogin, kZentuSDKNotiRealAuth}));
  // The login payload takes uid, token and login time from the "c" part of the publisher reply.
  EXPECT_EQ(notes->payloads[0].dump(), (Value{{"error", 0},
                                              {"uid", "zt_1001"},
                                              {"user_token", "tok-secret"},
                                              {"user_logintime", "1700000123"}})
                                           .dump());
  // With no age in the reply, the real-name result reports not real-named, with age "-1".
  EXPECT_EQ(notes->payloads[1].dump(), (Value{{"error", 0},
                                              {"msg", "成功"},
                                              {"isRealName", "0"},
                                              {"age", "-1"},
                                              {"isResumeGame", "1"},
                                              {"realOther", ""}})
                                           .dump());
  EXPECT_EQ(sdk().userId(), "zt_1001");
  EXPECT_EQ(sdk().userToken(), "tok-secret");
  EXPECT_EQ(sdk().loginTime(), "1700000123");
  EXPECT_EQ(sdk().realNameInfo(), notes->payloads[1]);
  // A successful login shows no toast.
  EXPECT_EQ(toastsShown(), 0u);
}

TEST_F(ZentuSDKTest, TheAgeOfThePublisherReplyDecidesTheRealNameResult) {
  struct Case {
    const char* name;
    std::function<void(Value& c)> edit;
    const char* expectedAge;
    const char* realName;
  };
  // Any age that is present and non-empty, 0 included, counts as real-named and is passed on as
  // text. A null or empty age is treated as missing.
  const std::vector<Case> cases = {
      {"no age", [](Value&) {}, "-1", "0"},
      {"age 0 as a number", [](Value& c) { c["age"] = 0; }, "0", "1"},
      {"age as text", [](Value& c) { c["age"] = "19"; }, "19", "1"},
      {"age null", [](Value& c) { c["age"] = nullptr; }, "-1", "0"},
      {"age empty", [](Value& c) { c["age"] = ""; }, "-1", "0"},
  };
  initialise();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value reply = kLoginOk;
    c.edit(reply["c"]);
    transport->script[ZentuApi::kGameLoginPath] = {ScriptedReply::coded(reply)};
    ASSERT_EQ(sdk().login(), 0);
    channel->succeedLogin();
    settle();
    ASSERT_EQ(notes->names.size(), 2u);
    EXPECT_EQ(notes->payloads[1]["age"], c.expectedAge);
    EXPECT_EQ(notes->payloads[1]["isRealName"], c.realName);
    EXPECT_EQ(sdk().realNameInfo(), notes->payloads[1]);
    notes->clear();
  }
}

TEST_F(ZentuSDKTest, PublisherLoginFailuresGiveTheirCodeThenRealName) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    Value login;
    std::size_t toasts;
    const char* toastText;
  };
  // An "a" other than 1, whether a number or text, gives -3 with "b" as both message and toast. An
  // undecodable body gives -2 and a fixed toast. A transport failure gives -3 with no message and
  // no toast.
  const std::vector<Case> cases = {
      {"refused", ScriptedReply::coded({{"a", 0}, {"b", "签名错误"}}), {{"error", -3}, {"msg", "签名错误"}}, 1, "签名错误"},
      {"refused with a as text", ScriptedReply::coded({{"a", "2"}, {"b", "封号"}}), {{"error", -3}, {"msg", "封号"}}, 1,
       "封号"},
      {"undecodable body", ScriptedReply::garbage(), {{"error", -2}}, 1, "接口异常"},
      {"transport failure", ScriptedReply::failure(), {{"error", -3}}, 0, nullptr},
  };
  initialise();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notes->clear();
    // Toasts from the previous case are removed first, so the count belongs to this case alone.
    for (const auto& v : window->subviews()) v->removeFromSuperview();
    transport->script[ZentuApi::kGameLoginPath] = {c.reply};
    ASSERT_EQ(sdk().login(), 0);
    channel->succeedLogin();
    settle();
    ASSERT_EQ(notes->names, (std::vector<std::string>{kZentuSDKNotiLogin, kZentuSDKNotiRealAuth}));
    EXPECT_EQ(notes->payloads[0], c.login);
    // The real-name notification still follows, with the defaults used when no age is known.
    EXPECT_EQ(notes->payloads[1]["isRealName"], "0");
    EXPECT_EQ(notes->payloads[1]["age"], "-1");
    EXPECT_EQ(sdk().userId(), "");
    ASSERT_EQ(toastsShown(), c.toasts);
    if (c.toastText) {
      // The toast's text comes from its label, which is the box's first subview.
      auto texts = window->subviews()[0]->subviews()[0]->searchableTexts();
      EXPECT_EQ(texts, std::vector<std::string>{c.toastText});
    }
  }
}

TEST_F(ZentuSDKTest, ChannelLoginFailuresAreLoginFailuresExceptMinusNineWhichIsALogout) {
  initialise();
  logIn();
  ASSERT_EQ(sdk().userId(), "zt_1001");

  // A channel login failure other than -9 becomes a -2 login notification carrying the channel's
  // message.
  channel->failLogin(-8, "注册失败");
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiLogin});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", -2}, {"msg", "注册失败"}}));
  EXPECT_EQ(sdk().userId(), "zt_1001") << "a failed login keeps the signed-in player";

  notes->clear();
  channel->failLogin(-9, "注销");  // the channel's own logout, long after the login
  EXPECT_EQ(sdk().userId(), "") << "cleared before the notification is queued";
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiLogout});
  // -9 is announced as a successful logout.
  EXPECT_EQ(notes->payloads[0], (Value{{"error", 0}}));
  EXPECT_EQ(sdk().logout(), -301);
  // Only the one publisher login from logIn was sent; the channel failures never reach the
  // publisher.
  EXPECT_TRUE(transport->forPath(ZentuApi::kGameLoginPath).size() == 1) << "no publisher call on failures";
}

TEST_F(ZentuSDKTest, AChannelThatRefusesAtOnceStillLetsLoginReturnZero) {
  initialise();
  // The channel reports its failure inside the login call itself.
  channel->immediateLoginFailure = std::make_pair(-10, std::string("SDK需要更新"));
  EXPECT_EQ(sdk().login(), 0);
  // Even so, nothing is posted until the main queue runs.
  EXPECT_TRUE(notes->names.empty());
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiLogin});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", -2}, {"msg", "SDK需要更新"}}));
}

TEST_F(ZentuSDKTest, LogoutSignsOutOfTheChannelOnceAndThenRefuses) {
  initialise();
  logIn();
  EXPECT_EQ(sdk().logout(), 0);
  // The first logout clears the player, so the second is refused with -301, and the channel is
  // signed out only once.
  EXPECT_EQ(sdk().logout(), -301);
  EXPECT_EQ(channel->logouts, 1);
  // The real-name result is dropped at logout.
  EXPECT_TRUE(sdk().realNameInfo().empty());
  EXPECT_EQ(sdk().userToken(), "tok-secret") << "kept until the next login";
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiLogout});
  EXPECT_EQ(notes->payloads[0], (Value{{"error", 0}}));
}

TEST_F(ZentuSDKTest, LogLinesArePrefixedAndKeepSecretsOut) {
  std::vector<std::string> lines;
  // setLogSink returns the previous sink, which is restored once the lines are captured.
  auto previous = setLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
  initialise();
  logIn();
  setLogSink(previous);
  bool sawResult = false;
  for (const auto& line : lines) {
    EXPECT_EQ(line.rfind("ZentuLog:", 0), 0u) << line;
    // Neither the user token nor the channel sign may appear in any line.
    EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("chan-sign"), std::string::npos) << line;
    // The login result line is matched by prefix only.
    if (line.rfind("ZentuLog:聚合登录结果 = ", 0) == 0) sawResult = true;
  }
  EXPECT_TRUE(sawResult);
  auto has = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("ZentuLog:渠道名 = cps001"));
  EXPECT_TRUE(has("ZentuLog:游戏id = 1001"));
  EXPECT_TRUE(has("ZentuLog:网络正常了"));
  EXPECT_TRUE(has("ZentuLog:登录成功回调"));
  EXPECT_TRUE(has("ZentuLog:聚合登录通知"));
  EXPECT_TRUE(has("ZentuLog:聚合实名通知"));
}

// ---- role report ----

TEST_F(ZentuSDKTest, RoleReportsWaitForALoggedInPlayer) {
  initialise();
  // A role sent before login is dropped, not queued: after logIn only the second report reaches
  // the channel.
  sdk().updateRoleInfoWith(knight(), true);
  settle();
  EXPECT_TRUE(channel->roles.empty());
  EXPECT_TRUE(transport->seen.empty());

  logIn();
  sdk().updateRoleInfoWith(knight(), false);
  settle();
  ASSERT_EQ(channel->roles.size(), 1u);
  // The same "attach" argument is passed whether the flag is true or false.
  EXPECT_EQ(channel->roles[0].args, (std::vector<std::string>{"r42", "Knight", "7", "s1", "一区", "attach"}));
  ASSERT_EQ(transport->forPath(ZentuApi::kRolePath).size(), 1u);
  // The publisher report carries the signed-in publisher user.
  EXPECT_EQ((*transport->forPath(ZentuApi::kRolePath)[0].params)["username"], "zt_1001");
}

TEST_F(ZentuSDKTest, AnAllEmptyRoleSendsOnlyItsFourKeys) {
  initialise();
  logIn();
  sdk().updateRoleInfoWith(std::make_shared<ZentuSDKGameRoleInfo>(), true);
  settle();
  ASSERT_EQ(channel->roles.size(), 1u);
  // Empty fields still reach the channel as empty strings.
  EXPECT_EQ(channel->roles[0].args, (std::vector<std::string>{"", "", "", "", "", "attach"}));
  auto sent = transport->forPath(ZentuApi::kRolePath);
  ASSERT_EQ(sent.size(), 1u);
  Value params = *sent[0].params;
  std::vector<std::string> keys;
  for (auto it = params.begin(); it != params.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  // The publisher report leaves out the empty fields and keeps only these four keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"channelname", "gameid", "imeil", "username"}));
}

// ---- payment ----

TEST_F(ZentuSDKTest, PaymentCreatesThePublisherOrderThenOpensTheChannelPayScreen) {
  initialise();
  logIn();
  transport->script[ZentuApi::kPayPath] = {ScriptedReply::coded(kOrderOk)};
  auto order = gemsOrder(6);
  EXPECT_EQ(sdk().payOrderInfo(order, knight()), 0);
  // isPaying holds from the call until the publisher answers.
  EXPECT_TRUE(sdk().isPaying());
  EXPECT_EQ(sdk().payOrderInfo(gemsOrder(), knight()), -1) << "one order at a time";
  EXPECT_EQ(order->productDesc, "60Gems") << "filled in on the caller's order";
  settle();
  EXPECT_FALSE(sdk().isPaying());
  EXPECT_EQ(transport->forPath(ZentuApi::kPayPath).size(), 1u);
  EXPECT_EQ(sdk().orderid(), "ZT202311140001");
  EXPECT_EQ(sdk().sign(), "order-sign");
  EXPECT_TRUE(notes->names.empty()) << "no notification until the channel settles";

  ASSERT_EQ(channel->pays.size(), 1u);
  const auto& pay = channel->pays[0];
  EXPECT_EQ(pay.roleid, "r42");
  // The amount 6 becomes the text "6".
  EXPECT_EQ(pay.money, "6");
  EXPECT_EQ(pay.serverid, "s1");
  EXPECT_EQ(pay.productName, "Gems");
  EXPECT_EQ(pay.productDesc, "60Gems");
  EXPECT_EQ(pay.sign, "order-sign");
  // The channel's attach is the publisher order id.
  EXPECT_EQ(pay.attach, "ZT202311140001");

  pay.success("ok", "done");
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiRecharge});
  // Channel success posts a recharge notification carrying both order ids.
  EXPECT_EQ(notes->payloads[0].dump(),
            (Value{{"error", 0}, {"msg", "Pay success"}, {"cpOrderId", "cp-0001"}, {"orderId", "ZT202311140001"}}).dump());
}

TEST_F(ZentuSDKTest, AmountsAreSentAndShownWithTheirShortestText) {
  struct Case {
    float amount;
    const char* text;
  };
  initialise();
  logIn();
  transport->script[ZentuApi::kPayPath] = {ScriptedReply::coded(kOrderOk)};
  // Amounts are shown with their shortest text: 0.99f becomes "0.99" rather than the float's
  // longer decimal expansion, and 648 has no fraction.
  for (const auto& c : std::vector<Case>{{6, "6"}, {0.99f, "0.99"}, {648, "648"}, {12.5f, "12.5"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(sdk().payOrderInfo(gemsOrder(c.amount), knight()), 0);
    settle();
    // The same text goes to both the publisher and the channel.
    EXPECT_EQ((*transport->seen.back().params)["amount"], c.text);
    EXPECT_EQ(channel->pays.back().money, c.text);
  }
}

TEST_F(ZentuSDKTest, TheChannelPayScreenOutcomeBecomesTheRechargeResult) {
  initialise();
  logIn();
  transport->script[ZentuApi::kPayPath] = {ScriptedReply::coded(kOrderOk)};
  ASSERT_EQ(sdk().payOrderInfo(gemsOrder(), knight()), 0);
  settle();
  ASSERT_EQ(channel->pays.size(), 1u);
  // A channel failure maps to -400 "Pay fail", whatever the channel's own code.
  channel->pays[0].failed("failed", 6001, "用户取消");
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiRecharge});
  EXPECT_EQ(notes->payloads[0].dump(),
            (Value{{"error", -400}, {"msg", "Pay fail"}, {"cpOrderId", "cp-0001"}, {"orderId", "ZT202311140001"}}).dump());

  notes->clear();
  // A result with code "2" maps to -401 "Pay cancel".
  sdk().doPayNotiWithResult({{"code", "2"}});
  settle();
  ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiRecharge});
  EXPECT_EQ(notes->payloads[0]["error"], -401);
  EXPECT_EQ(notes->payloads[0]["msg"], "Pay cancel");
}

TEST_F(ZentuSDKTest, PublisherOrderFailuresGiveMinus400WithTheGameOrderId) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    Value expected;
    std::size_t toasts;
  };
  // Each publisher failure gives -400 with the game's order id. "b" becomes the message and a
  // toast, an undecodable body gets a fixed message and a toast, and a transport failure carries
  // no message and shows no toast.
  const std::vector<Case> cases = {
      {"refused", ScriptedReply::coded({{"a", 0}, {"b", "商品不存在"}}),
       {{"error", -400}, {"msg", "商品不存在"}, {"cpOrderId", "cp-0001"}}, 1},
      {"transport failure", ScriptedReply::failure(), {{"error", -400}, {"cpOrderId", "cp-0001"}}, 0},
      {"undecodable body", ScriptedReply::garbage("x1_2y"),
       {{"error", -400}, {"msg", "服务器连接错误"}, {"cpOrderId", "cp-0001"}}, 1},
  };
  initialise();
  logIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notes->clear();
    for (const auto& v : window->subviews()) v->removeFromSuperview();
    transport->script[ZentuApi::kPayPath] = {c.reply};
    ASSERT_EQ(sdk().payOrderInfo(gemsOrder(), knight()), 0);
    settle();
    EXPECT_FALSE(sdk().isPaying()) << "a failed order frees the next one";
    ASSERT_EQ(notes->names, std::vector<std::string>{kZentuSDKNotiRecharge});
    EXPECT_EQ(notes->payloads[0].dump(), c.expected.dump());
    EXPECT_EQ(toastsShown(), c.toasts);
  }
  // Failed orders never open the channel pay screen.
  EXPECT_TRUE(channel->pays.empty());
}

TEST_F(ZentuSDKTest, CallbacksHeldByOthersDoNothingOnceTheFacadeIsGone) {
  initialise();
  transport->script[ZentuApi::kGameLoginPath] = {ScriptedReply::coded(kLoginOk)};
  ASSERT_EQ(sdk().login(), 0);
  // A copy of the success and failure callbacks that the channel holds for this login.
  auto login = channel->logins.back();
  // Dropping the singleton destroys the facade while the channel still holds its callbacks.
  Singleton<ZentuSDK>::drop();
  login.first("1", "u", "s", "0");
  login.second(-9, "注销");
  settle();
  // Once the facade is gone, neither callback sends a request or posts a notification.
  EXPECT_TRUE(transport->seen.empty());
  EXPECT_TRUE(notes->names.empty());
}

}  // namespace
