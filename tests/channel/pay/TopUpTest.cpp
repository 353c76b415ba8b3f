// Platform-coin top-up: the player buys coins by Alipay or through the WeChat
// cashier page; the balance shown afterwards is the server's, raised once per
// paid top-up, and a replayed Alipay return raises nothing.
#include "tests/channel/pay/PayRoadFixture.h"

#include "channel/pay/QNWebProgressLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace zentu::test {
namespace {

class TopUpTest : public PayRoadTest {
 protected:
  // The top-up screen pushed in a navigation of its own window, as the user centre does.
  std::shared_ptr<QNSuPtbVC> openTopUp() {
    window = ui::Window::create(ui::Screen::bounds());
    auto root = std::make_shared<ui::ViewController>();
    auto nav = QNNavigationController::make(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    QNScreenLinks::shared().openTopUp(root);
    auto screen = std::dynamic_pointer_cast<QNSuPtbVC>(nav->viewControllers().back());
    driver::advance(1);
    return screen;
  }
  std::string balanceShown(const std::shared_ptr<QNSuPtbVC>& screen, const std::string& expected) {
    MainQueue::main().runUntil([&] { return screen->ptbL()->text() == expected; }, 20.0);
    return screen->ptbL()->text();
  }
  long long coins() {
    auto row = sb->storage().queryOne(
        "SELECT b.ptb FROM balances b JOIN accounts a ON a.id = b.account_id WHERE a.username = ?",
        {std::string(kPlayer)});
    return row ? valueInt(*row, "ptb") : -1;
  }
  std::shared_ptr<ui::Window> window;
};

TEST_F(TopUpTest, AlipayTopUpRaisesTheBalanceOnceAndAReplayedReturnRaisesNothing) {
  auto screen = openTopUp();
  ASSERT_TRUE(screen);
  EXPECT_EQ(balanceShown(screen, "500.0"), "500.0");
  EXPECT_TRUE(screen->isLayout()) << "the panels got their corners and shadows";
  for (const auto& panel : {screen->moneyView(), screen->aliView(), screen->wxView()}) {
    EXPECT_EQ(panel->cornerRadius(), 5);
  }
  for (long tag = QNSuPtbVC::kFirstPriceTag; tag < QNSuPtbVC::kFirstPriceTag + 6; ++tag) {
    EXPECT_NE(screen->priceView()->viewWithTag(tag), nullptr) << tag;
  }
  driver::screenshotOfTest("page");
  ASSERT_TRUE(driver::tapText("30元"));
  ASSERT_TRUE(driver::tapText(QNSuPtbVC::kPayTitle));
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20.0));
  EXPECT_EQ(balanceShown(screen, "530.0"), "530.0");
  EXPECT_EQ(coins(), 53000);

  // The same return address again: no payment waits, the server's balance stays.
  QuenorSDK::application(&Application::shared(), returns.back().url);
  screen->doCheckPtb();
  MainQueue::main().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(coins(), 53000);
  EXPECT_EQ(screen->ptbL()->text(), "530.0");
}

TEST_F(TopUpTest, WeChatPageCarriesTheRefererAndItsReturnRefreshesTheBalance) {
  auto screen = openTopUp();
  ASSERT_TRUE(screen);
  balanceShown(screen, "500.0");
  EXPECT_EQ(screen->alipayIcon()->image()->name(), "zol_pay_btnSelectedBg.png");
  ASSERT_TRUE(driver::tap(screen->wxBtn()));
  EXPECT_EQ(screen->nowBtn(), screen->wxBtn());
  // The marks swap: the chosen way shows the selected picture.
  EXPECT_EQ(screen->wxIcon()->image()->name(), "zol_pay_btnSelectedBg.png");
  EXPECT_EQ(screen->alipayIcon()->image()->name(), "zol_pay_btnNormalBg.png");
  ASSERT_TRUE(driver::typeText(screen->priceF(), "12.34"));
  EXPECT_FALSE(screen->priceBtn());
  apps->setSwitchesApplication(false);  // the player stays on the page until the test brings the game back
  ASSERT_TRUE(driver::tapText(QNSuPtbVC::kPayTitle));
  EXPECT_EQ(screen->money(), "12.3");
  std::shared_ptr<QNWebPayVC> page;
  ASSERT_TRUE(MainQueue::main().runUntil(
      [&] {
        auto* nav = screen->navigationController();
        page = nav ? std::dynamic_pointer_cast<QNWebPayVC>(nav->viewControllers().back()) : nullptr;
        return page && !returns.empty();
      },
      20.0));
  driver::advance(1);
  driver::screenshotOfTest("web-page");
  ASSERT_FALSE(page->webView()->fetchedRequests().empty());
  EXPECT_EQ(page->webView()->fetchedRequests().front().valueForHeader("Referer"), RefererURL());
  EXPECT_EQ(returns.back().state, "paid");
  // The cashier handed over to the app: the loading line ran out and went.
  EXPECT_EQ(page->progressLayer()->superview(), page->view());
  EXPECT_FALSE(page->progressLayer()->isLoading());
  EXPECT_TRUE(page->progressLayer()->isHidden());

  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
  driver::advance(1);
  EXPECT_EQ(balanceShown(screen, "512.3"), "512.3");
  EXPECT_NE(screen->navigationController()->viewControllers().back(), page) << "the page was left";
}

TEST_F(TopUpTest, ATypedAmountMustBeANumber) {
  auto screen = openTopUp();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver::typeText(screen->priceF(), "abc"));
  ASSERT_TRUE(driver::tapText(QNSuPtbVC::kPayTitle));
  EXPECT_NE(driver::findByText("请输入有效金额"), nullptr);
  ASSERT_TRUE(driver::tapText("10元"));  // tapping an amount clears the typed text
  EXPECT_EQ(screen->priceF()->text(), "");
  EXPECT_EQ(screen->money(), "10");
}

}  // namespace
}  // namespace zentu::test
