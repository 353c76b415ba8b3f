// The money and content pages of the user centre as a player meets them,
// against the in-process sandbox on the manual clock: the wallet and its
// payments (the simulated Alipay app settles them), the platform-coin top-up
// beyond it, the coupon centre and its claims, my coupons by status, the
// bookings, and the welfare page of the "福利" tab.
#include "tests/channel/center/CentreFixture.h"

#include "channel/QuenorSDK.h"
#include "channel/center/QNSuCouponVC.h"
#include "channel/center/QNSuMyCouponVC.h"
#include "channel/center/QNSuMyOrderVC.h"
#include "channel/center/QNSuOrderVC.h"
#include "channel/center/QNSuPagerVC.h"
#include "channel/center/QNSuWalletVC.h"
#include "channel/center/QNWelfareVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNSuPtbVC.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/QNProgressHUD.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TextField.h"
#include "server/apps/SimulatedPaymentApps.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

// CentrePages extends UserCentre with the simulated payment apps. Each return they make is
// recorded in `returns` and, when it carries a URL, is fed back through QuenorSDK::application as
// if the system had reopened the game. The centre it opens is kept so the helpers below can read
// the page on top.
class CentrePages : public UserCentre {
 protected:
  void SetUp() override {
    UserCentre::SetUp();
    // Marks both payment schemes as installed on the simulated device before any page asks, so the
    // wallet's Alipay and WeChat buttons reach the simulated apps.
    Device::current().mutableProfile().installedAppSchemes = {"alipay", "weixin"};
    // The apps are given the fixture's transport, so what they settle lands on the same sandbox
    // server whose balance rows balanceCents reads.
    apps = sandbox::apps::SimulatedPaymentApps::install(
        "http://127.0.0.1",
        [this](const sandbox::apps::AppReturn& r) {
          returns.push_back(r);
          // A return with an empty URL is only recorded; one with a URL also re-enters the SDK,
          // the way the real app would hand control back.
          if (!r.url.empty()) QuenorSDK::application(&Application::shared(), r.url);
        },
        transport);
  }
  void TearDown() override {
    // The base fixture is torn down first and the apps are released after it.
    UserCentre::TearDown();
    apps.reset();
  }
  // Signs in, opens the centre and the page the home's control leads to.
  template <class Page>
  std::shared_ptr<Page> openFromHome(const std::string& user, const std::string& control) {
    signIn(user);
    centre = openCentre();
    // A missing centre or a control that is not on screen ends here with nullptr, so callers guard
    // with ASSERT_NE.
    if (!centre || !driver::tapText(control)) return nullptr;
    settle();
    play(0.5);
    // After settle and half a second on the manual clock, the page on top is cast; a page of
    // another type also gives nullptr.
    return std::dynamic_pointer_cast<Page>(top(centre));
  }
  // Taps the right-hand bar button of the page on top and waits for what it pushed.
  template <class Page>
  std::shared_ptr<Page> tapBarButton(const std::string& title) {
    // This reads the page through `centre`, which openFromHome or openWelfare must have set first.
    if (!driver::tapText(title)) return nullptr;
    settle();
    play(0.5);
    return std::dynamic_pointer_cast<Page>(top(centre));
  }
  // Signs adult01 in and opens the "福利" tab: its first page.
  std::shared_ptr<QNWelfareVC> openWelfare() {
    signIn("adult01");
    centre = openCentre();
    if (!centre || !driver::tapText("福利")) return nullptr;
    settle();
    play(0.5);
    // The welfare tab shows a pager, and its page 0 is the welfare page; if either cast fails the
    // result is nullptr.
    auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
    return pager ? std::dynamic_pointer_cast<QNWelfareVC>(pager->page(0)) : nullptr;
  }
  // Reads one column of adult01's balances row straight from the sandbox storage, past the pages.
  // The column name is spliced into the SQL, while the username is a bound parameter; a missing
  // row gives -1. Example: the wallet opens at 50.00, which is 5000 here, and after a 30 yuan
  // payment the column reads 8000.
  long long balanceCents(const char* column) {
    auto row = sb->storage().queryOne(
        std::string("SELECT b.") + column + " AS v FROM balances b JOIN accounts a ON a.id = b.account_id WHERE a.username = ?",
        {std::string("adult01")});
    return row ? valueInt(*row, "v") : -1;
  }
  // Rows of a coupon list the player can see (claimed offers take no space).
  static std::vector<std::string> visibleOffers(QNSuCouponVC& page) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < page.dataSource().size(); ++i) {
      auto table = page.tableView();
      if (page.heightForRow(*table, ui::IndexPath::forRow(static_cast<long>(i))) > 0)
        names.push_back(normalized(page.dataSource()[i], "pay_money") + "-" + normalized(page.dataSource()[i], "coupon_money"));
    }
    return names;
  }
  // Set by openFromHome and openWelfare and read by tapBarButton and by later test steps.
  std::shared_ptr<QNSuTabBarVC> centre;
  std::shared_ptr<sandbox::apps::SimulatedPaymentApps> apps;
  // Every return from the simulated apps, in order. Tests wait for it to become non-empty to know
  // that a payment has settled.
  std::vector<sandbox::apps::AppReturn> returns;
};

// ---- wallet ----

TEST_F(CentrePages, TheWalletShowsTheAccountAndAnAlipayPaymentRaisesItOnce) {
  auto wallet = openFromHome<QNSuWalletVC>("adult01", "钱包");
  ASSERT_NE(wallet, nullptr);
  EXPECT_EQ(wallet->navigationItem().title(), "钱包充值");
  // The seeded figures for adult01, 50.00 in the wallet and 500.0 platform coins, are the base the
  // later balance checks build on.
  for (const char* text : {"adult01", "钱包余额：50.00", "平台币：500.0", "10元", "1000元", "支付宝", "微信支付"})
    EXPECT_TRUE(shows(text)) << text;
  // On opening, the first preset (10) is chosen and Alipay is both the current and the selected
  // payment button.
  EXPECT_EQ(wallet->money(), "10");
  EXPECT_EQ(wallet->priceBtn()->tag(), QNSuWalletVC::kFirstPriceTag);
  EXPECT_EQ(wallet->nowBtn(), wallet->alipayBtn());
  EXPECT_TRUE(wallet->alipayBtn()->isSelected());
  driver::screenshotOfTest("wallet");

  ASSERT_TRUE(driver::tapText("30元"));
  EXPECT_EQ(wallet->money(), "30");
  ASSERT_TRUE(driver::tapText(QNSuWalletVC::kPayTitle));
  // Runs the main queue until the simulated app's return is recorded, with 20.0 as the limit.
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20.0));
  settle();
  EXPECT_EQ(returns.back().state, "paid");
  // 5000 cents plus the 30 yuan preset's 3000 gives 8000. A single return and a single rise show
  // the payment was credited once.
  EXPECT_EQ(balanceCents("wallet"), 8000);
  EXPECT_TRUE(shows("充值成功"));
  driver::screenshotOfTest("paid");

  // Back on the home page the wallet reads the server's new figure.
  std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController())->popViewController(false);
  settle();
  play(0.5);
  EXPECT_TRUE(shows("80.00"));
}

TEST_F(CentrePages, TheWalletRefusesABadAmountAndPaysTypedAmountsThroughTheWeChatPage) {
  auto wallet = openFromHome<QNSuWalletVC>("adult01", "钱包");
  ASSERT_NE(wallet, nullptr);
  // Counts the Wallet/pay requests so far, so later steps can show whether an order was sent.
  const int orders = transport->calls("Wallet/pay");
  // Typed letters fail the page's own check: the bad-amount message shows and the request count
  // does not move.
  ASSERT_TRUE(driver::typeText(wallet->priceF(), "abc"));
  EXPECT_EQ(wallet->priceBtn(), nullptr) << "typing lets go of the preset";
  ASSERT_TRUE(driver::tapText(QNSuWalletVC::kPayTitle));
  settle();
  EXPECT_TRUE(shows(QNSuWalletVC::kBadAmount));
  EXPECT_EQ(transport->calls("Wallet/pay"), orders);
  driver::screenshotOfTest("bad-amount");
  play(3);

  // A number the server refuses: its word is shown and the progress goes away.
  wallet->priceF()->setText("");
  ASSERT_TRUE(driver::typeText(wallet->priceF(), "0"));
  ASSERT_TRUE(driver::tapText(QNSuWalletVC::kPayTitle));
  settle();
  EXPECT_EQ(transport->calls("Wallet/pay"), orders + 1);
  EXPECT_TRUE(shows("请输入有效金额"));
  EXPECT_EQ(QNProgressHUD::forView(wallet->view()), nullptr);
  EXPECT_TRUE(returns.empty());

  // A preset after typing clears the typed text.
  ASSERT_TRUE(driver::tapText("50元"));
  EXPECT_EQ(wallet->priceF()->text(), "");
  EXPECT_EQ(wallet->money(), "50");

  ASSERT_TRUE(driver::tap(std::static_pointer_cast<ui::View>(wallet->wxBtn())));
  EXPECT_EQ(wallet->nowBtn(), wallet->wxBtn());
  EXPECT_TRUE(wallet->wxBtn()->isSelected());
  EXPECT_FALSE(wallet->alipayBtn()->isSelected());
  // From 12.345 typed, money reads 12.3 once pay is tapped, and the wallet column rises by 1230
  // cents on top of its 5000.
  ASSERT_TRUE(driver::typeText(wallet->priceF(), "12.345"));
  apps->setSwitchesApplication(false);  // the player stays on the page until the test brings the game back
  ASSERT_TRUE(driver::tapText(QNSuWalletVC::kPayTitle));
  EXPECT_EQ(wallet->money(), "12.3");
  std::shared_ptr<QNWebPayVC> page;
  // Waits for both the WeChat web page on top and the app's return. The app does not switch back
  // here, so the page stays on top.
  ASSERT_TRUE(MainQueue::main().runUntil(
      [&] {
        page = std::dynamic_pointer_cast<QNWebPayVC>(top(centre));
        return page && !returns.empty();
      },
      20.0));
  play(1);
  EXPECT_EQ(page->navigationItem().title(), "微信支付");
  EXPECT_TRUE(page->isGFWXH5());
  EXPECT_EQ(returns.back().state, "paid");
  EXPECT_EQ(balanceCents("wallet"), 5000 + 1230);
  driver::screenshotOfTest("wechat-page");
  // Coming back to the game leaves the page.
  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
  play(1);
  // The activation notice pops the web page, and the wallet is on top again.
  EXPECT_EQ(top(centre), wallet);
}

TEST_F(CentrePages, TheWalletLeadsToTheCoinTopUpWhichReportsTheBalanceBack) {
  auto wallet = openFromHome<QNSuWalletVC>("adult01", "钱包");
  ASSERT_NE(wallet, nullptr);
  // The top-up control on the wallet pushes the platform-coin page, which is read once the clock
  // has moved on.
  ASSERT_TRUE(driver::tapText(QNSuWalletVC::kTopUpTitle));
  settle();
  play(0.5);
  auto topUp = std::dynamic_pointer_cast<QNSuPtbVC>(top(centre));
  ASSERT_NE(topUp, nullptr);
  EXPECT_FALSE(normalized(topUp->dataDic(), "avatar").empty()) << "the home data goes along";
  driver::screenshotOfTest("top-up");
  ASSERT_TRUE(driver::tapText("100元"));
  ASSERT_TRUE(driver::tapText(QNSuPtbVC::kPayTitle));
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20.0));
  settle();
  play(0.5);
  // The ptb column goes from 50000 (500.0 coins) to 60000 after the 100 yuan top-up.
  EXPECT_EQ(balanceCents("ptb"), 60000);
  std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController())->popViewController(false);
  play(0.5);
  // Once the top-up page is popped, the wallet's coin label shows the new balance without being
  // reopened.
  EXPECT_EQ(wallet->ptbL()->text(), "平台币：600.0");
}

// ---- coupons ----

TEST_F(CentrePages, ACouponIsClaimedOnceAndClaimedOffersTakeNoSpace) {
  auto coupons = openFromHome<QNSuCouponVC>("adult01", "我的优惠券");
  ASSERT_NE(coupons, nullptr);
  EXPECT_EQ(coupons->navigationItem().title(), QNSuCouponVC::kTitle);
  // adult01 claimed all but four offers; the last of them has no stock left.
  const std::vector<std::string> open = {"98-20", "198-50", "328-88", "648-150"};
  EXPECT_EQ(visibleOffers(*coupons), open);
  // All the offers fit on one page, so the footer already says everything is loaded.
  EXPECT_EQ(coupons->page(), 1);
  EXPECT_EQ(coupons->totalPage(), 1);
  EXPECT_EQ(coupons->tableView()->refreshFooter()->currentTitle(), "已全部加载完毕");
  for (const char* text : {"满98元可用", "剩余数量:20", "仅限支付宝、微信支付", "适用于《全部游戏》"}) EXPECT_TRUE(shows(text)) << text;
  driver::screenshotOfTest("centre");

  // A tap on the first visible offer claims it; the list comes again without it.
  long row = -1;
  // Finds the first row whose is_get is false. Claimed rows stay in dataSource but have no height,
  // so this index is not the same as the visible position.
  for (std::size_t i = 0; i < coupons->dataSource().size() && row < 0; ++i)
    if (!valueBool(coupons->dataSource()[i], "is_get")) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  const std::string cid = normalized(coupons->dataSource()[static_cast<std::size_t>(row)], "cid");
  // The successful claim must be followed by exactly one couponlists request, the list being
  // fetched again.
  const int lists = transport->calls("Sdkdetailxiaov3/couponlists");
  ASSERT_TRUE(driver::tapRow(coupons->tableView(), ui::IndexPath::forRow(row)));
  settle();
  EXPECT_TRUE(shows("领取成功"));
  play(0.5);
  EXPECT_EQ(transport->calls("Sdkdetailxiaov3/couponlists"), lists + 1);
  EXPECT_EQ(visibleOffers(*coupons), (std::vector<std::string>{"198-50", "328-88", "648-150"}));
  driver::screenshotOfTest("claimed");

  // The server refuses the same offer a second time.
  bool answered = false;
  // Claims the same cid through QNCenterAPI directly, because the row no longer shows. A refusal
  // is a reply whose status under "a" is not 1 and whose text under "b" is not empty.
  QNCenterAPI::claimCoupon(cid, [&](std::optional<Value> reply) {
    answered = true;
    ASSERT_TRUE(reply);
    EXPECT_NE(QNStatus(reply, "a"), 1);
    EXPECT_FALSE(QNText(reply, "b").empty());
  });
  settle();
  // `answered` proves the callback ran; the assertions inside it cannot fail the test if it is
  // never called.
  EXPECT_TRUE(answered);
  play(3);

  // Claim all takes what has stock; a second claim-all has nothing left to take.
  ASSERT_TRUE(driver::tapText(QNSuCouponVC::kClaimAllTitle));
  settle();
  EXPECT_TRUE(shows("领取成功"));
  play(0.5);
  EXPECT_EQ(visibleOffers(*coupons), (std::vector<std::string>{"648-150"}));
  play(3);
  ASSERT_TRUE(driver::tapText(QNSuCouponVC::kClaimAllTitle));
  settle();
  EXPECT_TRUE(shows("没有可领取的抵扣券"));
  EXPECT_EQ(visibleOffers(*coupons), (std::vector<std::string>{"648-150"})) << "a refusal keeps the rows";
  driver::screenshotOfTest("nothing-left");

  // The box.
  coupons->goToBox();
  ASSERT_FALSE(Application::shared().openedURLs().empty());
  EXPECT_EQ(Application::shared().openedURLs().back(), ShareVale::sharedInstance().iosWapBoxUrl().value_or(""));
}

TEST_F(CentrePages, MyCouponsShowEachStatusOnItsTab) {
  auto coupons = openFromHome<QNSuCouponVC>("adult01", "我的优惠券");
  ASSERT_NE(coupons, nullptr);
  auto mine = tapBarButton<QNSuMyCouponVC>(QNSuCouponVC::kMyCouponsTitle);
  ASSERT_NE(mine, nullptr);
  // The usable tab (status "1") is chosen on opening and its button is disabled. Its first page
  // holds 10 rows of a two-page list.
  EXPECT_EQ(mine->status(), "1");
  EXPECT_FALSE(mine->tabButtons()[0]->isEnabled());
  EXPECT_EQ(mine->dataSource().size(), 10u);
  EXPECT_EQ(mine->totalPage(), 2);
  EXPECT_TRUE(shows("¥1"));
  driver::screenshotOfTest("usable");

  // One entry per tab: its title, the status it sends, and how many rows adult01 has under it.
  struct Tab {
    const char* title;
    const char* status;
    std::size_t rows;
  };
  // The loop ends on 可用, so the first tab is the chosen one again before the repeat-tap check.
  for (const Tab& tab : {Tab{"已使用", "2", 2}, Tab{"不可用", "0", 2}, Tab{"可用", "1", 10}}) {
    ASSERT_TRUE(driver::tapText(tab.title)) << tab.title;
    settle();
    play(0.5);
    EXPECT_EQ(mine->status(), tab.status);
    EXPECT_EQ(mine->dataSource().size(), tab.rows) << tab.title;
    for (std::size_t i = 0; i < mine->tabButtons().size(); ++i)
      EXPECT_EQ(mine->tabButtons()[i]->isEnabled(), mine->tabButtons()[i]->currentTitle() != tab.title) << tab.title;
    driver::screenshotOfTest(std::string("status-") + tab.status);
  }
  // A second tap on the chosen tab sends nothing.
  const int sent = transport->calls("Sdkhomexiao/mycoupon");
  mine->doBtnClick(*mine->tabButtons()[0]);
  settle();
  EXPECT_EQ(transport->calls("Sdkhomexiao/mycoupon"), sent);
}

// ---- bookings ----

TEST_F(CentrePages, BookingsShowTheGamesAndTheirTagsAndOpenTheBox) {
  auto bookings = openFromHome<QNSuOrderVC>("adult01", "我的预约");
  ASSERT_NE(bookings, nullptr);
  EXPECT_EQ(bookings->navigationItem().title(), QNSuOrderVC::kTitle);
  ASSERT_EQ(bookings->dataSource().size(), 10u);
  // The first seeded game: three tags and no discount; the second: one tag and "2折".
  for (const char* text : {"星河战纪", "策略 300M 1000人在玩", " 送VIP5 ", " 648元充值卡 ", " 无限元宝 ", "  2折  "})
    EXPECT_TRUE(shows(text)) << text;
  driver::screenshotOfTest("bookings");
  // Tapping a booking row opens one URL, the shared box URL, instead of pushing a page.
  const auto opened = Application::shared().openedURLs().size();
  ASSERT_TRUE(driver::tapRow(bookings->tableView(), ui::IndexPath::forRow(0)));
  ASSERT_EQ(Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(Application::shared().openedURLs().back(), ShareVale::sharedInstance().iosWapBoxUrl().value_or(""));

  auto mine = tapBarButton<QNSuMyOrderVC>(QNSuOrderVC::kMyOrdersTitle);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->navigationItem().title(), QNSuOrderVC::kMyOrdersTitle);
  EXPECT_FALSE(mine->dataSource().empty());
  // My bookings has no right bar button of its own.
  EXPECT_EQ(mine->navigationItem().rightBarButtonItem(), nullptr);
  driver::screenshotOfTest("my-bookings");
}

// Each list of these pages paged to its last page and refreshed from page 1.
struct PagedCase {
  const char* name;
  const char* homeControl;
  const char* barButton;  // on the first page, leading to the list; nullptr: the first page is the list
  // Pages the seeded server has for this list. Page 1 holds ten rows, as the checks below rely on.
  int totalPages;
};

// Runs one paging body over every PagedCase through their common QNRefreshViewController base.
class CentrePagedLists : public CentrePages, public ::testing::WithParamInterface<PagedCase> {};

TEST_P(CentrePagedLists, PagesToTheEndAndRefreshes) {
  const PagedCase& c = GetParam();
  // Cast to the shared refresh base, so bookings, my bookings and my coupons are all driven the
  // same way.
  std::shared_ptr<QNRefreshViewController> list = openFromHome<QNRefreshViewController>("adult01", c.homeControl);
  ASSERT_NE(list, nullptr);
  if (c.barButton) list = tapBarButton<QNRefreshViewController>(c.barButton);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->page(), 1);
  EXPECT_EQ(list->totalPage(), c.totalPages);
  EXPECT_GE(list->tableView()->frame().origin.y, list->contentTop()) << "rows start under the bar";
  // Each scroll to the bottom asks for the next page. The guard caps the loop at ten scrolls, so a
  // list that stops paging fails the checks below instead of looping forever.
  for (int guard = 0; list->page() < list->totalPage() && guard < 10; ++guard) {
    ASSERT_TRUE(driver::scrollToBottom(list->tableView()));
    settle();
    play(0.5);
  }
  EXPECT_EQ(list->page(), c.totalPages);
  EXPECT_EQ(list->tableView()->refreshFooter()->currentTitle(), "已全部加载完毕");
  // Every page before the last is full. With 3 pages that means more than 20 rows.
  EXPECT_GT(list->dataSource().size(), 10u * static_cast<std::size_t>(c.totalPages - 1));
  driver::screenshotOfTest("last");
  // No page past the last is asked for.
  const auto rows = list->dataSource().size();
  driver::scrollToBottom(list->tableView());
  settle();
  play(0.5);
  EXPECT_EQ(list->dataSource().size(), rows);
  // A header refresh goes back to page 1 and replaces all the rows with its ten.
  list->tableViewDidTriggerHeaderRefresh();
  settle();
  play(0.5);
  EXPECT_EQ(list->page(), 1);
  EXPECT_EQ(list->dataSource().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Seeded, CentrePagedLists,
                         ::testing::Values(PagedCase{"bookings", "我的预约", nullptr, 3},
                                           PagedCase{"my_bookings", "我的预约", QNSuOrderVC::kMyOrdersTitle, 2},
                                           PagedCase{"my_coupons", "我的优惠券", QNSuCouponVC::kMyCouponsTitle, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CentrePages, AnEmptyAccountShowsEmptyCouponAndBookingLists) {
  auto coupons = openFromHome<QNSuCouponVC>("unverified01", "我的优惠券");
  ASSERT_NE(coupons, nullptr);
  EXPECT_EQ(visibleOffers(*coupons).size(), coupons->dataSource().size()) << "nothing claimed yet";
  auto mine = tapBarButton<QNSuMyCouponVC>(QNSuCouponVC::kMyCouponsTitle);
  ASSERT_NE(mine, nullptr);
  for (const char* tab : {"可用", "已使用", "不可用"}) {
    // 可用 is already the chosen tab, so status "1" is accepted there in place of a successful tap.
    ASSERT_TRUE(driver::tapText(tab) || mine->status() == "1");
    settle();
    play(0.5);
    EXPECT_TRUE(mine->dataSource().empty()) << tab;
    EXPECT_FALSE(mine->emptyView()->isHidden()) << tab;
  }
  driver::screenshotOfTest("my-coupons-empty");
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController());
  nav->popToRootViewController(false);
  play(0.5);
  // After popping to root, the home page's goToOtherVC pushes the page whose bar button is then
  // tapped to reach my bookings.
  home(centre)->goToOtherVC(13);
  settle();
  play(0.5);
  auto myBookings = tapBarButton<QNSuMyOrderVC>(QNSuOrderVC::kMyOrdersTitle);
  ASSERT_NE(myBookings, nullptr);
  EXPECT_TRUE(myBookings->dataSource().empty());
  EXPECT_FALSE(myBookings->emptyView()->isHidden());
  driver::screenshotOfTest("my-bookings-empty");
}

// A transport that never reaches a server.
class DownTransport final : public HttpTransport {
 public:
  // Every request fails with "network down". The answer is posted to the main queue instead of
  // given inside send, so callers see the failure only after send has returned.
  void send(HttpRequest, Completion completion, Decode) override {
    MainQueue::main().post([completion = std::move(completion)] {
      HttpResponse response;
      response.failed = true;
      response.errorMessage = "network down";
      completion(std::move(response));
    });
  }
};

TEST_F(CentrePages, WithTheNetworkDownClaimsAndTheWelfarePageShowTheServerErrorAndKeepWhatShows) {
  auto coupons = openFromHome<QNSuCouponVC>("adult01", "我的优惠券");
  ASSERT_NE(coupons, nullptr);
  const auto before = visibleOffers(*coupons);
  ASSERT_FALSE(before.empty());
  std::size_t open = 0;
  while (open < coupons->dataSource().size() && valueBool(coupons->dataSource()[open], "is_get")) ++open;
  // From here on every request fails; the fixture's own transport is put back at the end.
  HttpTransport::setShared(std::make_shared<DownTransport>());
  ASSERT_TRUE(driver::tapRow(coupons->tableView(), ui::IndexPath::forRow(static_cast<long>(open))));
  play(0.2);
  // The failed claim shows 服务器错误 and leaves the visible offers exactly as they were.
  EXPECT_TRUE(shows("服务器错误"));
  EXPECT_EQ(visibleOffers(*coupons), before);
  play(3);
  ASSERT_TRUE(driver::tapText(QNSuCouponVC::kClaimAllTitle));
  play(0.2);
  EXPECT_TRUE(shows("服务器错误"));
  EXPECT_EQ(visibleOffers(*coupons), before);
  play(3);

  // The welfare page asks on its first showing.
  ASSERT_TRUE(driver::tapText("福利"));
  play(0.25);  // laid out and answered; the toast has not begun to fade
  auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
  ASSERT_NE(pager, nullptr);
  auto welfare = std::dynamic_pointer_cast<QNWelfareVC>(pager->page(0));
  ASSERT_NE(welfare, nullptr);
  EXPECT_TRUE(shows("服务器错误"));
  EXPECT_TRUE(welfare->vipRows().empty());
  // With no VIP rows received, the VIP table gets no height.
  EXPECT_EQ(welfare->vipTable()->frame().size.height, 0);
  driver::screenshotOfTest("welfare-down");
  HttpTransport::setShared(transport);
}

// ---- welfare ----

TEST_F(CentrePages, TheWelfarePageFoldsItsVipTableAndTextAndLeadsToService) {
  auto welfare = openWelfare();
  ASSERT_NE(welfare, nullptr);
  // The pager on top has four tab buttons.
  EXPECT_EQ(std::dynamic_pointer_cast<QNSuPagerVC>(top(centre))->buttons().size(), 4u);
  EXPECT_TRUE(shows("单日充值满100元返利10%，满500元返利15%，联系客服申请。"));
  // Seven VIP levels and the header row: shown whole, the button selected.
  ASSERT_EQ(welfare->vipRows().size(), 8u);
  EXPECT_FALSE(welfare->vipBtn()->isHidden());
  EXPECT_TRUE(welfare->vipBtn()->isSelected());
  // Shown whole, the table is 8 rows at kVipRowHeight each.
  EXPECT_EQ(welfare->vipTable()->frame().size.height, 8 * QNWelfareVC::kVipRowHeight);
  // Five lines of welfare text: three show.
  EXPECT_GE(welfare->fuliLineCount(), 4);
  EXPECT_FALSE(welfare->fuliBtn()->isHidden());
  const double lineHeight = welfare->fuliL()->font().lineHeight();
  // Folded text is exactly three line heights, rounded up.
  EXPECT_EQ(welfare->fuliL()->frame().size.height, std::ceil(3 * lineHeight));
  EXPECT_EQ(welfare->fuliL()->text().front(), '1') << "white space and line breaks trimmed";
  driver::screenshotOfTest("welfare");

  // A tap on the VIP button folds the table to a height of 176.
  ASSERT_TRUE(driver::tap(std::static_pointer_cast<ui::View>(welfare->vipBtn())));
  EXPECT_EQ(welfare->vipTable()->frame().size.height, 176);
  // The text button toggles. The first tap unfolds the text past three lines and the second folds
  // it back to three.
  ASSERT_TRUE(driver::tap(std::static_pointer_cast<ui::View>(welfare->fuliBtn())));
  EXPECT_GT(welfare->fuliL()->frame().size.height, std::ceil(3 * lineHeight));
  play(0.5);
  driver::screenshotOfTest("folded-vip-open-text");
  ASSERT_TRUE(driver::tap(std::static_pointer_cast<ui::View>(welfare->fuliBtn())));
  EXPECT_EQ(welfare->fuliL()->frame().size.height, std::ceil(3 * lineHeight));

  // 申请返利 switches the centre to the service tab.
  ASSERT_TRUE(driver::tapText("申请返利"));
  play(0.5);
  EXPECT_EQ(centre->selectedIndex(), QNWelfareVC::kServiceTab);
}

// The folding rules on data of every size.
TEST_F(CentrePages, WelfareFoldsFromFourVipRowsAndFromFourLines) {
  auto welfare = openWelfare();
  ASSERT_NE(welfare, nullptr);
  const double lineHeight = welfare->fuliL()->font().lineHeight();
  // Builds n vipList entries named VIP1 to VIPn, each with the same second item.
  auto levels = [](int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.push_back({{"item1", "VIP" + std::to_string(i + 1)}, {"item2", "累计充值"}});
    return list;
  };
  struct Case {
    int levels;            // rows of "vipList" (the header row comes on top)
    const char* text;
    // Whether the VIP fold button shows for this data.
    bool vipButton;
    int shownLines;        // 0: the whole text
  };
  // Folding starts at four table rows (three levels plus the header) and at four lines of text.
  // The four-line case with surrounding spaces still folds to three lines, while the blank lines
  // around 一行 do not bring it to four.
  for (const Case& c : {Case{2, "一\n二\n三", false, 0}, Case{3, "  一\n二\n三\n四 \n", true, 3}, Case{0, "", false, 0},
                        Case{1, "\n\n一行\n\n", false, 0}}) {
    welfare->setData({{"fanli", "返利"}, {"vipList", levels(c.levels)}, {"box_content", c.text}});
    const std::size_t rows = static_cast<std::size_t>(c.levels) + 1;
    SCOPED_TRACE(std::to_string(c.levels) + " levels, text \"" + c.text + "\"");
    EXPECT_EQ(welfare->vipRows().size(), rows);
    EXPECT_EQ(welfare->vipBtn()->isHidden(), !c.vipButton);
    // setData always lays out every row, header included, even when the fold button shows; only a
    // tap folds the table.
    EXPECT_EQ(welfare->vipTable()->frame().size.height, static_cast<double>(rows) * QNWelfareVC::kVipRowHeight);
    EXPECT_EQ(welfare->fuliBtn()->isHidden(), c.shownLines == 0);
    if (c.shownLines) EXPECT_EQ(welfare->fuliL()->frame().size.height, std::ceil(3 * lineHeight));
    else EXPECT_LE(welfare->fuliL()->frame().size.height, std::ceil(3 * lineHeight) + 1);
  }
  // Asking again shows the server's data in place of what was there.
  welfare->loadData();
  settle();
  EXPECT_EQ(welfare->vipRows().size(), 8u);
  EXPECT_TRUE(welfare->vipBtn()->isSelected());
}

}  // namespace
}  // namespace zentu::test
