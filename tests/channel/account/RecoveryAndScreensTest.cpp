// The rest of the road's screens: password recovery followed by a login with
// the new password, swiping the card's pages, the real-name form without a
// way past (its callback runs once), and the sub-account management page.
#include "channel/account/QNPwdLoginView.h"
#include "channel/account/QNSuForgetView.h"
#include "channel/account/QNSuRzView.h"
#include "channel/account/QNSuSubNameVC.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/QNCountDownButton.h"
#include "channel/ui/QNNavigationController.h"
#include "tests/channel/account/LoginRoadFixture.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

// Signs the user in through the login API alone (for screens reached after a login).
void apiSignIn(LoginRoad& road, const std::string& user, bool& ok) {
  bool done = false;
  // On success the user name is stored in ShareVale, so screens built later see a signed-in user;
  // a failure only ends the wait and leaves ok false.
  QNLoginAPI::LonginWithUsername(
      user, "sandbox123",
      [&](const LoginResult& r) {
        ShareVale::sharedInstance().setUserName(r.userName);
        ok = done = true;
      },
      [&](const std::string&, const std::string&) { done = true; });
  (void)road;
  // Waits up to 20 seconds for either callback. The result is not checked here; a timeout leaves
  // ok false for the caller's assertion.
  MainQueue::main().runUntil([&] { return done; }, 20.0);
}

TEST_F(LoginRoad, RecoveredPasswordSignsIn) {
  openLogin();
  showTab(11);
  ASSERT_TRUE(driver::tapText("忘记密码"));
  auto form = driver::find<QNSuForgetView>();
  ASSERT_NE(form, nullptr);
  type(form->numF(), "13800000001");
  ASSERT_TRUE(driver::pressReturn());
  // Return moves focus from the phone field to the new password and then to the code field.
  EXPECT_EQ(driver::focusedView(), form->pwdF());  // phone -> new password -> code
  ASSERT_TRUE(driver::typeIntoFocused("newpass99"));
  ASSERT_TRUE(driver::pressReturn());
  EXPECT_EQ(driver::focusedView(), form->codeF());
  // Requesting a code starts the 30-second count-down on the form's button.
  ASSERT_TRUE(driver::tap(form->codeBtn()));
  settle();
  EXPECT_EQ(form->codeBtn()->currentTitle(), "剩余30秒");
  ASSERT_TRUE(driver::typeText(form->codeF(), "123456"));
  driver::screenshotOfTest("form");
  ASSERT_TRUE(tapIn(form, "确定"));
  settle();
  // The form shows its success toast, closes about half a second later and leaves all three fields
  // empty.
  EXPECT_NE(driver::findByText("密码修改成功，请重新登录"), nullptr);
  play(0.6);
  EXPECT_EQ(driver::find<QNSuForgetView>(), nullptr);  // closed half a second later
  EXPECT_TRUE(form->numF()->text().empty() && form->pwdF()->text().empty() && form->codeF()->text().empty());
  play(3);
  signInWithPassword("adult01", "sandbox123");
  // The recovery changed adult01's password, so the old one is refused and adds one failure; the
  // new one then succeeds.
  EXPECT_EQ(outcome.failures.size(), 1u);  // the old password is retired
  play(3);
  signInWithPassword("adult01", "newpass99");
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
}

TEST_F(LoginRoad, SwipingToTheThirdPageSelectsItsTab) {
  openLogin();
  auto vc = loginVC();
  ASSERT_NE(vc, nullptr);
  // Each swipe of -200 moves one page. Two swipes reach the third page at offset 600, which is 300
  // per page, and select tab 12.
  driver::swipe(vc->scrollView(), {-200, 0});
  play(0.5);
  EXPECT_EQ(vc->nowBtn()->tag(), 11);
  driver::swipe(vc->scrollView(), {-200, 0});
  play(0.5);
  EXPECT_EQ(vc->nowBtn()->tag(), 12);
  EXPECT_EQ(vc->scrollView()->contentOffset().x, 600);
  EXPECT_TRUE(vc->nowBtn()->isSelected());
  // Only the current tab is selected, and the indicator sits centred under it.
  EXPECT_FALSE(std::static_pointer_cast<ui::Button>(vc->btnsView()->viewWithTag(10))->isSelected());
  EXPECT_EQ(vc->indicator()->center().x, vc->nowBtn()->center().x);
  driver::screenshotOfTest();
}

TEST_F(LoginRoad, StrictRealNameFormReportsOnce) {
  bool ok = false;
  apiSignIn(*this, "unverified01", ok);
  ASSERT_TRUE(ok);
  // The form is built by hand rather than reached through a login, and a false isMustRZ hides its
  // close button.
  auto form = QNSuRzView::create();
  auto data = std::make_shared<LoginResult>();
  data->isMustRZ = false;  // no way past, whatever the reply says
  form->setLoginData(data);
  EXPECT_TRUE(form->closeBtn()->isHidden());
  int reported = 0;
  form->setRzBlock([&] { ++reported; });
  form->setCenter(game->center());
  game->addSubview(form);
  type(form->nameF(), "李四");
  type(form->codeF(), withCheckDigit("11010519900307123"));
  ASSERT_TRUE(driver::tap(form->commitBtn()));
  settle();
  // One valid commit runs the block once, removes the form from its parent and writes a real-name
  // status into the login data.
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(form->superview(), nullptr);
  EXPECT_FALSE(data->rzStatus.empty());
}

TEST_F(LoginRoad, SubAccountPageRenamesAddsAndLogsOut) {
  openLogin();
  signInWithPassword("adult01", "sandbox123");
  completeLogin();  // the chooser's list made the first sub-account
  ASSERT_EQ(outcome.successes, 1);
  int logouts = 0;
  auto page = QNSuSubNameVC::make("", [&] { ++logouts; });
  game->setRootViewController(QNNavigationController::make(page));
  settle();
  ASSERT_EQ(page->dataSource().size(), 1u);
  // Tapping a row opens the rename alert; the new nickname replaces the old one without adding a
  // row.
  ASSERT_TRUE(driver::tapRow(page->tableView(), ui::IndexPath::forRow(0)));
  auto alert = driver::presentedAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "修改小号昵称");
  ASSERT_TRUE(driver::typeText(alert->textFields().front(), "主号"));
  ASSERT_TRUE(driver::chooseAlertAction("确认"));
  settle();
  ASSERT_EQ(page->dataSource().size(), 1u);
  EXPECT_EQ(page->dataSource()[0].nickname, "主号");

  ASSERT_TRUE(driver::tapText("添加小号"));
  ASSERT_TRUE(driver::typeText(driver::presentedAlert()->textFields().front(), "副号"));
  ASSERT_TRUE(driver::chooseAlertAction("确认"));
  settle();
  EXPECT_EQ(page->dataSource().size(), 2u);
  // With two sub-accounts each row is 66 high, and "退出登录" calls the page's logout block once.
  EXPECT_EQ(page->heightForRow(*page->tableView(), ui::IndexPath::forRow(0)), 66);
  driver::screenshotOfTest();
  ASSERT_TRUE(driver::tapText("退出登录"));
  EXPECT_EQ(logouts, 1);
}

}  // namespace
}  // namespace zentu::test
