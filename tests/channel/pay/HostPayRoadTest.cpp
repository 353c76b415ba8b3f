// The game's side of the pay road: the game calls ZentuSDK's payOrderInfo, the
// facade creates the publisher order and opens the channel's pay sheet, the
// player pays (or cancels, or leaves by the back button), and the game hears
// exactly one recharge notification per sheet that ends with an outcome.
#include "channel/pay/QNBaseNav.h"
#include "channel/pay/QNPayCell.h"
#include "platform/ui/ImageView.h"
#include "host/ZentuSDK.h"
#include "platform/NotificationCenter.h"
#include "tests/channel/pay/PayRoadFixture.h"

namespace zentu::test {
namespace {

class HostPayRoad : public PayRoadTest {
 protected:
  void SetUp() override {
    PayRoadTest::SetUp();
    if (HasFatalFailure()) return;
    Device::current().mutableProfile().forcedReachability = 2;  // the probe finds the network at once
    ZentuSDK::setPublisherBaseURL(listener->baseUrl());
    ZentuSDK::setChannelServerURL(listener->baseUrl() + "/sdkapiv3/");
    auto& sdk = ZentuSDK::defaultInstance();
    auto config = std::make_shared<ZentuSDKInitConfig>();
    config->gameid = "1001";
    ASSERT_EQ(sdk.initWithConfig(config), 0);
    ASSERT_TRUE(MainQueue::main().runUntil([&] { return sdk.SDKIsInit(); }, 20.0));
    // The channel login is done (the fixture's); the facade confirms it with the publisher.
    sdk.doSignUserWithDic(channelLogin);
    ASSERT_TRUE(MainQueue::main().runUntil([&] { return !sdk.userId().empty(); }, 20.0));
    settle();
  }

  // The game's pay call; returns the sheet once it shows its pay ways.
  std::shared_ptr<QNPayVC> gamePays(const std::string& cpOrder) {
    auto info = std::make_shared<ZentuSDKPayOrderInfo>();
    info->cpOrderID = cpOrder;
    info->productName = "钻石";
    info->count = 60;
    info->amount = 6;
    auto role = std::make_shared<ZentuSDKGameRoleInfo>();
    role->gameRoleID = "r1";
    role->serverId = "s1";
    role->serverName = "一区";
    EXPECT_EQ(ZentuSDK::defaultInstance().payOrderInfo(info, role), 0);
    return waitForSheet();
  }
};

TEST_F(HostPayRoad, TheGameHearsOneRechargePerSheetAndNoneAfterTheBackButton) {
  enum class Ending { BackButton, AppPaid, AppCancelled, PlatformCoins };
  struct Case {
    const char* name;
    Ending ending;
    int error;  // the notification's "error"; unused for the back button
    const char* msg;
    const char* orderState;
  };
  const Case cases[] = {
      // First, so every later row shows that a new pay after the back button opens a sheet.
      {"back button", Ending::BackButton, 0, "", "created"},
      {"alipay app paid", Ending::AppPaid, 0, "Pay success", "paid"},
      {"alipay app cancelled", Ending::AppCancelled, -400, "Pay fail", "created"},
      {"platform coins", Ending::PlatformCoins, 0, "Pay success", "paid"},
  };
  std::vector<Value> heard;
  ScopedObserver recharge(kZentuSDKNotiRecharge, [&](const Notification& n) { heard.push_back(n.userInfo); });
  auto& sdk = ZentuSDK::defaultInstance();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    const std::string cpOrder = "cp-host-" + std::to_string(++n);
    auto sheet = gamePays(cpOrder);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->productNameL()->text(), "钻石");
    EXPECT_EQ(sheet->money(), "6");
    EXPECT_EQ(sheet->roleId(), "r1");
    EXPECT_EQ(sheet->serviceId(), "s1");
    EXPECT_EQ(sheet->sign(), sdk.sign());
    EXPECT_NE(dynamic_cast<QNBaseNav*>(sheet->navigationController()), nullptr);
    if (c.ending == Ending::BackButton) {
      // The ways' icons arrive by address through the image pipeline.
      ASSERT_TRUE(MainQueue::main().runUntil([] { return ImagePipeline::shared().pendingCount() == 0; }, 20.0));
      MainQueue::main().runUntilIdle();
      for (const auto& cell : driver::findAll<QNPayCell>()) EXPECT_NE(cell->iconView()->image(), nullptr);
      driver::screenshotOfTest("sheet");
    }
    switch (c.ending) {
      case Ending::BackButton:
        ASSERT_TRUE(driver::tap(sheet->leftBtn()));
        break;
      case Ending::AppPaid:
      case Ending::AppCancelled: {
        apps->setAction(c.ending == Ending::AppPaid ? AppAction::Pay : AppAction::Cancel);
        chooseWay(sheet, "zfb");
        ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
        auto box = waitForResultBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(heard.empty()) << "nothing is heard while the result box shows";
        ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
        break;
      }
      case Ending::PlatformCoins:
        chooseWay(sheet, "ptb");
        ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
        break;
    }
    if (c.ending != Ending::BackButton) {
      ASSERT_TRUE(MainQueue::main().runUntil([&] { return !heard.empty(); }, 20.0));
    }
    settle();
    settle();
    EXPECT_TRUE(openSheets().empty());
    EXPECT_EQ(orderStatus(sdk.orderid()), c.orderState);
    if (c.ending == Ending::BackButton) {
      EXPECT_TRUE(heard.empty());
      EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["error"], c.error);
    EXPECT_EQ(heard[0]["msg"], c.msg);
    EXPECT_EQ(heard[0]["cpOrderId"], cpOrder);
    EXPECT_EQ(heard[0]["orderId"], sdk.orderid());
  }
}

}  // namespace
}  // namespace zentu::test
