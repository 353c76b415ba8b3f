// The other ways in: phone code with its count-down, one-tap registration
// with the saved capture, automatic login on the next start (and none after a
// logout or with auto-login off), the box app's hand-back while the screen is
// open, and a wrong password before a right one.
#include "channel/QuenorSDK.h"
#include "channel/account/QNPhoneLoginView.h"
#include "channel/account/QNRandomLoginView.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "server/Switches.h"
#include "tests/channel/account/LoginRoadFixture.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

TEST_F(LoginRoad, PhoneCodeLoginCountsDownThenSignsIn) {
  openLogin();
  auto page = driver::find<QNPhoneLoginView>();
  ASSERT_NE(page, nullptr);
  type(page->phoneF(), "13900000009");
  ASSERT_TRUE(tapIn(page, "获取验证码"));
  settle();
  auto button = page->codeBtn();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->currentTitle(), "剩余30秒");
  EXPECT_NE(driver::findByText("验证码已发送"), nullptr);
  driver::screenshotOfTest("counting");
  play(1);
  EXPECT_EQ(button->currentTitle(), "剩余29秒");
  EXPECT_FALSE(driver::tap(button) && transport->calls("Sdkhome/yzm") > 1);  // no second request while counting

  ASSERT_TRUE(driver::pressReturn());  // Return in the phone field moves to the code
  EXPECT_EQ(driver::focusedView(), page->codeF());
  ASSERT_TRUE(driver::typeIntoFocused("123456"));
  ASSERT_TRUE(tapIn(page, "登录"));
  settle();
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_FALSE(outcome.userName.empty());
  EXPECT_EQ(loginVC(), nullptr);

  play(29);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->currentTitle(), "重新获取");
}

TEST_F(LoginRoad, RefusedCodeRequestReturnsTheButtonToIdleAtOnce) {
  sandbox::Switch refuse;
  refuse.path = "/sdkapiv3/Sdkhome/yzm";
  refuse.message = "发送太频繁";
  sb->switches().add(refuse);
  openLogin();
  auto page = driver::find<QNPhoneLoginView>();
  type(page->phoneF(), "13900000009");
  ASSERT_TRUE(tapIn(page, "获取验证码"));
  settle();
  EXPECT_TRUE(page->codeBtn()->isEnabled());
  EXPECT_EQ(page->codeBtn()->currentTitle(), "获取验证码");
  EXPECT_NE(driver::findByText("发送太频繁"), nullptr);
  driver::screenshotOfTest();
}

// Registration: the page proposes a name, the new account's page is saved to
// the photo album with the toast, and the login follows a second later.
TEST_F(LoginRoad, OneTapRegistrationSavesTheCaptureAndSignsIn) {
  openLogin();
  showTab(12);
  auto page = driver::find<QNRandomLoginView>();
  ASSERT_NE(page, nullptr);
  const std::string proposed = page->nameF()->text();
  EXPECT_GE(proposed.size(), 6u);  // the server's proposal is in the field
  type(page->pwdF(), "secret88");
  driver::screenshotOfTest("filled");
  ASSERT_TRUE(tapIn(page, "注册并登录"));
  settle();
  ASSERT_EQ(Application::shared().savedPhotos().size(), 1u);
  EXPECT_NE(driver::findByText(QNLoginVC::kRegisteredToast), nullptr);
  driver::screenshotOfTest("registered");
  EXPECT_EQ(transport->calls("login/dologin"), 0);
  play(1.1);
  EXPECT_EQ(transport->calls("login/dologin"), 1);
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(ShareVale::sharedInstance().userName().value_or(""), proposed);
}

TEST_F(LoginRoad, RegistrationWithoutPhotoAccessSignsInAtOnceWithoutToast) {
  Device::current().mutableProfile().photoLibraryAccess = false;
  openLogin();
  showTab(12);
  auto page = driver::find<QNRandomLoginView>();
  type(page->pwdF(), "secret88");
  ASSERT_TRUE(tapIn(page, "注册并登录"));
  settle();
  EXPECT_TRUE(Application::shared().savedPhotos().empty());
  EXPECT_EQ(driver::findByText(QNLoginVC::kRegisteredToast), nullptr);
  EXPECT_EQ(transport->calls("login/dologin"), 1);
}

TEST_F(LoginRoad, RefusedRegistrationReportsMinusEight) {
  openLogin();
  showTab(12);
  auto page = driver::find<QNRandomLoginView>();
  type(page->nameF(), "adult01");  // taken
  type(page->pwdF(), "secret88");
  ASSERT_TRUE(tapIn(page, "注册并登录"));
  settle();
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].second, "-8");
  EXPECT_NE(driver::findByText(outcome.failures[0].first), nullptr);
  EXPECT_NE(loginVC(), nullptr);
}

TEST_F(LoginRoad, WrongPasswordStaysOpenThenARightOneSucceedsOnce) {
  openLogin();
  signInWithPassword("adult01", "wrong-password");
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].second, "0");  // the server's status, as sent
  EXPECT_NE(driver::findByText(outcome.failures[0].first), nullptr);
  driver::screenshotOfTest("refused");
  EXPECT_NE(loginVC(), nullptr);
  play(3);
  signInWithPassword("adult01", "sandbox123");
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(outcome.failures.size(), 1u);
}

// One full login, then a new start of the channel layer (values read back
// from the device) and the login screen again.
class NextStart : public LoginRoad {
 protected:
  void firstLogin() {
    openLogin();
    signInWithPassword("adult01", "sandbox123");
    completeLogin();
    ASSERT_EQ(outcome.successes, 1);
    ShareVale::distroyInstance();
  }
};

TEST_F(NextStart, SignsInAutomaticallyWithTheStoredAccount) {
  firstLogin();
  const int before = transport->calls("login/dologin");
  openLogin();
  EXPECT_EQ(transport->calls("login/dologin"), before + 1);
  completeLogin();
  EXPECT_EQ(outcome.successes, 2);
  EXPECT_TRUE(outcome.failures.empty());
}

TEST_F(NextStart, WaitsForInputAfterLogoutOrWithAutoLoginOff) {
  firstLogin();
  QuenorSDK::LoginOut();
  settle();
  ShareVale::distroyInstance();
  const int before = transport->calls("login/dologin");
  openLogin();
  play(2);
  EXPECT_EQ(transport->calls("login/dologin"), before);
  ASSERT_NE(loginVC(), nullptr);
  driver::screenshotOfTest("after-logout");
  signInWithPassword("adult01", "sandbox123");
  completeLogin();
  ASSERT_EQ(outcome.successes, 2);

  ShareVale::sharedInstance().setIsNotAutoLogin(true);
  ShareVale::distroyInstance();
  const int again = transport->calls("login/dologin");
  openLogin();
  play(2);
  EXPECT_EQ(transport->calls("login/dologin"), again);
}

TEST_F(LoginRoad, BoxHandBackWhileOpenSignsInWithTheStoredAccount) {
  openLogin();
  auto& sv = ShareVale::sharedInstance();
  sv.setUserName(std::string("adult01"));
  sv.setPassWord(std::string("sandbox123"));
  NotificationCenter::defaultCenter().post(QNLoginVC::kSendQuickLogin);
  settle();
  EXPECT_EQ(transport->calls("login/dologin"), 1);
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(sv.userName().value_or(""), "adult01");
  // Closed: the hand-back no longer signs anyone in.
  NotificationCenter::defaultCenter().post(QNLoginVC::kSendQuickLogin);
  settle();
  EXPECT_EQ(transport->calls("login/dologin"), 1);
}

TEST_F(LoginRoad, PlayTimeEndClosesTheOpenLoginScreenWithoutCallback) {
  openLogin();
  ASSERT_NE(loginVC(), nullptr);
  NotificationCenter::defaultCenter().post(QNLoginVC::kViewDestroyed);
  settle();
  EXPECT_EQ(loginVC(), nullptr);
  EXPECT_EQ(outcome.successes, 0);
  EXPECT_TRUE(outcome.failures.empty());
}

}  // namespace
}  // namespace zentu::test
