// What sits between the sign-in and the game: the real-name form (forced,
// optional, refused numbers), the notice (once per id unless it must show
// every time), the sub-account chooser (add, pick), the input pages' checks
// in their order, and what is left on the device after a login and a logout.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "channel/QuenorSDK.h"
#include "channel/account/QNPhoneLoginView.h"
#include "channel/account/QNPwdLoginView.h"
#include "channel/account/QNRandomLoginView.h"
#include "channel/account/QNSuForgetView.h"
#include "channel/core/ShareVale.h"
#include "tests/channel/account/LoginRoadFixture.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

// The 17 digits get their check digit from withCheckDigit, so the number passes the form's
// checksum; the same value feeds the refused cases, the accepted commit and the leak scan.
const std::string kAdultId = withCheckDigit("11010519900307123");

TEST_F(LoginRoad, ForcedRealNameHasNoWayPastButACheckedNumber) {
  openLogin();
  signInWithPassword("forcerz01", "sandbox123");
  play(1.25);
  auto form = driver::find<QNLoginRzView>();
  ASSERT_NE(form, nullptr);
  // The forced form hides its close button, and its commit button sits at 15 from the left, where
  // the optional form's sits at 157.5.
  EXPECT_TRUE(form->closeBtn()->isHidden());
  EXPECT_EQ(form->rzBtnLeft(), 15);
  driver::screenshotOfTest("forced");

  struct Case {
    const char* name;
    std::string number;
    const char* toast;
  };
  // Each row fails exactly one check, in the order the form runs them: empty name, empty number, a
  // 15-character number, then 18 characters with only the check digit changed. That last row swaps
  // the real check digit for '2' when it is '1' and for '1' otherwise, so it can never equal the
  // valid digit; a real 'X' becomes '1'.
  const Case refused[] = {
      {"", kAdultId, "请输入姓名"},
      {"张三", "", "请输入身份证号"},
      {"张三", "110105199003071", "身份证号格式错误"},
      {"张三", kAdultId.substr(0, 17) + (kAdultId[17] == '1' ? "2" : "1"), "身份证号校验失败"},
  };
  // Every field is cleared before typing, and the clock moves three seconds between rows so the
  // next lookup cannot match a toast left by the previous row.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.toast);
    type(form->nameF(), c.name);
    type(form->codeF(), c.number);
    ASSERT_TRUE(driver::tap(form->commitBtn()));
    settle();
    EXPECT_NE(driver::findByText(c.toast), nullptr);
    play(3);
  }
  // All four refusals come from local checks, since no idcheck request was counted.
  EXPECT_EQ(transport->calls("login/idcheck"), 0);  // nothing left the device

  // The name is typed, the number field is emptied of the last refused value, and Return moves
  // focus to it, so the valid number arrives through the keyboard path.
  type(form->nameF(), "张三");
  form->codeF()->setText("");
  ASSERT_TRUE(driver::pressReturn());  // on to the number
  ASSERT_TRUE(driver::typeIntoFocused(kAdultId));
  ASSERT_TRUE(driver::tap(form->commitBtn()));
  settle();
  EXPECT_EQ(transport->calls("login/idcheck"), 1);
  // After the accepted commit the number field is empty.
  EXPECT_TRUE(form->codeF()->text().empty());  // the number is not kept
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
  // The success callback's real-name status must equal the one ShareVale holds. The "?" fallback
  // makes the check fail when ShareVale has none, and the next line rules out an empty status.
  EXPECT_EQ(outcome.rzStatus, ShareVale::sharedInstance().isRz().value_or("?"));
  EXPECT_FALSE(outcome.rzStatus.empty());
}

TEST_F(LoginRoad, OptionalRealNameCanBeSkippedWithoutARequest) {
  openLogin();
  signInWithPassword("unverified01", "sandbox123");
  play(1.25);
  auto form = driver::find<QNLoginRzView>();
  ASSERT_NE(form, nullptr);
  // The optional form shows its close button. Closing it after visiting the rules page and coming
  // back must finish the login without any idcheck request.
  ASSERT_FALSE(form->closeBtn()->isHidden());
  EXPECT_EQ(form->rzBtnLeft(), 157.5);
  driver::screenshotOfTest("optional");
  ASSERT_TRUE(driver::tapText("防沉迷系统详情"));
  EXPECT_NE(driver::findByText("防沉迷系统详情"), nullptr);
  driver::screenshotOfTest("rules");
  ASSERT_TRUE(driver::tapText("返回"));
  ASSERT_TRUE(driver::tap(form->closeBtn()));
  settle();
  EXPECT_EQ(transport->calls("login/idcheck"), 0);
  completeLogin();
  EXPECT_EQ(outcome.successes, 1);
}

TEST_F(LoginRoad, NoticeShowsOncePerIdUnlessItMustShowEveryTime) {
  // Returns whether the notice's "我知道了" button was up after sign-in, and always finishes the login
  // so that each call adds one success. A missing login screen counts as no notice. The password
  // is typed only when no login style is stored or no dologin has gone out yet; otherwise the
  // lambda relies on the screen signing in by itself.
  auto loginShowsNotice = [&] {
    openLogin();
    if (!loginVC()) return false;
    if (!ShareVale::sharedInstance().loginStyle() || transport->calls("login/dologin") == 0)
      signInWithPassword("adult01", "sandbox123");
    play(1.25);
    const bool shown = driver::findByText("我知道了") != nullptr;
    completeLogin();
    return shown;
  };
  EXPECT_TRUE(loginShowsNotice());   // id 1, first time
  EXPECT_FALSE(loginShowsNotice());  // id 1 again: skipped
  // The notice is fetched from the sandbox, changed, and stored back before the next login, so
  // every call sees the server's current notice.
  auto notice = sb->notice();
  notice.status = 1;
  sb->setNotice(notice);
  EXPECT_TRUE(loginShowsNotice());  // status 1: every time
  EXPECT_TRUE(loginShowsNotice());
  notice.status = 0;
  notice.id = 2;
  sb->setNotice(notice);
  EXPECT_TRUE(loginShowsNotice());  // a new id
  // Five logins ran, one per lambda call, and each reached the success callback.
  EXPECT_EQ(outcome.successes, 5);
}

TEST_F(LoginRoad, AddedSubAccountIsTheOneHandedOn) {
  openLogin();
  signInWithPassword("adult01", "sandbox123");
  passGateAndNotice();
  auto chooser = driver::find<QNSubView>();
  ASSERT_NE(chooser, nullptr);
  // A fresh account's chooser starts with one row; that row is kept for comparison with the added
  // one.
  ASSERT_EQ(chooser->dataSource().size(), 1u);
  const auto first = chooser->dataSource().front();

  ASSERT_TRUE(driver::tapText("添加小号"));
  auto alert = driver::presentedAlert();
  ASSERT_NE(alert, nullptr);
  // A 9-character name is refused on the spot with "请输入有效字符" and no addxiaohao request, while the
  // 8-character name below is accepted.
  ASSERT_TRUE(driver::typeText(alert->textFields().front(), "九个字符的名字太长"));
  driver::screenshotOfTest("add");
  ASSERT_TRUE(driver::chooseAlertAction("确认"));
  EXPECT_NE(driver::findByText("请输入有效字符"), nullptr);
  EXPECT_EQ(transport->calls("loginxiao/addxiaohao"), 0);
  play(3);

  ASSERT_TRUE(driver::tapText("添加小号"));
  alert = driver::presentedAlert();
  ASSERT_TRUE(driver::typeText(alert->textFields().front(), "八个字符的小号名"));
  ASSERT_TRUE(driver::chooseAlertAction("确认"));
  settle();
  ASSERT_EQ(chooser->dataSource().size(), 2u);
  driver::screenshotOfTest("two");
  // The test does not assume where the new row lands. If row 0 is still the original, the new row
  // is at 1; otherwise the new row is at 0.
  long added = chooser->dataSource()[0].xiaohao_id == first.xiaohao_id ? 1 : 0;
  const auto pick = chooser->dataSource()[static_cast<std::size_t>(added)];
  EXPECT_EQ(pick.nickname, "八个字符的小号名");
  pickSubAccount(added);
  EXPECT_EQ(outcome.successes, 1);
  // The success callback and ShareVale both carry the picked row's username and sign, not the
  // first sub-account's.
  EXPECT_EQ(outcome.userName, pick.username);
  EXPECT_NE(outcome.userName, first.username);
  EXPECT_EQ(outcome.sign, pick.sign);
  EXPECT_EQ(ShareVale::sharedInstance().subUserName().value_or(""), pick.username);
}

// Each page's checks, in the order they run: the first failing one shows its
// message and nothing is sent.
TEST_F(LoginRoad, InputPagesCheckInTheirOrder) {
  openLogin();
  struct Case {
    long tab;  // 10 phone, 11 password, 12 registration, 0 recovery form
    std::string first, second;
    bool agreed;
    const char* toast;
  };
  // Within each tab the rows are ordered so each one passes every earlier check and fails the
  // named one. On the phone page the agreement is checked before the number (10 digits is still
  // refused for the agreement first), then the length (10 and 12 refused), then the code. The
  // password page checks the name, the password and then the agreement. Registration checks the
  // agreement before name and password lengths. Recovery has no agreement and checks the phone,
  // the password and then the code.
  const Case cases[] = {
      {10, "1380000000", "", false, "请确认用户协议"},
      {10, "1380000000", "1", true, "请检查手机号"},
      {10, "138000000012", "1", true, "请检查手机号"},
      {10, "13800000001", "", true, "输入验证码"},
      {11, "adult", "", false, "用户名不少于6位"},
      {11, "adult01", "", false, "请输入密码"},
      {11, "adult01", "x", false, "请确认用户协议"},
      {12, "abc", "12", false, "请确认用户协议"},
      {12, "abcde", "123456", true, "用户名不少于6位"},
      {12, "abcdef", "12345", true, "密码不能少于6位"},
      {0, "1380000000", "123456", true, "请输入正确的手机号"},
      {0, "13800000001", "12345", true, "密码不少于6位"},
      {0, "13800000001", "123456", true, "请输入验证码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    // The recovery form opens from the password tab, so tab 0 shows tab 11 before "忘记密码" is
    // tapped.
    showTab(c.tab == 0 ? 11 : c.tab);
    std::shared_ptr<ui::View> page;
    std::shared_ptr<ui::Button> agreement;
    std::shared_ptr<ui::TextField> first, second;
    const char* action = "登录";
    if (c.tab == 10) {
      auto p = driver::find<QNPhoneLoginView>();
      page = p, agreement = p->protocolBtn(), first = p->phoneF(), second = p->codeF();
    } else if (c.tab == 11) {
      auto p = driver::find<QNPwdLoginView>();
      page = p, agreement = p->protocolBtn(), first = p->nameF(), second = p->pwdF();
    } else if (c.tab == 12) {
      auto p = driver::find<QNRandomLoginView>();
      page = p, agreement = p->protocolBtn(), first = p->nameF(), second = p->pwdF(), action = "注册并登录";
    } else {
      ASSERT_TRUE(driver::tapText("忘记密码"));
      auto p = driver::find<QNSuForgetView>();
      page = p, first = p->numF(), second = p->pwdF(), action = "确定";
    }
    // Tapping flips the agreement, so it is tapped only when its state differs from the row's. The
    // recovery form has no agreement button, which leaves the pointer null and skips this step.
    if (agreement && agreement->isSelected() != c.agreed) {
      ASSERT_TRUE(driver::tap(agreement));
    }
    type(first, c.first);
    type(second, c.second);
    // The search is kept inside the page because the phone and password pages both carry a "登录"
    // button.
    ASSERT_TRUE(tapIn(page, action));
    settle();
    EXPECT_NE(driver::findByText(c.toast), nullptr);
    // The recovery form is dismissed after its row so the next row's tab can be reached.
    if (c.tab == 0) {
      ASSERT_TRUE(driver::tapText("×"));
    }
    play(3);
  }
  // None of the four endpoints these pages would call was hit.
  EXPECT_EQ(transport->calls("login/dologin") + transport->calls("telregister") + transport->calls("login/register") +
                transport->calls("forgetpassword"),
            0);
  // Refusals by local checks never reach the failure callback.
  EXPECT_TRUE(outcome.failures.empty());
}

TEST_F(LoginRoad, NoSecretIsLeftOnTheDeviceAfterLoginAndLogout) {
  // Captures log output for the whole test; it is searched at the end.
  LogCapture log;
  openLogin();
  signInWithPassword("forcerz01", "sandbox123");
  play(1.25);
  auto form = driver::find<QNLoginRzView>();
  ASSERT_NE(form, nullptr);
  type(form->nameF(), "张三");
  type(form->codeF(), kAdultId);
  ASSERT_TRUE(driver::tap(form->commitBtn()));
  settle();
  completeLogin();
  ASSERT_EQ(outcome.successes, 1);
  // Both values are read before logout and must be non-empty, because searching for an empty
  // string finds it at position 0 and would fail every file.
  const std::string token = ShareVale::sharedInstance().loginToken().value_or("");
  const std::string secret = ShareVale::sharedInstance().passWord().value_or("");
  ASSERT_FALSE(token.empty());
  ASSERT_FALSE(secret.empty());
  QuenorSDK::LoginOut();
  settle();

  // The typed password, the token, ShareVale's stored password and the ID number must appear in no
  // file outside the Keychain folder and nowhere in the log.
  const std::vector<std::string> planted = {"sandbox123", token, secret, kAdultId};
  namespace fs = std::filesystem;
  const fs::path keychain = fs::path(Runtime::dataFolder()) / "Keychain";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Runtime::dataFolder())) {
    if (!entry.is_regular_file()) continue;
    // An rfind from position 0 is a starts-with test; it skips everything under the Keychain
    // folder.
    if (entry.path().string().rfind(keychain.string(), 0) == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    ++files;
    for (const auto& value : planted) {
      EXPECT_EQ(content.str().find(value), std::string::npos) << entry.path();
    }
  }
  // At least one file was read, so an empty data folder cannot pass the scan trivially.
  EXPECT_GT(files, 0);
  for (const auto& value : planted) {
    EXPECT_EQ(log.all().find(value), std::string::npos) << value;
  }
}

}  // namespace
}  // namespace zentu::test
