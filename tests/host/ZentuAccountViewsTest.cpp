// The built-in login, agreement and real-name views, driven as a player would
// against the sandbox's publisher-account paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HostViewsFixture.h"
#include "common/BodyCoding.h"
#include "host/ZentuAgreementView.h"
#include "host/ZentuIdCard.h"
#include "host/ZentuLoginView.h"
#include "host/ZentuRealView.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

namespace zentu::hosttest {
namespace {

using ui::driver::findByText;
using ui::driver::tapText;

// The sandbox paths for the mini-account login, registration and ID check, compared with what
// pathsSent() and sentTo() report.
constexpr const char* kLogin = "/sdkmini/login/dologin";
constexpr const char* kRegister = "/sdkmini/login/register";
constexpr const char* kIdCheck = "/sdkmini/login/idcheck";

class LoginViewTest : public HostViewsFixture {
 protected:
  void SetUp() override {
    HostViewsFixture::SetUp();
    view = ZentuLoginView::create(ui::Screen::bounds());
    // Every completion result is kept in order, so a test can also check that only one arrived.
    view->setCompletionBlock([this](const Value& r) { results.push_back(r); });
    present(view);
  }
  void TearDown() override {
    // The view is released first, because the fixture's TearDown resets the game window and the
    // runtime.
    view.reset();
    HostViewsFixture::TearDown();
  }

  void fill(const std::string& name, const std::string& password) {
    // Types through the driver, so each field is focused before its text goes in.
    type(view->nameF(), name);
    type(view->pwdF(), password);
  }

  std::shared_ptr<ZentuLoginView> view;
  std::vector<Value> results;
};

TEST_F(LoginViewTest, TheCardShowsTheLoginFormWithTheSwitchOff) {
  // On the 390 x 844 screen the 300 x 300 card is centred: (390 − 300) / 2 = 45 and (844 − 300) /
  // 2 = 272.
  EXPECT_EQ(view->subContentView()->frame(), ui::Rect(45, 272, 300, 300));
  EXPECT_EQ(view->titleL()->text(), "登录");
  EXPECT_EQ(view->loginBtn()->currentTitle(), "登录");
  EXPECT_EQ(view->statusBtn()->currentTitle(), "没有账号？去注册");
  EXPECT_EQ(view->nameF()->placeholder(), "请输入账号");
  EXPECT_EQ(view->pwdF()->placeholder(), "请输入密码");
  EXPECT_FALSE(view->pwdF()->isSecureTextEntry()) << "the password is shown as typed";
  EXPECT_FALSE(view->boxBtn()->isOn());
  fill("mini01", "sandbox123");
  ui::driver::screenshotOfTest();
}

TEST_F(LoginViewTest, WithTheSwitchOffNothingIsSentInEitherMode) {
  fill("mini01", seedPassword());
  for (const char* mode : {"登录", "注册"}) {
    SCOPED_TRACE(mode);
    // The status button is tapped only when the login button's title is not already the mode being
    // tried, so both modes are covered from either starting state.
    if (view->loginBtn()->currentTitle() != mode) {
      ASSERT_TRUE(ui::driver::tap(view->statusBtn()));
    }
    ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
    // With the agreement switch off, the tap only shows a toast. No request is sent, no result is
    // reported and the view stays.
    EXPECT_TRUE(toastShown("需要确认用户隐私协议"));
    MainQueue::main().runUntilIdle();
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(view->window()) << "the view stays";
  }
}

TEST_F(LoginViewTest, TheToggleSwitchesBetweenLoginAndRegistration) {
  ASSERT_TRUE(ui::driver::tap(view->statusBtn()));
  EXPECT_TRUE(view->statusBtn()->isSelected());
  EXPECT_EQ(view->titleL()->text(), "注册");
  EXPECT_EQ(view->loginBtn()->currentTitle(), "注册");
  EXPECT_EQ(view->statusBtn()->currentTitle(), "返回登录");
  ui::driver::screenshotOfTest("register");
  ASSERT_TRUE(ui::driver::tap(view->statusBtn()));
  EXPECT_EQ(view->titleL()->text(), "登录");
  EXPECT_EQ(view->loginBtn()->currentTitle(), "登录");
  EXPECT_EQ(view->statusBtn()->currentTitle(), "没有账号？去注册");
}

TEST_F(LoginViewTest, ARightPasswordSignsInStoresTheUidAndCloses) {
  fill("mini01", seedPassword());
  switchOn(view->boxBtn());
  ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
  // waitFor runs the main queue while the sandbox answers on a worker thread.
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  ASSERT_EQ(results.size(), 1u);
  const Value& r = results[0];
  EXPECT_EQ(r["code"], "0");
  EXPECT_EQ(r["msg"], "成功");
  EXPECT_EQ(r["name"], "500001");
  EXPECT_FALSE(normalized(r, "loginTime").empty());
  EXPECT_EQ(normalized(r, "sign").size(), 32u) << "the mini session";
  EXPECT_EQ(r["rzdic"]["b"], "500001");
  EXPECT_EQ(r["rzdic"]["z"], 1);
  EXPECT_EQ(ZentuSDKGameConfig::getSdkUid(), "500001");
  EXPECT_EQ(view->window(), nullptr) << "the view removed itself";
  // A login sends exactly one request, to the login path.
  EXPECT_EQ(pathsSent(), std::vector<std::string>{kLogin});
}

TEST_F(LoginViewTest, AWrongPasswordReportsTheServersMessageAndCloses) {
  fill("mini01", "not-the-password");
  switchOn(view->boxBtn());
  ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  // A wrong password gives one result with the string code "-1" and the server's message. The
  // stored uid stays empty, and the view still removes itself.
  EXPECT_EQ(results, (std::vector<Value>{{{"code", "-1"}, {"msg", "账号或密码错误"}}}));
  EXPECT_EQ(ZentuSDKGameConfig::getSdkUid(), "");
  EXPECT_EQ(view->window(), nullptr);
}

TEST_F(LoginViewTest, ARegistrationLogsInAtOnceAndReportsOnlyTheLogin) {
  ASSERT_TRUE(ui::driver::tap(view->statusBtn()));
  fill("newplayer01", "secret-pass");
  switchOn(view->boxBtn());
  ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  // Drains the queue after the first result so that a second result, had one been sent, would show
  // up in the size check.
  MainQueue::main().runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["code"], "0");
  EXPECT_EQ(results[0]["rzdic"]["z"], 1);
  // Registration sends register and then login, with the same typed name and password. Only the
  // login's result reaches the completion block.
  EXPECT_EQ(pathsSent(), (std::vector<std::string>{kRegister, kLogin}));
  auto login = body::decode(transport->requests()[1].body);
  ASSERT_TRUE(login);
  EXPECT_EQ((*login)["z"], "newplayer01");
  EXPECT_EQ((*login)["b"], "secret-pass");
  EXPECT_EQ(view->window(), nullptr);
}

TEST_F(LoginViewTest, ARefusedRegistrationReportsTheServersMessageAndStays) {
  ASSERT_TRUE(ui::driver::tap(view->statusBtn()));
  fill("mini01", "secret-pass");
  switchOn(view->boxBtn());
  ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  // The seeded name already exists, so registration is refused: one result is reported, the view
  // stays and no login follows.
  EXPECT_EQ(results, (std::vector<Value>{{{"code", "-1"}, {"msg", "用户名已存在"}}}));
  EXPECT_NE(view->window(), nullptr);
  EXPECT_EQ(pathsSent(), std::vector<std::string>{kRegister});
}

TEST_F(LoginViewTest, ATransportFailureReportsMinusOneWithoutAMessage) {
  // Replaces the shared transport with one whose handler throws. The view then reports only the
  // code "-1", with no msg.
  HttpTransport::setShared(std::make_shared<InProcessTransport>([](const HttpRequest&) -> HttpResponse {
    throw std::runtime_error("the network is down");
  }));
  fill("mini01", seedPassword());
  switchOn(view->boxBtn());
  ASSERT_TRUE(ui::driver::tap(view->loginBtn()));
  ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
  EXPECT_EQ(results, (std::vector<Value>{{{"code", "-1"}}}));
}

TEST_F(LoginViewTest, EachAgreementLinkOpensItsPageAboveTheCardAndBackCloses) {
  struct Case {
    long tag;
    const char* name;
    const char* path;
  };
  // Each tag must open its agreement page on the game window above the card, load the base URL
  // plus its path, and close on the back button, leaving the login view in place.
  for (const Case& c : {Case{ZentuLoginView::kUserAgreementTag, "用户协议", "/useragreement.html"},
                        Case{ZentuLoginView::kPrivacyPolicyTag, "隐私政策", "/privacyagreement.html"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ui::driver::tapTag(c.tag));
    auto page = ui::driver::find<ZentuAgreementView>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->superview(), game);
    EXPECT_EQ(game->subviews().back(), page) << "above the login card";
    EXPECT_EQ(page->name(), c.name);
    EXPECT_EQ(page->titleL()->text(), c.name);
    EXPECT_EQ(page->url(), std::string(kBaseUrl) + c.path);
    MainQueue::main().runUntil([&] { return !page->webView()->isLoading(); }, 20);
    ASSERT_FALSE(page->webView()->fetchedRequests().empty());
    EXPECT_EQ(page->webView()->fetchedRequests()[0].url, std::string(kBaseUrl) + c.path);
    // c.path + 1 skips the leading '/' to form the screenshot name.
    ui::driver::screenshotOfTest(c.path + 1);
    ASSERT_TRUE(tapText("返回"));
    EXPECT_EQ(page->window(), nullptr);
    EXPECT_NE(view->window(), nullptr);
  }
}

TEST_F(LoginViewTest, RotatingRebuildsTheCardForTheNewShapeAndLosesTypedText) {
  fill("mini01", "typed");
  // curDirection reads 1 in portrait here and 0 after the turn to landscape.
  EXPECT_EQ(view->curDirection(), 1u);
  ui::App::shared().rotateTo(ui::kInterfaceOrientationLandscapeRight);
  // In landscape the screen is 844 x 390, so the rebuilt card is centred at (272, 45). layoutCount
  // reaching 2 shows the card was built a second time, which is also why the typed name is gone.
  EXPECT_EQ(view->frame(), ui::Rect(0, 0, 844, 390));
  EXPECT_EQ(view->curDirection(), 0u);
  EXPECT_EQ(view->layoutCount(), 2);
  EXPECT_EQ(view->subContentView()->frame(), ui::Rect(272, 45, 300, 300));
  EXPECT_EQ(view->nameF()->text(), "");
  EXPECT_EQ(ui::driver::findAll<ZentuLoginView>().size(), 1u);
  EXPECT_EQ(ui::driver::findAll<ui::Switch>(view).size(), 1u) << "the old card is gone";
  // The same orientation again changes nothing.
  ui::App::shared().rotateTo(ui::kInterfaceOrientationLandscapeRight);
  EXPECT_EQ(view->layoutCount(), 2);
  ui::driver::screenshotOfTest();
}

TEST(ZentuBaseViewCard, SizesReadAsFillFractionsOrPoints) {
  struct Case {
    double w, h;
    ui::Size expected;
  };
  const ui::Size screen{390, 844};
  const Case cases[] = {
      {1.0, 1.0, {390, 844}},       // the whole screen
      {0.5, 0.25, {195, 211}},      // fractions
      {1.0, 0.5, {390, 422}},       // fractions, one of them whole
      {300, 300, {300, 300}},       // points
      {0.5, 300, {0.5, 300}},       // one above 1: both are points
      {1.5, 1.0, {1.5, 1.0}},       // points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(ZentuBaseView::cardSize(c.w, c.h, screen), c.expected);
  }
}

// Per these cases, a number is 18 characters, all digits except a final X or x. Characters 7 to 14
// are a date that must exist and be no earlier than 1900, so 19900230 and 18991231 fail and
// 20000229 passes. The last character is a check digit that catches a single changed digit or two
// swapped ones.
TEST(ZentuIdCardCheck, FormDateAndCheckDigit) {
  struct Case {
    const char* number;
    ZentuIdCard::Check expected;
  };
  const Case cases[] = {
      {"110105199003070017", ZentuIdCard::Check::Ok},
      {"11010519491231002X", ZentuIdCard::Check::Ok},
      {"11010519491231002x", ZentuIdCard::Check::Ok},
      {"110105200002290013", ZentuIdCard::Check::Ok},  // a leap day
      {"", ZentuIdCard::Check::BadFormat},
      {"11010519900307001", ZentuIdCard::Check::BadFormat},
      {"1101051990030700171", ZentuIdCard::Check::BadFormat},
      {"1101051990030700A7", ZentuIdCard::Check::BadFormat},
      {"11010519900307001Y", ZentuIdCard::Check::BadFormat},
      {"110105199002300010", ZentuIdCard::Check::BadDate},
      {"110105190002290010", ZentuIdCard::Check::BadDate},  // 1900 was not a leap year
      {"110105189912310010", ZentuIdCard::Check::BadDate},
      {"110105199013010010", ZentuIdCard::Check::BadDate},
      {"110105199003070018", ZentuIdCard::Check::BadCheckDigit},
      {"110105199003070710", ZentuIdCard::Check::BadCheckDigit},  // two digits swapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ZentuIdCard::check(c.number), c.expected);
  }
}

class RealViewTest : public HostViewsFixture {
 protected:
  void SetUp() override {
    HostViewsFixture::SetUp();
    // The real-name view needs a signed-in mini account, so SetUp signs the seeded account in
    // first, which stores its uid.
    ASSERT_TRUE(signIn("mini01", seedPassword()));
    view = ZentuRealView::create(ui::Screen::bounds());
    // A result is optional: cancelling reports nullopt instead of a reply.
    view->setCompletionBlock([this](const std::optional<Value>& r) { results.push_back(r); });
    present(view);
  }
  void TearDown() override {
    view.reset();
    HostViewsFixture::TearDown();
  }

  void submit(const std::string& name, const std::string& number) {
    type(view->nameF(), name);
    type(view->codeF(), number);
    ASSERT_TRUE(tapText("提交"));
  }

  std::shared_ptr<ZentuRealView> view;
  std::vector<std::optional<Value>> results;
};

TEST_F(RealViewTest, AWrongNumberIsRefusedOnTheDeviceAndNothingIsSent) {
  struct Case {
    const char* number;
    const char* toast;
  };
  for (const Case& c : {Case{"1101051990030700", "身份证号格式错误"}, Case{"110105199002300010", "身份证号出生日期无效"},
                        Case{"110105199003070018", "身份证号校验失败"}}) {
    SCOPED_TRACE(c.number);
    // Both fields are emptied before each case, so each submit types into empty fields.
    view->codeF()->setText("");
    view->nameF()->setText("");
    submit("张三", c.number);
    EXPECT_TRUE(toastShown(c.toast));
    MainQueue::main().runUntilIdle();
    EXPECT_EQ(sentTo(kIdCheck), 0u);
    EXPECT_TRUE(results.empty());
    // Moves the driver's clock on by 3 so this toast has faded before the next case looks for a
    // different one.
    ui::driver::advance(3);  // the toast fades
  }
}

TEST_F(RealViewTest, TheServerRefusesThenAcceptsAndTheViewStays) {
  std::vector<std::string> logged;
  LogSink previous = setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  ui::driver::screenshotOfTest("empty");
  // An empty name with a valid number passes the device-side check and goes to the server, which
  // refuses it with z 0. The view stays for a retry.
  submit("", "110105199003070017");
  ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
  ASSERT_TRUE(results[0]);
  EXPECT_EQ(*results[0], (Value{{"z", 0}, {"b", "请输入姓名"}}));
  EXPECT_NE(view->window(), nullptr);

  type(view->nameF(), "张三");
  ui::driver::screenshotOfTest("filled");
  ASSERT_TRUE(tapText("提交"));
  ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
  ASSERT_TRUE(results[1]);
  EXPECT_EQ((*results[1])["z"], 1);
  EXPECT_EQ((*results[1])["b"], "认证成功");
  EXPECT_NE(view->window(), nullptr) << "the integration decides what follows";
  // The last request carries the number as "id", the name as "r" and the signed-in uid as "i".
  auto sent = body::decode(transport->requests().back().body);
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["id"], "110105199003070017");
  EXPECT_EQ((*sent)["r"], "张三");
  EXPECT_EQ((*sent)["i"], "500001");
  setLogSink(previous);
  // The full number must appear in no log line, and the stored id_masked column must not contain
  // its last twelve digits.
  for (const auto& line : logged) EXPECT_EQ(line.find("110105199003070017"), std::string::npos) << line;
  auto stored = server->storage().queryOne("SELECT id_masked FROM mini_accounts WHERE id = 1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(normalized(*stored, "id_masked").find("199003070017"), std::string::npos);
}

TEST_F(RealViewTest, CancelReportsNothingAndCloses) {
  type(view->codeF(), "110105199003070017");
  ASSERT_TRUE(tapText("取消"));
  // Cancel reports at once, without the queue running: a single nullopt result, and the view is
  // removed. Draining afterwards confirms that no ID check was sent.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].has_value());
  EXPECT_EQ(view->window(), nullptr);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(sentTo(kIdCheck), 0u);
}

}  // namespace
}  // namespace zentu::hosttest
