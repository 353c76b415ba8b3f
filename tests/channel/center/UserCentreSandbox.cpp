// The user centre as a player meets it: signed in through the login card
// against the in-process sandbox, a tap on the assistant opens the centre;
// the home page, the tabs, the lists, the message centre and the gift codes
// show the sandbox's seeded content, and leaving or logging out reaches the
// assistant and the game.
#include "platform/ui/Button.h"
#include "tests/channel/center/CentreFixture.h"

#include "channel/center/PyxHelperBtn.h"
#include "channel/center/QNArticleListVC.h"
#include "channel/center/QNGiftVC.h"
#include "channel/center/QNSuBillVC.h"
#include "channel/center/QNSuPagerVC.h"
#include "channel/center/QNSuPhoneForm.h"
#include "channel/center/QNServerVC.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/ui/TextField.h"
#include "channel/center/QNSuTabBarVC.h"
#include "channel/center/QNSuUserVC.h"
#include "channel/center/QNUserMsgVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/Application.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/App.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

// Drives the user centre end to end through the CentreFixture. Each test signs a seeded account in
// with signIn and opens the centre with openCentre. It then taps, types and scrolls through
// ui::driver, with settle and play between steps so pending work and timers can run. Results are
// checked three ways: what the screen shows, through shows and driver lookups; how many requests
// each endpoint received, through transport->calls; and what reached the game, through
// outcome.failures. Helpers such as home, top and pushed reach into the tab bar's navigation
// stacks to get the page under test, and screenshotOfTest records each state reached.
TEST_F(UserCentre, TapOnTheAssistantOpensTheHomeWithTheAccountsFigures) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  EXPECT_TRUE(PyxHelperBtn::shared()->isHidden());
  // Opening the centre sends exactly one home request, and
  // BackShowsTheAssistantAgainAndComingBackAsksAgain relies on this count to see a second one.
  EXPECT_EQ(transport->calls("Sdkhomexiaov3/index"), 1);
  driver::screenshotOfTest("home");

  // Five tabs with their titles and both images.
  auto tabs = centre->viewControllers();
  // Titles are matched to tabs by index, so adding, removing or reordering a tab breaks both this
  // size check and the loop below.
  ASSERT_EQ(tabs.size(), 5u);
  const char* titles[] = {"我的", "福利", "任务", "攻略", "客服"};
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i]->tabBarItem().title, titles[i]);
    EXPECT_NE(tabs[i]->tabBarItem().image, nullptr) << titles[i];
    EXPECT_NE(tabs[i]->tabBarItem().selectedImage, nullptr) << titles[i];
  }
  // The centre must not rotate and presents in portrait.
  EXPECT_FALSE(centre->shouldAutorotate());
  EXPECT_EQ(centre->preferredInterfaceOrientationForPresentation(), ui::kInterfaceOrientationPortrait);

  // The seeded figures of adult01.
  for (const char* text : {"账号：adult01", "500.0", "100", "200", "50.00", "已认证", "更换手机号", "138****0001"})
    EXPECT_TRUE(shows(text)) << text;
  auto page = home(centre);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isBang());
  EXPECT_TRUE(page->isRz());
  // The badge text must equal the count itself; for example, three unread messages show "3".
  EXPECT_GT(page->unreadCount(), 0);
  EXPECT_FALSE(page->unreadBadge()->isHidden());
  EXPECT_EQ(page->unreadBadge()->text(), std::to_string(page->unreadCount()));
  // The SDK version string is expected somewhere on the home page.
  EXPECT_TRUE(shows(QNSdkVersion));

  // Copying the account.
  ASSERT_TRUE(driver::tapText("复制"));
  // rfind with a start position of 0 only matches at the front, so this checks that the pasteboard
  // starts with the account line and a newline, leaving the rest unchecked.
  EXPECT_EQ(Application::shared().pasteboardString().rfind("账号：adult01\n", 0), 0u);
  // The confirmation text is checked only after a short play, not straight after the tap.
  play(0.2);
  EXPECT_TRUE(shows("账号复制成功"));
}

TEST_F(UserCentre, BackShowsTheAssistantAgainAndComingBackAsksAgain) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  // A child page's own close request does not take the centre down.
  centre->dismissViewController(false);
  // After that call the centre is still presented on the root controller of the assistant's key
  // window.
  EXPECT_NE(PyxHelperBtn::shared()->keyWindow()->rootViewController()->presentedViewController(), nullptr);

  ASSERT_TRUE(driver::tapText("返回游戏"));
  play(0.5);
  EXPECT_FALSE(PyxHelperBtn::shared()->isHidden());
  // Going back to the game must report nothing into outcome.failures, unlike logout, which reports
  // one entry.
  EXPECT_TRUE(outcome.failures.empty());
  driver::screenshotOfTest("back");

  ASSERT_NE(openCentre(), nullptr);
  // Reopening asks for the home data again instead of reusing the first reply, so the count
  // reaches 2.
  EXPECT_EQ(transport->calls("Sdkhomexiaov3/index"), 2);
}

TEST_F(UserCentre, ComingBackFromAPushedPageRefreshesAndPlayTimeEndClosesForGood) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  // While the pushed page is on top, the home request count stays at 1.
  home(centre)->goToPtbVc();
  settle();
  play(0.5);
  EXPECT_EQ(transport->calls("Sdkhomexiaov3/index"), 1);
  // Popping back to home triggers a refresh, which raises the count from 1 to 2.
  std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController())->popViewController(false);
  settle();
  EXPECT_EQ(transport->calls("Sdkhomexiaov3/index"), 2);

  // Play time over: the centre closes and the assistant stays hidden.
  NotificationCenter::defaultCenter().post(QNSuTabBarVC::kViewDestroyedNotification);
  play(0.5);
  // This ending clears the assistant's key window entirely, and the button stays hidden.
  EXPECT_EQ(PyxHelperBtn::shared()->keyWindow(), nullptr);
  EXPECT_TRUE(PyxHelperBtn::shared()->isHidden());
  EXPECT_TRUE(outcome.failures.empty());
}

TEST_F(UserCentre, TurningTheFloatingButtonOffKeepsItHiddenAfterBack) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  auto page = home(centre);
  // driver::tap takes a ui::View, hence the cast of the switch.
  ASSERT_TRUE(driver::tap(std::static_pointer_cast<ui::View>(page->suspendSwitch())));
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(centre->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
  EXPECT_TRUE(page->suspendSwitch()->isOn());  // not before the player confirms
  driver::screenshotOfTest("suspend-alert");
  ASSERT_TRUE(driver::tapText("确定"));
  play(0.5);
  EXPECT_FALSE(page->suspendSwitch()->isOn());
  // The choice is stored in ShareVale, and the test expects it to keep the button hidden after
  // 返回游戏 below.
  EXPECT_TRUE(ShareVale::sharedInstance().isHideSuspend());
  ASSERT_TRUE(driver::tapText("返回游戏"));
  play(0.5);
  EXPECT_TRUE(PyxHelperBtn::shared()->isHidden());
}

TEST_F(UserCentre, LogoutGivesTheGameOneLogoutAndStopsTheHeartbeat) {
  signIn("adult01");
  ASSERT_NE(openCentre(), nullptr);
  auto logout = driver::findByText("退出登录");
  ASSERT_NE(logout, nullptr);
  ASSERT_TRUE(driver::tap(logout));
  play(0.5);
  // Exactly one entry is allowed, so a repeated logout report fails this size check before the
  // content is compared.
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0], (std::pair<std::string, std::string>{"注销", "-9"}));
  EXPECT_TRUE(PyxHelperBtn::shared()->isHidden());
  EXPECT_EQ(PyxHelperBtn::shared()->keyWindow(), nullptr);
  // The heartbeat count is sampled after logout. Two full heartbeat intervals later it must be
  // unchanged, so any timer still running would show up as extra login/setTime calls.
  const int beats = transport->calls("login/setTime");
  play(PyxHelperBtn::kHeartbeatInterval * 2);
  EXPECT_EQ(transport->calls("login/setTime"), beats);
}

TEST_F(UserCentre, ReadingAMessageLowersTheHomeBadgeOnce) {
  signIn("adult01");
  auto centre = openCentre();
  auto page = home(centre);
  const long long unread = page->unreadCount();
  ASSERT_GT(unread, 0);
  // Tag 11 is the message entry on home; the lists suite passes the same value to goToOtherVC.
  ASSERT_TRUE(driver::tapTag(11));
  settle();
  play(0.5);
  auto msgs = std::dynamic_pointer_cast<QNUserMsgVC>(top(centre));
  ASSERT_NE(msgs, nullptr);
  ASSERT_FALSE(msgs->dataSource().empty());
  driver::screenshotOfTest("messages");
  // The first unread row.
  long row = -1;
  // row stays -1 when every message already has a true status, and the ASSERT below then stops the
  // test.
  for (std::size_t i = 0; i < msgs->dataSource().size() && row < 0; ++i)
    if (!valueBool(msgs->dataSource()[i], "status")) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(driver::tapRow(msgs->tableView(), ui::IndexPath::forRow(row)));
  settle();
  play(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<QNSuWebVC>(top(centre)), nullptr);
  // Opening an unread message sends one Mynews/news request and lowers the home count by exactly
  // one, e.g. from 3 to 2.
  EXPECT_EQ(transport->calls("Mynews/news"), 1);
  EXPECT_EQ(page->unreadCount(), unread - 1);
  driver::screenshotOfTest("message-page");
  // Back to the list: the row reads as read; opening it again sends nothing.
  std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController())->popViewController(false);
  play(0.5);
  // The row's status in the list's own data becomes true, so tapping it again below sends no
  // request and leaves the count unchanged.
  EXPECT_TRUE(valueBool(msgs->dataSource()[static_cast<std::size_t>(row)], "status"));
  ASSERT_TRUE(driver::tapRow(msgs->tableView(), ui::IndexPath::forRow(row)));
  settle();
  EXPECT_EQ(transport->calls("Mynews/news"), 1);
  EXPECT_EQ(page->unreadCount(), unread - 1);
}

TEST_F(UserCentre, AGiftIsClaimedOnceAndItsCodeCopied) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_TRUE(driver::tapText("福利"));
  play(0.5);
  ASSERT_TRUE(driver::tapText("礼包"));
  settle();
  play(0.5);
  auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
  ASSERT_NE(pager, nullptr);
  // Index 2 of the pager is the gift page reached through the 礼包 tap.
  auto gift = std::dynamic_pointer_cast<QNGiftVC>(pager->page(2));
  ASSERT_NE(gift, nullptr);
  ASSERT_FALSE(gift->rows().empty());
  // The page sits where the pager scrolled to, and its rows show.
  EXPECT_EQ(gift->view()->frame().origin.x, pager->scrollView()->contentOffset().x);
  EXPECT_GT(gift->tableView()->frame().size.height, 0);
  EXPECT_NE(driver::findByText(normalized(gift->rows()[0], "name")), nullptr);
  driver::screenshotOfTest("gifts");
  long row = -1;
  // Searches for the first unclaimed pack; row stays -1 if all are claimed, and the ASSERT ends
  // the test.
  for (std::size_t i = 0; i < gift->rows().size() && row < 0; ++i)
    if (!valueBool(gift->rows()[i], "status")) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  // The id is kept so the claimed row can be found again by id below, rather than trusting the
  // same index.
  const std::string id = normalized(gift->rows()[static_cast<std::size_t>(row)], "id");
  gift->doGetOrCopy(static_cast<std::size_t>(row));
  settle();
  play(0.2);
  // Either the success text or any text containing 领取 is accepted after the claim.
  EXPECT_TRUE(shows("领取成功") || driver::findContainingText("领取") != nullptr);
  const Value* claimed = nullptr;
  for (const auto& r : gift->rows())
    if (normalized(r, "id") == id) claimed = &r;
  ASSERT_NE(claimed, nullptr);
  ASSERT_TRUE(valueBool(*claimed, "status"));
  const std::string code = normalized(*claimed, "code");
  EXPECT_FALSE(code.empty());
  driver::screenshotOfTest("gift-claimed");

  // The server refuses a second claim of the same pack.
  int claimsBefore = transport->calls("Card1/receive");
  // Calling the API directly bypasses the page. The reply's "a" is 0 and "b" holds the refusal
  // text, and the request count rises by one, so the refusal comes from the server rather than
  // from the client.
  QNCenterAPI::claimGift(id, [&](std::optional<Value> reply) {
    ASSERT_TRUE(reply);
    EXPECT_EQ(QNStatus(reply, "a"), 0);
    EXPECT_EQ(QNText(reply, "b"), "您已领取过该礼包");
  });
  settle();
  EXPECT_EQ(transport->calls("Card1/receive"), claimsBefore + 1);

  // Copy from the claimed row.
  std::size_t claimedRow = 0;
  for (std::size_t i = 0; i < gift->rows().size(); ++i)
    if (normalized(gift->rows()[i], "id") == id) claimedRow = i;
  // On an already claimed row the same method copies instead of claiming, and the pasteboard must
  // hold exactly the code.
  gift->doGetOrCopy(claimedRow);
  EXPECT_EQ(Application::shared().pasteboardString(), code);
  play(0.2);
  EXPECT_TRUE(shows("复制成功"));
}

TEST_F(UserCentre, UnbindThenBindAPhoneWithSmsCodes) {
  signIn("adult01");
  auto centre = openCentre();
  auto page = home(centre);
  ASSERT_TRUE(page->isBang());

  // Unbind: the code goes to the bound phone (type 7), then the row turns back.
  ASSERT_TRUE(driver::tapText("更换手机号"));
  auto jie = driver::find<QNSuJieView>();
  ASSERT_NE(jie, nullptr);
  ASSERT_TRUE(driver::tap(jie->codeBtn()));
  settle();
  // After the code request the button is disabled and shows a 30-second countdown title.
  EXPECT_FALSE(jie->codeBtn()->isEnabled());
  EXPECT_EQ(jie->codeBtn()->currentTitle(), "剩余30秒");
  ASSERT_TRUE(driver::tapText("确认解绑"));
  play(0.1);
  // Confirming before a code is typed is refused with a prompt instead of a request.
  EXPECT_TRUE(shows("请输入验证码"));
  ASSERT_TRUE(driver::typeText(jie->codeF(), "123456"));
  driver::screenshotOfTest("unbind-form");
  ASSERT_TRUE(driver::tapText("确认解绑"));
  settle();
  // A successful unbind removes the form from its superview and makes isBang false.
  EXPECT_EQ(jie->superview(), nullptr);
  EXPECT_FALSE(page->isBang());
  EXPECT_TRUE(shows("去绑定"));
  EXPECT_TRUE(shows("解绑成功"));
  play(3);

  // No phone now: no password form.
  ASSERT_TRUE(driver::tapText("修改密码"));
  play(0.1);
  // Without a bound phone, the password entry only shows a prompt.
  EXPECT_TRUE(shows("请先绑定手机号"));
  play(3);

  // Bind: a wrong length is refused before anything is sent.
  ASSERT_TRUE(driver::tapText("手机绑定"));
  auto bang = driver::find<QNSuBangView>();
  ASSERT_NE(bang, nullptr);
  const int binds = transport->calls("Sdkhome/bdtel");
  // A ten-digit and a twelve-digit number are both refused, and the bdtel count check below shows
  // no request went out. setText fills the fields directly instead of typing.
  for (const char* wrong : {"1380000000", "138000000012"}) {
    bang->numF()->setText(wrong);
    bang->codeF()->setText("123456");
    ASSERT_TRUE(driver::tapText("确认绑定"));
    EXPECT_TRUE(shows("请输入正确的手机号")) << wrong;
  }
  EXPECT_EQ(transport->calls("Sdkhome/bdtel"), binds);
  // The fields are cleared first so that typeText starts from empty.
  bang->numF()->setText("");
  bang->codeF()->setText("");
  ASSERT_TRUE(driver::typeText(bang->numF(), "13800000001"));
  ASSERT_TRUE(driver::tap(bang->codeBtn()));
  settle();
  ASSERT_TRUE(driver::typeText(bang->codeF(), "123456"));
  driver::screenshotOfTest("bind-form");
  ASSERT_TRUE(driver::tapText("确认绑定"));
  settle();
  EXPECT_TRUE(page->isBang());
  // The newly bound number shows masked as 138****0001.
  EXPECT_TRUE(shows("138****0001"));
  EXPECT_TRUE(shows("更换手机号"));
  EXPECT_TRUE(shows("绑定成功"));
  driver::screenshotOfTest("bound");
}

// Each list page of the centre, paged to its last page and refreshed again.
struct ListCase {
  const char* name;
  // open navigates from the home page or the centre to one list and returns it, or null when the
  // reached page is not a refreshable list.
  std::function<std::shared_ptr<QNRefreshViewController>(QNSuUserVC&, const std::shared_ptr<QNSuTabBarVC>&)> open;
};

// Parameterised over ListCase so every list runs the same paging and refresh check.
class UserCentreLists : public UserCentre, public ::testing::WithParamInterface<ListCase> {};

TEST_P(UserCentreLists, PagesToTheLastPageAndRefreshes) {
  signIn("adult01");
  auto centre = openCentre();
  auto list = GetParam().open(*home(centre), centre);
  ASSERT_NE(list, nullptr);
  settle();
  play(0.5);
  ASSERT_FALSE(list->dataSource().empty());
  ASSERT_GT(list->totalPage(), 1) << "the seeded list spans pages";
  // A pushed page's rows start under the navigation bar, not behind it.
  if (list->navigationController()->topViewController() == list) {
    EXPECT_GE(list->tableView()->frame().origin.y, list->contentTop());
  }
  driver::screenshotOfTest(std::string(GetParam().name) + "-first");
  // guard caps the loop at 20 scrolls, so a list whose page never reaches totalPage fails the
  // check below instead of looping forever.
  for (int guard = 0; list->page() < list->totalPage() && guard < 20; ++guard) {
    ASSERT_TRUE(driver::scrollToBottom(list->tableView()));
    settle();
    play(0.5);
  }
  EXPECT_EQ(list->page(), list->totalPage());
  EXPECT_EQ(list->tableView()->refreshFooter()->currentTitle(), "已全部加载完毕");
  const auto all = list->dataSource().size();
  // After every page has loaded there must be more than one page's worth of rows.
  EXPECT_GT(all, 10u);
  driver::screenshotOfTest(std::string(GetParam().name) + "-last");
  list->tableViewDidTriggerHeaderRefresh();
  settle();
  play(0.5);
  EXPECT_EQ(list->page(), 1);
  // A header refresh returns to page 1 with ten rows; for example, 25 rows over three pages drop
  // back to the first 10.
  EXPECT_EQ(list->dataSource().size(), 10u);
}

std::shared_ptr<QNRefreshViewController> pushed(const std::shared_ptr<QNSuTabBarVC>& centre) {
  // The selected tab is expected to be a navigation controller whose top page is the list.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController());
  return std::dynamic_pointer_cast<QNRefreshViewController>(nav->topViewController());
}

// Test names come from ListCase::name with hyphens turned into underscores, because GoogleTest
// parameter names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Seeded, UserCentreLists,
    ::testing::Values(ListCase{"messages",
                               [](QNSuUserVC& home, const std::shared_ptr<QNSuTabBarVC>& centre) {
                                 home.goToOtherVC(11);
                                 return pushed(centre);
                               }},
                      ListCase{"voucher-bill",
                               [](QNSuUserVC& home, const std::shared_ptr<QNSuTabBarVC>& centre) {
                                 home.goToBillVc();
                                 return pushed(centre);
                               }},
                      ListCase{"activities",
                               [](QNSuUserVC&, const std::shared_ptr<QNSuTabBarVC>& centre) {
                                 // Tab 1 holds a pager on top of its navigation stack.
                                 centre->setSelectedIndex(1);
                                 auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(
                                     std::dynamic_pointer_cast<ui::NavigationController>(
                                         centre->selectedViewController())->topViewController());
                                 driver::advance(0.3);  // the tab is laid out; activities are its second page
                                 // Activities open through the pager's second button, and the page
                                 // is read from the matching index 1.
                                 pager->doBtnClick(*pager->buttons().at(1));
                                 return std::dynamic_pointer_cast<QNRefreshViewController>(pager->page(1));
                               }}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (auto& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST_F(UserCentre, ServerOpeningsShowWithTheDynamicOpeningNote) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_TRUE(driver::tapText("福利"));
  play(0.5);
  ASSERT_TRUE(driver::tapText("开服"));
  settle();
  play(0.5);
  auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
  ASSERT_NE(pager, nullptr);
  // Index 3 of the same pager holds the server openings.
  auto servers = std::dynamic_pointer_cast<QNServerVC>(pager->page(3));
  ASSERT_NE(servers, nullptr);
  EXPECT_FALSE(servers->dataSource().empty());
  EXPECT_NE(servers->tableView()->tableHeaderView(), nullptr);
  // The header view must show QNServerVC::kAutoTitle.
  EXPECT_TRUE(shows(QNServerVC::kAutoTitle));
  driver::screenshotOfTest("servers");
}

TEST_F(UserCentre, AnEmptyAccountShowsEmptyStates) {
  // unverified01 is seeded with no verification, no unread messages and no VIP mark, so every
  // badge and list starts empty.
  signIn("unverified01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  auto page = home(centre);
  EXPECT_TRUE(shows("未认证"));
  EXPECT_TRUE(page->unreadBadge()->isHidden());
  EXPECT_TRUE(page->vipBadge()->isHidden());
  EXPECT_TRUE(shows("昵称"));
  driver::screenshotOfTest("home-empty");
  page->goToOtherVC(11);
  settle();
  play(0.5);
  auto msgs = pushed(centre);
  ASSERT_NE(msgs, nullptr);
  EXPECT_TRUE(msgs->dataSource().empty());
  // With no messages, the list shows its empty view.
  EXPECT_FALSE(msgs->emptyView()->isHidden());
  driver::screenshotOfTest("messages-empty");
}

TEST_F(UserCentre, TheTaskPageIsSignedAndServed) {
  signIn("adult01");
  auto centre = openCentre();
  ASSERT_TRUE(driver::tapText("任务"));
  settle();
  play(0.5);
  auto task = std::dynamic_pointer_cast<QNSuWebVC>(top(centre));
  ASSERT_NE(task, nullptr);
  // The task page URL carries the username and the device and imel query parts.
  EXPECT_NE(task->url().find("Agreement/rw?username="), std::string::npos);
  EXPECT_NE(task->url().find("&device=ios&imel="), std::string::npos);
  driver::screenshotOfTest("task");
  // No text containing 签名错误 may appear on the loaded task page.
  EXPECT_EQ(driver::findContainingText("签名错误"), nullptr);
  ASSERT_TRUE(driver::tapText("客服"));
  settle();
  play(0.5);
  auto service = std::dynamic_pointer_cast<QNSuWebVC>(top(centre));
  ASSERT_NE(service, nullptr);
  EXPECT_NE(service->url().find("sdkservicesdk/sdk_kefu_index?username="), std::string::npos);
  driver::screenshotOfTest("service");
  ASSERT_TRUE(driver::tapText("攻略"));
  settle();
  play(0.5);
  driver::screenshotOfTest("guides");
  auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
  ASSERT_NE(pager, nullptr);
  // Page 0 of the guides pager must hold a non-empty list.
  auto guides = std::dynamic_pointer_cast<QNRefreshViewController>(pager->page(0));
  ASSERT_NE(guides, nullptr);
  EXPECT_FALSE(guides->dataSource().empty());
}

}  // namespace
}  // namespace zentu::test
