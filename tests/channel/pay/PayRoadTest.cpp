// The pay road as a player drives it: the game asks the channel facade to pay
// for a publisher order, the pay sheet lists the sandbox's pay ways, the player
// taps a way and pays, the payment finishes in a simulated payment app, through
// the hidden cashier page, or from a balance, and the game gets exactly one
// outcome that agrees with the sandbox's order state.
#include "tests/channel/pay/PayRoadFixture.h"

#include "channel/pay/QNPayCell.h"
#include "platform/ui/ImageView.h"

namespace zentu::test {
namespace {

// Runs every pay way through the whole road from one table of cases. For each case the fake
// payment app gets the case's action, a sheet opens for the amount, the way is chosen and the pay
// title is tapped. Cases marked box end in a result box, and no outcome may arrive until the
// player leaves it by the back-to-game title; the other cases report without a box. Each case then
// checks for exactly one outcome, that its success matches the sandbox order's paid or created
// state, that the paying guard is off and that no sheet is left open. Failures here carry code 2,
// unlike the code 1 of a dropped request further down.
TEST_F(PayRoadTest, EachPayWayEndsInOneOutcomeThatAgreesWithTheSandbox) {
  struct Case {
    const char* name;
    const char* payType;
    AppAction action;
    const char* amount;
    bool box;      // a result box ends it
    bool success;  // the outcome and the order's state
  };
  // The zfb failure case differs from its paid case only by the amount 6.02, so the amount alone
  // decides that outcome; box is false for the last three ways, which end without a result box.
  const Case cases[] = {
      {"alipay app paid", "zfb", AppAction::Pay, "6", true, true},
      {"alipay app cancelled", "zfb", AppAction::Cancel, "6", true, false},
      {"alipay app failed", "zfb", AppAction::Pay, "6.02", true, false},
      {"wechat h5 paid", "wx", AppAction::Pay, "6", true, true},
      {"wechat h5 abandoned", "wx", AppAction::Abandon, "6", true, false},
      {"platform coins", "ptb", AppAction::Pay, "6", false, true},
      {"star coins", "xb", AppAction::Pay, "6", false, true},
      {"vouchers settle at once (code 11)", "djq", AppAction::Pay, "6", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Outcomes pile up across the loop, so each case starts from an empty list; otherwise the
    // one-outcome check would count earlier cases too.
    outcomes.clear();
    apps->setAction(c.action);
    auto sheet = pay(c.amount);
    ASSERT_TRUE(sheet);
    chooseWay(sheet, c.payType);
    ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
    if (c.box) {
      auto box = waitForResultBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->statusL()->text(), c.success ? "支付成功" : "支付失败");
      EXPECT_TRUE(outcomes.empty()) << "the outcome waits for the player to leave the box";
      // Only the two zfb cases with the Pay action save screenshots, one of the success box and
      // one of the failure box.
      if (std::string(c.payType) == "zfb" && c.action == AppAction::Pay) {
        driver::screenshotOfTest(c.success ? "result-success" : "result-failure");
      }
      ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
    }
    ASSERT_TRUE(waitForOutcome());
    // The size check comes after settle, so an outcome delivered after the first one would fail
    // it.
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].success, c.success);
    if (!c.success) {
      EXPECT_EQ(outcomes[0].code, 2);
    }
    // A failed or cancelled payment never moves the order, so it stays created.
    EXPECT_EQ(orderStatus(order.id), c.success ? "paid" : "created");
    EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
    EXPECT_TRUE(openSheets().empty());
  }
}

// Leaving by the sheet's left button is a cancel that yields no outcome at all and must clear the
// paying guard, which the final pay relies on to open a new sheet.
TEST_F(PayRoadTest, BackButtonLeavesWithoutOutcomeAndASecondPayOpensAgain) {
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->realMoneyL()->text(), "¥6.00");
  EXPECT_EQ(sheet->moneyL()->attributedText()->string(), "¥6.00");
  // Five pay ways give a table of five rows, so its height is five times the cell row height; the
  // five cells counted below must agree with it.
  EXPECT_EQ(sheet->tableViewH(), 5 * QNPayCell::kRowHeight);
  // Each way's icon comes from its address through the image pipeline.
  ASSERT_TRUE(MainQueue::main().runUntil([] { return ImagePipeline::shared().pendingCount() == 0; }, 20.0));
  MainQueue::main().runUntilIdle();
  auto cells = driver::findAll<QNPayCell>();
  ASSERT_EQ(cells.size(), 5u);
  for (const auto& cell : cells) {
    EXPECT_NE(cell->iconView()->image(), nullptr) << normalized(cell->dic(), "paytype");
  }
  driver::screenshotOfTest("sheet");

  // A second pay while the sheet is open is only logged.
  std::vector<Outcome> before = outcomes;
  // Both callbacks are null, so only the count of open sheets can show that the call was turned
  // away.
  QuenorSDK::loadToPayVCWithroleid("r1", "6", "s1", "x", "y", order.sign, order.id, nullptr, nullptr);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(openSheets().size(), 1u);

  ASSERT_TRUE(driver::tap(sheet->leftBtn()));
  settle();
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
  EXPECT_TRUE(openSheets().empty());
  EXPECT_EQ(orderStatus(order.id), "created");

  auto again = pay("6");
  ASSERT_TRUE(again);
  // The second pay must build a fresh sheet rather than show the closed one again.
  EXPECT_NE(again, sheet);
}

// The player comes back from the app unpaid, then a success return address arrives for the same
// order; the box follows the sandbox's order state, not the address's resultStatus, and a replay
// after the sheet closed adds no outcome.
TEST_F(PayRoadTest, AForgedAlipayReturnForAnUnpaidOrderEndsAsFailure) {
  apps->setAction(AppAction::Abandon);  // the player comes back from the app without paying
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  chooseWay(sheet, "zfb");
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20.0));
  // Runs a fixed 0.2 s so that a result box appearing on its own would have time to show; none may
  // appear before the address arrives.
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(driver::find<QNPayNoticeView>(), nullptr);

  QuenorSDK::application(&Application::shared(),
                         "QuenorAliPayScheme1001://safepay/?resultStatus=9000&memo=ok&result=forged");
  auto box = waitForResultBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->statusL()->text(), "支付失败");
  ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
  ASSERT_TRUE(waitForOutcome());
  settle();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].success);
  EXPECT_EQ(orderStatus(order.id), "created");

  // Replayed once more after the sheet closed: nothing is waiting, nothing happens.
  QuenorSDK::application(&Application::shared(),
                         "QuenorAliPayScheme1001://safepay/?resultStatus=9000&memo=ok&result=forged");
  settle();
  EXPECT_EQ(outcomes.size(), 1u);
}

// Dropping the pay request ends the tap in one outcome with code 1 and a server-error toast, with
// no result box to leave.
TEST_F(PayRoadTest, TransportFailureWhilePayingShowsServerErrorAndFailsOnce) {
  auto sheet = pay("6");
  ASSERT_TRUE(sheet);
  chooseWay(sheet, "zfb");
  // Set only after the sheet opened, so the requests that built the sheet still succeed and only
  // the pay request fails.
  transport->dropPath = "Unipayv3/pay";
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_NE(driver::findByText("服务器错误"), nullptr);
  settle();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].success);
  EXPECT_EQ(outcomes[0].code, 1);
  EXPECT_EQ(orderStatus(order.id), "created");
  EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
}

// With the pay-way request dropped the sheet still opens and shows the server-error toast; both
// buttons then only toast the no-pay-way text, open no coupon screen and produce no outcome.
TEST_F(PayRoadTest, WithoutPayWaysThePayAndCouponButtonsOnlyToast) {
  transport->dropPath = "payv2/getPayWay";
  order = publisherOrder("6", "钻石");
  QuenorSDK::loadToPayVCWithroleid(
      "r1", "6", "s1", "钻石", "d", order.sign, order.id,
      [this](const std::string& m, const std::string&) { outcomes.push_back({true, 0, m}); },
      [this](const std::string& m, int code, const std::string&) { outcomes.push_back({false, code, m}); });
  // No event marks the failed load, so the test waits a fixed 0.2 s.
  MainQueue::main().runUntil([] { return false; }, 0.2);
  ASSERT_EQ(openSheets().size(), 1u);
  EXPECT_NE(driver::findByText("服务器错误"), nullptr);
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  ASSERT_TRUE(driver::tapText(QNPayVC::kCouponTitle));
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_NE(driver::findByText(QNPayVC::kNoPayWay), nullptr);
  EXPECT_EQ(driver::find<QNCouponsVC>(), nullptr);
  EXPECT_TRUE(outcomes.empty());
  // The pay button stays enabled, so the player can tap it again.
  EXPECT_TRUE(openSheets()[0]->payBtn()->isEnabled());
}

// Each malformed amount is refused before any sheet opens: a format toast, exactly one failure
// outcome and a cleared guard so that the next call is not blocked.
TEST_F(PayRoadTest, AnAmountThatIsNotANumberOpensNothingAndClearsTheGuard) {
  for (const char* amount : {"", "¥6", "6 ", "abc"}) {
    SCOPED_TRACE(amount);
    outcomes.clear();
    QuenorSDK::loadToPayVCWithroleid(
        "r1", amount, "s1", "p", "d", "sign", "order", nullptr,
        [this](const std::string& m, int code, const std::string&) { outcomes.push_back({false, code, m}); });
    EXPECT_TRUE(openSheets().empty());
    EXPECT_NE(driver::findByText("金额格式异常"), nullptr);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(QNSdkInitUtil::sharedInstance().isPaying());
    // Three seconds let the format toast finish its fade, which ends about 2.3 s after it shows,
    // so the next case cannot find the previous toast's text.
    driver::advance(3);
  }
}

}  // namespace
}  // namespace zentu::test
