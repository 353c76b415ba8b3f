// The login screen end to end against the sandbox: each way of signing in
// reaches the success callback once with the chosen sub-account, the window
// closes, the assistant shows and the heartbeat reports; refusals stay on the
// screen and report their codes.
#include "tests/channel/account/LoginRoadFixture.h"

#include "channel/center/PyxHelperBtn.h"
#include "channel/core/ShareVale.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

TEST_F(LoginRoad, PasswordLoginRunsToTheEndWithAssistantAndHeartbeat) {
  openLogin();
  auto vc = loginVC();
  ASSERT_NE(vc, nullptr);
  driver::screenshotOfTest("card");
  signInWithPassword("adult01", "sandbox123");
  passGateAndNotice();
  driver::screenshotOfTest("subaccounts");
  auto chooser = driver::find<QNSubView>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_FALSE(chooser->dataSource().empty());
  const auto picked = chooser->dataSource().front();
  pickSubAccount(0);

  EXPECT_EQ(outcome.successes, 1);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(outcome.userName, picked.username);
  EXPECT_EQ(outcome.sign, picked.sign);
  EXPECT_FALSE(outcome.sign.empty());
  EXPECT_EQ(outcome.loginTime, picked.login_time);
  EXPECT_EQ(ShareVale::sharedInstance().subUserName().value_or(""), picked.username);
  EXPECT_EQ(loginVC(), nullptr);  // the window is gone
  auto assistant = PyxHelperBtn::shared();
  EXPECT_FALSE(assistant->isHidden());
  EXPECT_TRUE(assistant->isVisibleOnScreen());
  driver::screenshotOfTest("assistant");

  const int before = transport->calls("login/setTime");
  play(PyxHelperBtn::kHeartbeatInterval + 1);
  EXPECT_EQ(transport->calls("login/setTime"), before + 1);
}

}  // namespace
}  // namespace zentu::test
