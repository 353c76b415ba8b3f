// QuenorSDK and QNSdkInitUtil: start-up and the update gate, the pay guard, role
// reports, logout, return addresses and the orientation mask.
#include <gtest/gtest.h>

#include "channel/QNSdkInitUtil.h"
#include "channel/QuenorSDK.h"
#include "channel/account/QNUpdateView.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/QNScreenLinks.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using test::ScriptedServer;

// Each test starts with the game's window and ids set, and with a log sink that collects every
// line so logged() can search them. The previous sink is restored on tear-down.
class QuenorSDKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freshGame();
    logs = std::make_shared<std::vector<std::string>>();
    previousSink = setLogSink([logs = logs](std::string_view line) { logs->emplace_back(line); });
  }
  void TearDown() override { setLogSink(previousSink); }

  // The game's window and ids in the current world.
  void freshGame() {
    // Game id 1001 matches the QuenorAliPayScheme1001 scheme that the return-address tests use.
    ShareVale::sharedInstance().setGameID(std::string("1001"));
    ShareVale::sharedInstance().setAppID(std::string("7"));
    game = ui::Window::create();
    game->makeKeyAndVisible();
  }

  // Start-up with the server's "url" answer.
  void startWithUpdateUrl(const std::string& url) {
    // getkefu is answered with code 1 and the given url. Launch then waits for that request and
    // drains the queue, so the answer has been acted on before the test looks.
    server.onCoded("Service/getkefu", Value{{"code", 1}, {"data", {{"url", url}}}});
    QuenorSDK::didFinishLaunching();
    MainQueue::main().runUntil([&] { return server.count() >= 1; });
    MainQueue::main().runUntilIdle();
  }
  std::size_t updateViewsShown() const {
    std::size_t n = 0;
    // Counts QNUpdateView instances among the window's direct subviews, so a second showing that
    // piled up a view would be caught.
    for (const auto& v : game->subviews()) n += std::dynamic_pointer_cast<QNUpdateView>(v) != nullptr;
    return n;
  }
  bool logged(const std::string& text) const {
    for (const auto& l : *logs)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  ScriptedServer server;
  std::shared_ptr<ui::Window> game;
  std::shared_ptr<std::vector<std::string>> logs;
  LogSink previousSink;
};

// ---- start-up and the update gate ----

TEST_F(QuenorSDKTest, AnUpdateAddressShowsTheUpdateViewAndRefusesEveryLogin) {
  startWithUpdateUrl("https://example.com/sdk");
  EXPECT_EQ(updateViewsShown(), 1u);
  bool opened = false;
  QNScreenLinks::shared().openLogin = [&](auto, auto) { opened = true; };
  std::vector<std::pair<int, std::string>> failures;
  // The login screen is never opened; the failure callback gets -10 with SDK需要更新 instead.
  QuenorSDK::loadLoginViewResultSuccess(nullptr, [&](int code, const std::string& m) { failures.emplace_back(code, m); });
  EXPECT_FALSE(opened);
  EXPECT_EQ(failures, (std::vector<std::pair<int, std::string>>{{-10, "SDK需要更新"}}));
  EXPECT_EQ(updateViewsShown(), 1u) << "shown again, not piled up";
  auto view = std::dynamic_pointer_cast<QNUpdateView>(game->subviews().back());
  // goToUrl opens the update address in the browser.
  view->goToUrl();
  EXPECT_EQ(Application::shared().browserURLs(), std::vector<std::string>{"https://example.com/sdk"});
}

TEST_F(QuenorSDKTest, WithoutAnUpdateAddressLoginsOpenAndCodesBecomeIntegers) {
  // An empty url, one without a scheme, and one with a space all count as no update address. Each
  // case starts from a reset runtime.
  for (const std::string url : {"", "example.com/sdk", "https://exa mple.com"}) {
    Runtime::resetForTests();
    freshGame();
    startWithUpdateUrl(url);
    EXPECT_EQ(updateViewsShown(), 0u) << url;
    std::optional<std::pair<int, std::string>> failure;
    std::optional<std::string> signedIn;
    // The scripted login screen reports a failure whose code is the text "-3", then a success. The
    // SDK passes the code on as the int -3 and joins nothing into the success fields.
    QNScreenLinks::shared().openLogin = [](auto success, auto failed) {
      failed("密码错误", "-3");
      success("1700000000", "adult01", "s1gn", "1");
    };
    QuenorSDK::loadLoginViewResultSuccess(
        [&](const std::string& t, const std::string& u, const std::string& s, const std::string& r) {
          signedIn = t + "|" + u + "|" + s + "|" + r;
        },
        [&](int code, const std::string& m) { failure = std::make_pair(code, m); });
    EXPECT_EQ(failure, std::make_pair(-3, std::string("密码错误"))) << url;
    EXPECT_EQ(signedIn, "1700000000|adult01|s1gn|1") << url;
  }
}

TEST_F(QuenorSDKTest, AFailedStartUpRequestIsLoggedAndTheSdkStaysUsable) {
  // The getkefu request is dropped, so start-up logs errorStr = 服务器错误 and leaves no update
  // pending.
  server.on("Service/getkefu", [](const auto&) { return ScriptedServer::dropped(); });
  QuenorSDK::didFinishLaunching();
  MainQueue::main().runUntil([&] { return logged("errorStr = "); });
  EXPECT_TRUE(logged("errorStr = 服务器错误"));
  EXPECT_FALSE(QNSdkInitUtil::sharedInstance().updatePending());
}

// ---- the pay guard ----

struct PayRun {
  // What the scripted pay screen received: how many times it opened, the order, and the two
  // callbacks, which the test calls later to end the sheet.
  int opened = 0;
  std::function<void(const std::string&, const std::string&)> success;
  std::function<void(const std::string&, const std::string&, const std::string&)> failed;
  QNScreenLinks::PayOrder order;
};

TEST_F(QuenorSDKTest, ASecondPayRequestWhileTheSheetIsOpenOnlyLogs) {
  PayRun run;
  QNScreenLinks::shared().openPay = [&](const auto& order, auto success, auto failed) {
    ++run.opened;
    run.order = order;
    run.success = success;
    run.failed = failed;
  };
  int outcomes = 0;
  auto pay = [&] {
    QuenorSDK::loadToPayVCWithroleid("r1", "6", "s1", "gems", "60 gems", "sig", "att",
                                     [&](auto&, auto&) { ++outcomes; }, [&](auto&, int, auto&) { ++outcomes; });
  };
  // Two calls in a row open the pay screen once. The second gets no outcome and only logs
  // QNLog：正在支付.
  pay();
  pay();
  EXPECT_EQ(run.opened, 1);
  EXPECT_EQ(outcomes, 0);
  EXPECT_TRUE(logged("QNLog：正在支付"));
  // From the arguments ("r1", "6", "s1", …, "sig", "att"), the order's roleid is r1, serviceID is
  // s1, aliPayMoney is 6, sign is sig and cpExtend is att.
  EXPECT_EQ(run.order.roleid, "r1");
  EXPECT_EQ(run.order.serviceID, "s1");
  EXPECT_EQ(run.order.aliPayMoney, "6");
  EXPECT_EQ(run.order.cpExtend, "att");
  EXPECT_EQ(run.order.sign, "sig");
}

TEST_F(QuenorSDKTest, EveryWayTheSheetEndsClearsTheGuard) {
  // Wires the screen links to the init util before openPay is replaced for this test.
  QNSdkInitUtil::wireScreenLinks();
  PayRun run;
  QNScreenLinks::shared().openPay = [&](const auto&, auto success, auto failed) {
    ++run.opened;
    run.success = success;
    run.failed = failed;
  };
  std::vector<std::string> results;
  auto pay = [&] {
    QuenorSDK::loadToPayVCWithroleid(
        "r1", "6", "s1", "gems", "", "sig", "",
        [&](const std::string& m, const std::string& a) { results.push_back("ok " + m + " " + a); },
        [&](const std::string& m, int code, const std::string& a) {
          results.push_back("fail " + m + " " + std::to_string(code) + " " + a);
        });
  };
  // Success, failure and closing each clear the guard, so each following pay opens the screen
  // again, four openings in all.
  pay();
  run.success("支付成功", "6");
  pay();
  // The failure code arrives as the text "-1" and reaches the game's callback as the int -1.
  run.failed("支付失败", "-1", "6");
  pay();
  QNScreenLinks::shared().payScreenClosed();  // the back button: no outcome
  pay();
  EXPECT_EQ(run.opened, 4);
  EXPECT_EQ(results, (std::vector<std::string>{"ok 支付成功 6", "fail 支付失败 -1 6"}));
  // The fourth sheet is still open, so the init util still reports that it is paying.
  EXPECT_TRUE(QNSdkInitUtil::sharedInstance().isPaying());
}

// ---- role report ----

TEST_F(QuenorSDKTest, RoleReportsGiveOneForAcceptedZeroForRefusedOrLostTwoForAnEmptyField) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;  // role id, name, level, zone id, zone name, ext
    std::function<HttpResponse(const test::SeenRequest&)> reply;
    int expected;
    std::size_t requests;
  };
  // coded(code) builds a reply handler that answers with that code and the message "m".
  auto coded = [](int code) { return [code](const auto&) { return ScriptedServer::coded({{"code", code}, {"msg", "m"}}); }; };
  const std::vector<Case> cases = {
      {"accepted, empty ext", {"r1", "Knight", "9", "z1", "Zone 1", ""}, coded(1), 1, 1},
      {"refused", {"r1", "Knight", "9", "z1", "Zone 1", "x"}, coded(0), 0, 1},
      {"not delivered", {"r1", "Knight", "9", "z1", "Zone 1", "x"}, [](const auto&) { return ScriptedServer::dropped(); }, 0, 1},
      {"empty zone name", {"r1", "Knight", "9", "z1", "", "x"}, coded(1), 2, 0},
      {"empty role id", {"", "Knight", "9", "z1", "Zone 1", "x"}, coded(1), 2, 0},
  };
  // Code 1 gives 1, while code 0 or a dropped request gives 0. An empty zone name or role id gives
  // 2 with no request sent, but an empty ext is accepted. Each case gets a reset runtime and its
  // own server, so counts start at zero.
  for (const auto& c : cases) {
    Runtime::resetForTests();
    ScriptedServer fresh;
    fresh.on("User/setRole", c.reply);
    std::optional<int> result;
    const auto& f = c.fields;
    QuenorSDK::SetUserInfoDataWithRoleId(f[0], f[1], f[2], f[3], f[4], f[5], [&](int r) { result = r; });
    MainQueue::main().runUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(fresh.count(), c.requests) << c.name;
    // A sent request carries the zone name, the fifth field, under the param "x".
    if (c.requests) {
      EXPECT_EQ(fresh.last().params.value("x", Value()), f[4]) << c.name;
    }
  }
}

// ---- logout ----

TEST_F(QuenorSDKTest, LoginOutHidesTheAssistantStopsTheHeartbeatReportsAndSignsOut) {
  std::vector<std::string> calls;
  QNScreenLinks::shared().hideAssistant = [&] { calls.push_back("hide"); };
  QNScreenLinks::shared().stopHeartbeat = [&] { calls.push_back("stop"); };
  server.onCoded("login/logout", {{"z", 1}});
  // LoginOut hides the assistant and stops the heartbeat, in that order, before it returns, and
  // changes loginStyle from 1 to 2. The logout request reaches the server only once the queue
  // runs.
  ShareVale::sharedInstance().setLoginStyle(1);
  QuenorSDK::LoginOut();
  EXPECT_EQ(calls, (std::vector<std::string>{"hide", "stop"}));
  EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2u);
  MainQueue::main().runUntil([&] { return server.count() == 1; });
  EXPECT_EQ(server.last().path, "login/logout");
}

// ---- return addresses ----

TEST_F(QuenorSDKTest, ReturnAddressesAreRoutedByTheGamesSchemeAndTheirHost) {
  struct Case {
    const char* name;
    std::string gameId;
    std::string url;
    std::optional<std::string> resultStatus;  // what the pay plug-in receives
    bool quickLogin;
  };
  const std::string ret = "://safepay/?memo=ok&result=a%3D1%26sign%3Dx&resultStatus=9000";
  // Only the exact scheme for the current game id with the safepay host reaches the pay plug-in.
  // Another game id, a scheme in different case, or an unknown host deliver nothing, and ZOL_QUICK
  // posts the quick-login notice. application returns true for every case.
  const std::vector<Case> cases = {
      {"payment return for this game", "1001", "QuenorAliPayScheme1001" + ret, "9000", false},
      {"payment return for another game", "1002", "QuenorAliPayScheme1001" + ret, std::nullopt, false},
      {"scheme differs in case", "1001", "quenoralipayscheme1001" + ret, std::nullopt, false},
      {"unreadable payment return", "1001", "QuenorAliPayScheme1001://safepay/?memo=x", "4000", false},
      {"unknown host", "1001", "QuenorAliPayScheme1001://elsewhere/?resultStatus=9000", std::nullopt, false},
      {"one-tap login", "1001", "QuenorAliPayScheme1001://ZOL_QUICK&player7&pw7", std::nullopt, true},
  };
  for (const auto& c : cases) {
    Runtime::resetForTests();
    ShareVale::sharedInstance().setGameID(c.gameId);
    std::optional<Value> delivered;
    QNScreenLinks::shared().alipayResult = [&](const Value& v) { delivered = v; };
    int quick = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kQNSendQuickLogin, [&](const auto&) { ++quick; });
    EXPECT_TRUE(QuenorSDK::application(nullptr, c.url)) << c.name;
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(delivered.has_value(), c.resultStatus.has_value()) << c.name;
    if (delivered && c.resultStatus) {
      EXPECT_EQ((*delivered)["resultStatus"], *c.resultStatus) << c.name;
    }
    EXPECT_EQ(quick, c.quickLogin ? 1 : 0) << c.name;
  }
}

TEST_F(QuenorSDKTest, AOneTapReturnStoresTheAccountAndOneWithoutElementsKeepsIt) {
  auto& vale = ShareVale::sharedInstance();
  // With the three elements player7, mid and pw7, the first is stored as the user name and the
  // last as the password.
  QuenorSDK::application(nullptr, "QuenorAliPayScheme1001://ZOL_QUICK&player7&mid&pw7", "box", Value());
  EXPECT_EQ(vale.userName(), "player7");
  EXPECT_EQ(vale.passWord(), "pw7");
  int quick = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(kQNSendQuickLogin, [&](const auto&) { ++quick; });
  // A bare ZOL_QUICK still posts the notice once, but it leaves the stored account as it was.
  QuenorSDK::application(nullptr, "QuenorAliPayScheme1001://ZOL_QUICK", Value::object());
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(quick, 1);
  EXPECT_EQ(vale.userName(), "player7");
  EXPECT_EQ(vale.passWord(), "pw7");
}

// ---- orientation ----

TEST_F(QuenorSDKTest, OrientationMaskFollowsIsLandscape) {
  // "1" and "01" give mask 24, while "0" and "yes" give 2.
  const std::vector<std::pair<std::optional<std::string>, unsigned>> cases = {
      {"1", 24u}, {"0", 2u}, {"01", 24u}, {"yes", 2u}};
  for (const auto& [value, mask] : cases) {
    ShareVale::sharedInstance().setIslandscape(value);
    EXPECT_EQ(QuenorSDK::application(nullptr, static_cast<ui::Window*>(nullptr)), mask) << value.value_or("absent");
  }
}

}  // namespace
}  // namespace zentu
