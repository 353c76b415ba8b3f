// The pay road as a player drives it: the game asks the channel facade to pay
// for a publisher order, the pay sheet lists the sandbox's pay ways, the player
// taps a way (and a coupon) and pays, the payment finishes in a simulated
// payment app, through the hidden cashier page, or from a balance, and the game
// gets exactly one outcome that agrees with the sandbox's order state. Against
// the sandbox over loopback HTTP on the manual clock.
#include <gtest/gtest.h>

#include "channel/QNSdkInitUtil.h"
#include "channel/QuenorSDK.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNCouponsCell.h"
#include "channel/pay/QNCouponsVC.h"
#include "channel/pay/QNPayNoticeView.h"
#include "channel/pay/QNPayVC.h"
#include "channel/pay/QNSuPtbVC.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/QNNavigationController.h"
#include "common/BodyCoding.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"
#include "server/apps/SimulatedPaymentApps.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

namespace driver = ui::driver;
using sandbox::apps::AppAction;

constexpr const char* kPlayer = "adult01";

// The SDK's transport; requests to a path can be made to fail as a dropped connection would.
class DroppingTransport final : public HttpTransport {
 public:
  explicit DroppingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    if (!dropPath.empty() && request.url.find(dropPath) != std::string::npos) {
      HttpResponse r;
      r.failed = true;
      r.errorCode = kHttpErrorCannotConnect;
      r.errorMessage = "Could not connect to the server.";
      completion(std::move(r));
      return;
    }
    inner_->send(std::move(request), std::move(completion), std::move(decode));
  }
  std::string dropPath;  // main queue only

 private:
  std::shared_ptr<HttpTransport> inner_;
};

struct Outcome {
  bool success = false;
  int code = 0;
  std::string message;
};

class PayRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    options.databasePath = ":memory:";
    options.passwordIterations = 1000;
    options.now = [] { return Runtime::clock().now(); };
    options.logLevel = sandbox::LogLevel::Error;
    std::string error;
    sb = sandbox::Sandbox::create(options, &error);
    ASSERT_TRUE(sb) << error;
    sandbox::ListenerLimits limits;
    limits.keepAliveSeconds = 0.2;
    listener = std::make_unique<sandbox::HttpListener>(*sb, limits);
    ASSERT_TRUE(listener->bind(0, &error)) << error;
    sb->setBaseUrl(listener->baseUrl());
    listener->start();
    transport = std::make_shared<DroppingTransport>(std::make_shared<CurlTransport>());
    HttpTransport::setShared(transport);
    QNServerConfig::shared().setServerURL(listener->baseUrl() + "/sdkapiv3/");
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});
    Device::current().mutableProfile().installedAppSchemes = {"alipay", "weixin"};
    apps = sandbox::apps::SimulatedPaymentApps::install(
        listener->baseUrl(),
        [this](const sandbox::apps::AppReturn& r) {
          returns.push_back(r);
          if (!r.url.empty()) QuenorSDK::application(&Application::shared(), r.url);
        },
        std::make_shared<CurlTransport>());

    QNSdkInitUtil::wireScreenLinks();
    game = ui::Window::create();
    game->setRootViewController(std::make_shared<ui::ViewController>());
    game->makeKeyAndVisible();
    ASSERT_TRUE(signIn());
  }
  void TearDown() override {
    closeEverything();
    apps.reset();
    HttpTransport::setShared(nullptr);
    transport.reset();
    if (listener) listener->stop();
    listener.reset();
    sb.reset();
  }

  // Channel login through the SDK, publisher login straight against the sandbox.
  bool signIn() {
    bool done = false, ok = false;
    QNLoginAPI::LonginWithUsername(
        kPlayer, "sandbox123",
        [&](const LoginResult& r) {
          ShareVale::sharedInstance().setUserName(r.userName);
          Value extras = {{"username", r.userName}, {"sign", r.sign}, {"logintime", r.sinceTime}};
          Value pub = publisher("/sdkstandard/login/index",
                                {{"extrasparams", extras.dump()}, {"gameid", "1001"}, {"channelname", "sandbox"}});
          publisherSession = normalized(pub["c"], "token");
          publisherUser = normalized(pub["c"], "username");
          ok = valueInt(pub, "a") == 1;
          done = true;
        },
        [&](const std::string&, const std::string&) { done = true; });
    return MainQueue::main().runUntil([&] { return done; }, 20.0) && ok;
  }

  Value publisher(const std::string& path, const Value& params) {
    HttpRequest r;
    r.method = "POST";
    r.url = listener->baseUrl() + path;
    r.body = body::encode(params);
    r.headers = {{"Content-Type", "text/html"}, {"Host", "127.0.0.1"}};
    if (!publisherSession.empty()) r.headers.emplace_back("Authorization", "Bearer " + publisherSession);
    auto v = body::decode(sb->handle(r).body);
    return v ? *v : Value();
  }

  struct Order {
    std::string id, sign;
  };
  Order publisherOrder(const std::string& amount, const std::string& product) {
    static int n = 0;
    Value r = publisher("/sdkstandard/pay/indexnew",
                        {{"username", publisherUser}, {"cporderid", "cp" + std::to_string(++n)}, {"amount", amount},
                         {"count", "1"}, {"goodsname", product}, {"roleid", "r1"}, {"serverid", "s1"},
                         {"gameid", "1001"}, {"channelname", "sandbox"}});
    EXPECT_EQ(valueInt(r, "a"), 1) << r.dump();
    return {normalized(r["c"], "orderid"), normalized(r["c"], "sign")};
  }
  std::string orderStatus(const std::string& orderId) {
    auto row = sb->storage().queryOne("SELECT status FROM orders WHERE orderid = ?", {orderId});
    return row ? normalized(*row, "status") : std::string("none");
  }

  // The game's pay call for a new publisher order; returns once the sheet shows its pay ways.
  std::shared_ptr<QNPayVC> pay(const std::string& amount, const std::string& product = "钻石") {
    order = publisherOrder(amount, product);
    QuenorSDK::loadToPayVCWithroleid(
        "r1", amount, "s1", product, "一袋钻石", order.sign, order.id,
        [this](const std::string& message, const std::string&) { outcomes.push_back({true, 0, message}); },
        [this](const std::string& message, int code, const std::string&) { outcomes.push_back({false, code, message}); });
    std::shared_ptr<QNPayVC> sheet;
    EXPECT_TRUE(MainQueue::main().runUntil(
        [&] {
          for (auto& vc : openSheets()) sheet = vc;
          return sheet && sheet->tableView()->numberOfRows(0) > 0 && !sheet->realMoney().empty();
        },
        20.0));
    return sheet;
  }
  static std::vector<std::shared_ptr<QNPayVC>> openSheets() {
    std::vector<std::shared_ptr<QNPayVC>> out;
    for (auto& w : ui::App::shared().windows()) {
      if (w->isHidden() || !w->rootViewController()) continue;
      auto nav = std::dynamic_pointer_cast<ui::NavigationController>(w->rootViewController()->presentedViewController());
      if (!nav) continue;
      for (auto& vc : nav->viewControllers()) {
        if (auto sheet = std::dynamic_pointer_cast<QNPayVC>(vc)) out.push_back(sheet);
      }
    }
    return out;
  }
  void chooseWay(const std::shared_ptr<QNPayVC>& sheet, const std::string& payType) {
    const Value& ways = sheet->dataSource();
    for (std::size_t i = 0; i < ways.size(); ++i) {
      if (normalized(ways[i], "paytype") == payType) {
        ASSERT_TRUE(driver::tapRow(sheet->tableView(), ui::IndexPath::forRow(static_cast<long>(i))));
        return;
      }
    }
    FAIL() << "no pay way " << payType;
  }
  std::shared_ptr<QNPayNoticeView> waitForResultBox() {
    std::shared_ptr<QNPayNoticeView> box;
    EXPECT_TRUE(MainQueue::main().runUntil([&] { return (box = driver::find<QNPayNoticeView>()) != nullptr; }, 20.0));
    return box;
  }
  bool waitForOutcome() { return MainQueue::main().runUntil([&] { return !outcomes.empty(); }, 20.0); }
  // Lets the closing fade and any late reply run.
  void settle() {
    MainQueue::main().runUntil([] { return false; }, 0.3);
    driver::advance(1);
  }
  void closeEverything() {
    for (auto& sheet : openSheets()) sheet->popAction();
    driver::advance(1);
  }

  test::GameBundle bundle;
  std::unique_ptr<sandbox::Sandbox> sb;
  std::unique_ptr<sandbox::HttpListener> listener;
  std::shared_ptr<DroppingTransport> transport;
  std::shared_ptr<sandbox::apps::SimulatedPaymentApps> apps;
  std::vector<sandbox::apps::AppReturn> returns;
  std::shared_ptr<ui::Window> game;
  std::string publisherSession, publisherUser;
  Order order;
  std::vector<Outcome> outcomes;
};

TEST_F(PayRoadTest, EachPayWayEndsInOneOutcomeThatAgreesWithTheSandbox) {
  struct Case {
    const char* name;
    const char* payType;
    AppAction action;
    const char* amount;
    bool box;      // a result box ends it
    bool success;  // the outcome and the order's state
  };
  const Case cases[] = {
      {"alipay app paid", "zfb", AppAction::Pay, "6", true, true},
      {"alipay app cancelled", "zfb", AppAction::Cancel, "6", true, false},
      {"alipay app failed", "zfb", AppAction::Pay, "6.02", true, false},
      {"wechat h5 paid", "wx", AppAction::Pay, "6", true, true},
      {"wechat h5 abandoned", "wx", AppAction::Abandon, "6", true, false},
      {"platform coins", "ptb", AppAction::Pay, "6", false, true},
      {"star coins", "xb", AppAction::Pay, "6", false, true},
      {"vouchers settle at once (code 11)", "djq", AppAction::Pay, "6", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes.clear();
    apps->setAction(c.action);
    auto sheet = pay(c.amount);
    ASSERT_TRUE(sheet);
    chooseWay(sheet, c.payType);
    ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
    if (c.box) {
      auto box = waitForResultBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->statusL()->text(), c.success ? "支付成功" : "支付失败");
      EXPECT_TRUE(outcomes.empty()) << "the outcome waits for the player to leave the box";
      if (std::string(c.payType) == "zfb" && c.action == AppAction::Pay) {
        driver::screenshotOfTest(c.success ? "result-success" : "result-failure");
      }
      ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
    }
    ASSERT_TRUE(waitForOutcome());
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].success, c.success);
    if (!c.success) {
      EXPECT_EQ(outcomes[0].code, 2);
    }
    EXPECT_EQ(orderStatus(order.id), c.success ? "paid" : "created");
    EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
    EXPECT_TRUE(openSheets().empty());
  }
}

TEST_F(PayRoadTest, BackButtonLeavesWithoutOutcomeAndASecondPayOpensAgain) {
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->realMoneyL()->text(), "¥6.00");
  EXPECT_EQ(sheet->moneyL()->attributedText()->string(), "¥6.00");
  driver::screenshotOfTest("sheet");

  // A second pay while the sheet is open is only logged.
  std::vector<Outcome> before = outcomes;
  QuenorSDK::loadToPayVCWithroleid("r1", "6", "s1", "x", "y", order.sign, order.id, nullptr, nullptr);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(openSheets().size(), 1u);

  ASSERT_TRUE(driver::tap(sheet->leftBtn()));
  settle();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
  EXPECT_TRUE(openSheets().empty());
  EXPECT_EQ(orderStatus(order.id), "created");

  auto again = pay("6");
  ASSERT_TRUE(again);
  EXPECT_NE(again, sheet);
}

TEST_F(PayRoadTest, AForgedAlipayReturnForAnUnpaidOrderEndsAsFailure) {
  apps->setAction(AppAction::Abandon);  // the player comes back from the app without paying
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  chooseWay(sheet, "zfb");
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20.0));
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(driver::find<QNPayNoticeView>(), nullptr);

  QuenorSDK::application(&Application::shared(),
                         "QuenorAliPayScheme1001://safepay/?resultStatus=9000&memo=ok&result=forged");
  auto box = waitForResultBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->statusL()->text(), "支付失败");
  ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
  ASSERT_TRUE(waitForOutcome());
  settle();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].success);
  EXPECT_EQ(orderStatus(order.id), "created");

  // Replayed once more after the sheet closed: nothing is waiting, nothing happens.
  QuenorSDK::application(&Application::shared(),
                         "QuenorAliPayScheme1001://safepay/?resultStatus=9000&memo=ok&result=forged");
  settle();
  EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PayRoadTest, TransportFailureWhilePayingShowsServerErrorAndFailsOnce) {
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  chooseWay(sheet, "zfb");
  transport->dropPath = "Unipayv3/pay";
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_NE(driver::findByText("服务器错误"), nullptr);
  settle();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].success);
  EXPECT_EQ(outcomes[0].code, 1);
  EXPECT_EQ(orderStatus(order.id), "created");
  EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
}

TEST_F(PayRoadTest, WithoutPayWaysThePayAndCouponButtonsOnlyToast) {
  transport->dropPath = "payv2/getPayWay";
  order = publisherOrder("6", "钻石");
  QuenorSDK::loadToPayVCWithroleid(
      "r1", "6", "s1", "钻石", "d", order.sign, order.id,
      [this](const std::string& m, const std::string&) { outcomes.push_back({true, 0, m}); },
      [this](const std::string& m, int code, const std::string&) { outcomes.push_back({false, code, m}); });
  MainQueue::main().runUntil([] { return false; }, 0.2);
  ASSERT_EQ(openSheets().size(), 1u);
  EXPECT_NE(driver::findByText("服务器错误"), nullptr);
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(driver::tapText(QNPayVC::kCouponTitle));
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_NE(driver::findByText(QNPayVC::kNoPayWay), nullptr);
  EXPECT_EQ(driver::find<QNCouponsVC>(), nullptr);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(openSheets()[0]->payBtn()->isEnabled());
}

TEST_F(PayRoadTest, AnAmountThatIsNotANumberOpensNothingAndClearsTheGuard) {
  for (const char* amount : {"", "¥6", "6 ", "abc"}) {
    SCOPED_TRACE(amount);
    outcomes.clear();
    QuenorSDK::loadToPayVCWithroleid(
        "r1", amount, "s1", "p", "d", "sign", "order", nullptr,
        [this](const std::string& m, int code, const std::string&) { outcomes.push_back({false, code, m}); });
    EXPECT_TRUE(openSheets().empty());
    EXPECT_NE(driver::findByText("金额格式异常"), nullptr);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
    driver::advance(3);
  }
}

}  // namespace
}  // namespace zentu
