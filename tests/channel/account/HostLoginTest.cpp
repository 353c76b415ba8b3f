// The game's side of the login road: ZentuSDK's login opens the login card,
// the player signs in, and the game hears the login (error 0, the publisher's
// user id) and then the real-name notification.
#include "host/ZentuSDK.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "tests/channel/account/LoginRoadFixture.h"

namespace zentu::test {
namespace {

TEST_F(LoginRoad, GameHearsLoginThenRealNameThroughTheFacade) {
  Device::current().mutableProfile().forcedReachability = 2;  // the probe finds the network at once
  std::vector<std::pair<std::string, Value>> heard;
  ScopedObserver login(kZentuSDKNotiLogin, [&](const Notification& n) { heard.emplace_back(n.name, n.userInfo); });
  ScopedObserver realName(kZentuSDKNotiRealAuth,
                          [&](const Notification& n) { heard.emplace_back(n.name, n.userInfo); });
  ZentuSDK::setPublisherBaseURL("http://127.0.0.1");
  ZentuSDK::setChannelServerURL("http://127.0.0.1/sdkapiv3/");
  auto& sdk = ZentuSDK::defaultInstance();
  auto config = std::make_shared<ZentuSDKInitConfig>();
  config->gameid = "1001";
  ASSERT_EQ(sdk.initWithConfig(config), 0);
  play(2);
  ASSERT_TRUE(sdk.SDKIsInit());

  ASSERT_EQ(sdk.login(), 0);
  play(0.75);
  ASSERT_NE(loginVC(), nullptr);
  signInWithPassword("adult01", "sandbox123");
  completeLogin();
  play(1);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, kZentuSDKNotiLogin);
  EXPECT_EQ(heard[0].second["error"], 0);
  EXPECT_FALSE(sdk.userId().empty());
  EXPECT_EQ(heard[0].second["uid"], sdk.userId());
  EXPECT_EQ(heard[1].first, kZentuSDKNotiRealAuth);
}

}  // namespace
}  // namespace zentu::test
