// The built-in pay sheet, driven as a player would against the sandbox's
// publisher-account paths: platform coin with enough and too little balance,
// WeChat through the H5 page and the simulated WeChat app, closing, rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostViewsFixture.h"
#include "host/ZentuPayView.h"
#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "server/apps/SimulatedPaymentApps.h"

namespace zentu::hosttest {
namespace {

using ui::driver::findByText;
using ui::driver::tapText;

// This is the balance request path; sentTo counts how often it reached the server, once per build
// of the sheet.
constexpr const char* kBalance = "/sdkmini/pay/getPayWay";

class PayViewTest : public HostViewsFixture {
 protected:
  void SetUp() override {
    HostViewsFixture::SetUp();
    // Each test starts signed in as the seeded account mini01.
    ASSERT_TRUE(signIn("mini01", seedPassword()));
  }
  void TearDown() override {
    // The view is released before the base fixture tears down.
    view.reset();
    HostViewsFixture::TearDown();
  }

  // Opens the sheet for an order of `amount` and waits for the balance.
  void open(float amount = 6) {
    view = ZentuPayView::create(ui::Screen::bounds());
    ZentuSDKPayOrderInfo order;
    order.count = 1;
    order.productName = "Gems";
    order.amount = amount;
    view->setOrderInfo(order);
    ZentuSDKGameRoleInfo role;
    role.gameRoleID = "role-7";
    role.serverId = "s1";
    view->setRoleInfo(role);
    view->setMyOrderId("cp-order-1");
    // Each report's "code" is normalised to text and appended, so tests can check both its value
    // and that it came exactly once.
    view->setCompletionBlock([this](const Value& r) { results.push_back(normalized(r, "code")); });
    present(view);
    // settle lets the balance request answer before the test inspects the sheet.
    ASSERT_TRUE(settle());
  }

  long long balanceCents(const std::string& uid) {
    // Account rows use the user id less 500000, so uid "500001" reads row 1. The -1 marks a
    // missing row, so it cannot be mistaken for an empty balance.
    auto row = server->storage().queryOne("SELECT balance FROM mini_accounts WHERE id = ?", {std::stoll(uid) - 500000});
    return row ? valueInt(*row, "balance") : -1;
  }
  std::string miniOrderStatus() {
    auto row = server->storage().queryOne("SELECT status FROM mini_orders WHERE game_order = 'cp-order-1'");
    // Returns empty when no mini order exists for "cp-order-1".
    return row ? normalized(*row, "status") : "";
  }

  std::shared_ptr<ZentuPayView> view;
  std::vector<std::string> results;
};

TEST_F(PayViewTest, TheSheetShowsTheOrderAndTheBalance) {
  open();
  // The 300 by 300 card is centred on the 390 by 844 portrait screen: x = (390 - 300) / 2 = 45 and
  // y = (844 - 300) / 2 = 272.
  EXPECT_EQ(view->subContentView()->frame(), ui::Rect(45, 272, 300, 300));
  EXPECT_EQ(view->nameL()->text(), "商品名：1Gems");
  EXPECT_EQ(view->priceL()->text(), "价格：6元");
  EXPECT_EQ(view->wxBtn()->currentTitle(), "微信支付(6元)");
  EXPECT_EQ(view->ptbBtn()->currentTitle(), "支付6平台币");
  EXPECT_EQ(view->ptbL()->text(), "平台币余额：1000");
  EXPECT_NE(findByText("支付中心"), nullptr);
  EXPECT_NE(findByText("平台币余额不足，需要先充值平台币"), nullptr);
  // The web view exists but is zero-sized, so the H5 page loads out of sight.
  EXPECT_EQ(view->webView()->frame().size, ui::Size(0, 0));
  ui::driver::screenshotOfTest();
}

TEST_F(PayViewTest, ABalanceRefusalKeepsZero) {
  // 500999 maps to row 999, which has no session, so the server refuses and the label keeps its
  // initial 0.
  ZentuSDKGameConfig::setSdkUid(Value("500999"));  // nobody's session
  open();
  EXPECT_EQ(view->ptbL()->text(), "平台币余额：0");
}

TEST_F(PayViewTest, CoinPaymentReportsOnceAfterTheServersToastAndCloses) {
  struct Case {
    const char* name;
    bool emptyAccount;
    const char* toast;
    const char* code;
    long long spentCents;
  };
  // spentCents is the amount in cents: 6 yuan is 600, and a refused payment spends nothing.
  for (const Case& c : {Case{"enough balance", false, "支付成功", "0", 600},
                        Case{"too little balance", true, "平台币余额不足", "-1", 0}}) {
    SCOPED_TRACE(c.name);
    results.clear();
    if (c.emptyAccount) {
      // A freshly registered account stands in for the one with too little balance; signing in
      // changes the uid read just below.
      ASSERT_TRUE(registerAccount("poorplayer1", "secret-pass"));
      ASSERT_TRUE(signIn("poorplayer1", "secret-pass"));
    }
    std::string uid = ZentuSDKGameConfig::getSdkUid();
    long long before = balanceCents(uid);
    open();
    ASSERT_TRUE(tapText("支付6平台币"));
    EXPECT_NE(findByText("支付中..."), nullptr) << "the cover is up while the server answers";
    if (!c.emptyAccount) ui::driver::screenshotOfTest("paying");
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    EXPECT_TRUE(toastShown(c.toast));
    EXPECT_EQ(results, std::vector<std::string>{c.code});
    // Removal of the sheet is queued, so the queue must run before checking that it left the
    // window.
    MainQueue::main().runUntilIdle();
    EXPECT_EQ(view->window(), nullptr);
    EXPECT_EQ(findByText("支付中..."), nullptr);
    EXPECT_EQ(before - balanceCents(uid), c.spentCents);
    // The toast fades before the next case shows its own.
    ui::driver::advance(3);  // the toast fades
  }
}

TEST_F(PayViewTest, WeChatGoesToTheAppAndComesBackPaid) {
  std::vector<sandbox::apps::AppReturn> returns;
  // Each simulated app records what it returned, so the test can see that the WeChat app received
  // the order and paid it.
  auto apps = sandbox::apps::SimulatedPaymentApps::install(
      kBaseUrl, [&](const sandbox::apps::AppReturn& r) { returns.push_back(r); }, transport);
  open();
  ASSERT_TRUE(tapText("微信支付(6元)"));
  EXPECT_NE(findByText("支付中..."), nullptr);
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<std::string>{"0"});
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_EQ(returns[0].app, "weixin");
  EXPECT_EQ(returns[0].state, "paid");
  EXPECT_EQ(miniOrderStatus(), "paid");

  const auto& opened = Application::shared().openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  // rfind at position 0 is a prefix check on the address handed to the system.
  EXPECT_EQ(opened[0].rfind("weixin://wap/pay?prepayid=ZM", 0), 0u) << opened[0];
  const auto& fetched = view->webView()->fetchedRequests();
  ASSERT_EQ(fetched.size(), 1u) << "the weixin:// address is never loaded in the web view";
  EXPECT_NE(fetched[0].url.find("/sdkmini/wxh5/page?order="), std::string::npos);
  EXPECT_EQ(fetched[0].valueForHeader("Referer"), kBaseUrl);
  // The H5 page request carries the base URL as Referer and a 60 s timeout.
  EXPECT_EQ(fetched[0].timeoutInterval, 60.0);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(view->window(), nullptr);
}

TEST_F(PayViewTest, ARefusedWeChatOrderToastsAndFails) {
  // The server refuses an amount of 0 when the WeChat order is created, so no app address is
  // opened.
  open(0);
  ASSERT_TRUE(tapText("微信支付(0元)"));
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  EXPECT_TRUE(toastShown("金额错误"));
  EXPECT_EQ(results, std::vector<std::string>{"-1"});
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(PayViewTest, AnyReturnToTheForegroundReportsPaidOnce) {
  open();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  // Two returns to the foreground still give a single "0" report.
  EXPECT_EQ(results, std::vector<std::string>{"0"});
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(view->window(), nullptr);
}

TEST_F(PayViewTest, CloseReportsMinusTwoOnce) {
  open();
  ASSERT_TRUE(tapText("关闭"));
  EXPECT_EQ(results, std::vector<std::string>{"-2"});
  // Before the queued removal: another close and a return to the foreground change nothing.
  view->doCancel();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(view->window(), nullptr);
  // After removal the close button is gone, so the tap fails and the results still hold one "-2".
  EXPECT_FALSE(tapText("关闭"));
  EXPECT_EQ(results, std::vector<std::string>{"-2"});
}

TEST_F(PayViewTest, RotationRebuildsTheCardAndStillReportsOnce) {
  open();
  ui::App::shared().rotateTo(ui::kInterfaceOrientationLandscapeRight);
  // In landscape the screen is 844 by 390 and the card is centred again: ((844 - 300) / 2, (390 -
  // 300) / 2) = (272, 45).
  EXPECT_EQ(view->frame(), ui::Rect(0, 0, 844, 390));
  EXPECT_EQ(view->subContentView()->frame(), ui::Rect(272, 45, 300, 300));
  EXPECT_EQ(view->curDirection(), 0u);
  EXPECT_EQ(view->nameL()->text(), "商品名") << "texts back to their first values";
  EXPECT_EQ(view->wxBtn()->currentTitle(), "微信支付");
  // The rebuilt card starts from its first texts and a zero balance until the balance is fetched
  // again.
  EXPECT_EQ(view->ptbL()->text(), "平台币余额：0");
  ASSERT_TRUE(settle());
  // One balance request came from open and one from the rebuild.
  EXPECT_EQ(sentTo(kBalance), 2u) << "the balance is asked again";
  EXPECT_EQ(view->ptbL()->text(), "平台币余额：1000");
  EXPECT_EQ(ui::driver::findAll<ZentuPayView>().size(), 1u);
  // The rebuild replaces the sheet's content rather than stacking a second web view.
  EXPECT_EQ(ui::driver::findAll<ui::WebView>(view).size(), 1u) << "one card, one content";
  ui::driver::screenshotOfTest();

  ui::App::shared().rotateTo(ui::kInterfaceOrientationPortrait);
  ASSERT_TRUE(settle());
  // Rotating back rebuilds the card again, which makes a third balance request.
  EXPECT_EQ(sentTo(kBalance), 3u);
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  EXPECT_EQ(results, std::vector<std::string>{"0"}) << "a single foreground subscription across rebuilds";
}

}  // namespace
}  // namespace zentu::hosttest
