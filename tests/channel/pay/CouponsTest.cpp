// Coupons on the pay sheet: the picker lists the player's coupons with the
// server's verdict for this amount and pay way, a chosen coupon changes the
// price through the price check, changing the way drops it, a refused price
// check drops it, and a coupon worth the whole amount settles the order at once.
#include <algorithm>

#include "tests/channel/pay/PayRoadFixture.h"

namespace zentu::test {
namespace {

class CouponsTest : public PayRoadTest {
 protected:
  std::shared_ptr<QNCouponsVC> openPicker() {
    if (!driver::tapText(QNPayVC::kCouponTitle)) return nullptr;
    driver::advance(1);
    std::shared_ptr<QNCouponsVC> picker;
    MainQueue::main().runUntil(
        [&] {
          for (auto& sheet : openSheets()) picker = std::dynamic_pointer_cast<QNCouponsVC>(presentedOver(sheet));
          return picker && !picker->dataSource().empty();
        },
        20.0);
    if (!picker || picker->dataSource().empty()) {
      for (auto& sheet : openSheets()) {
        auto shown = presentedOver(sheet);
        ADD_FAILURE() << "presented: " << (shown ? shown->className() : "nothing") << " rows "
                      << (picker ? picker->dataSource().size() : 0);
      }
    }
    return picker;
  }
  // What the sheet's navigation presents (the picker goes over the whole sheet).
  static std::shared_ptr<ui::ViewController> presentedOver(const std::shared_ptr<QNPayVC>& sheet) {
    auto* nav = sheet->navigationController();
    return nav ? nav->presentedViewController() : nullptr;
  }
  std::shared_ptr<QNCouponsCell> row(const std::string& name) {
    std::shared_ptr<QNCouponsVC> picker;
    for (auto& sheet : openSheets()) picker = std::dynamic_pointer_cast<QNCouponsVC>(presentedOver(sheet));
    if (!picker) return nullptr;
    auto table = picker->tableView();
    for (long r = 0; r < table->numberOfRows(0); ++r) {
      auto cell = std::dynamic_pointer_cast<QNCouponsCell>(table->cellForRow(ui::IndexPath::forRow(r)));
      if (cell && cell->model().coupon_name == name) {
        table->scrollToRow(ui::IndexPath::forRow(r), ui::TableViewScrollPosition::Middle, false);
        return cell;
      }
    }
    return nullptr;
  }
  // Taps the coupon and waits for the price check's reply.
  void choose(const std::string& name) {
    auto cell = row(name);
    ASSERT_TRUE(cell) << name;
    ASSERT_TRUE(driver::tap(cell->btn()));
    ASSERT_TRUE(transport->settleReplies());
    shownOnReply = driver::visibleTexts();  // a toast fades 0.3 s after it shows
    driver::advance(1);
  }
  bool shownAfterChoice(const std::string& text) const {
    return std::find(shownOnReply.begin(), shownOnReply.end(), text) != shownOnReply.end();
  }
  std::vector<std::string> shownOnReply;
};

TEST_F(CouponsTest, ThePickerShowsWhichCouponsTheServerAllowsForTheAmountAndWay) {
  addCoupon("微信专享券", 500, 300, "wx");
  auto sheet = pay("12");
  ASSERT_TRUE(sheet);
  struct Case {
    const char* payType;
    const char* coupon;
    const char* av;
  };
  const Case cases[] = {
      {"zfb", "新人专享券", "1"},    // threshold 6
      {"zfb", "活动赠券3", "1"},     // threshold 12: just reached
      {"zfb", "活动赠券4", "0"},     // threshold 13
      {"zfb", "活动赠券1", ""},      // expired: not offered at all
      {"zfb", "微信专享券", "0"},    // another pay way only
      {"wx", "微信专享券", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payType) + " " + c.coupon);
    chooseWay(sheet, c.payType);
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->paytype(), c.payType);
    auto cell = row(c.coupon);
    if (!*c.av) {
      EXPECT_FALSE(cell);
      ASSERT_TRUE(driver::tapText(QNCouponsVC::kCancelTitle));
      driver::advance(1);
      continue;
    }
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->model().av, c.av);
    EXPECT_EQ(cell->btn()->isEnabled(), std::string(c.av) == "1");
    if (std::string(c.av) == "0") {
      driver::tap(cell->btn());  // a coupon that cannot be used cannot be chosen
      driver::advance(1);
      EXPECT_EQ(presentedOver(sheet), picker);
    }
    if (std::string(c.payType) == "wx") driver::screenshotOfTest("panel");
    ASSERT_TRUE(driver::tapText(QNCouponsVC::kCancelTitle));
    driver::advance(1);
    EXPECT_EQ(presentedOver(sheet), nullptr);
    EXPECT_FALSE(sheet->couponsId());
  }
}

TEST_F(CouponsTest, AChosenCouponSetsThePriceAndChangingTheWayOrARefusalDropsIt) {
  addCoupon("微信专享券", 500, 300, "wx");
  auto sheet = pay("12");
  ASSERT_TRUE(sheet);
  chooseWay(sheet, "wx");
  ASSERT_TRUE(openPicker());
  choose("微信专享券");
  EXPECT_EQ(sheet->couponBtn()->currentTitle(), "满5减3");
  EXPECT_EQ(sheet->realMoneyL()->text(), "¥9.00");
  EXPECT_EQ(sheet->realMoney(), "9");
  ASSERT_TRUE(sheet->couponsId());
  driver::screenshotOfTest("sheet-with-coupon");

  chooseWay(sheet, "zfb");  // another way: the coupon goes
  EXPECT_EQ(sheet->couponBtn()->currentTitle(), QNPayVC::kCouponTitle);
  EXPECT_FALSE(sheet->couponsId());
  EXPECT_EQ(sheet->realMoneyL()->text(), "¥12.00");

  // Used elsewhere while the picker is open: the price check refuses it.
  ASSERT_TRUE(openPicker());
  sb->storage().exec("UPDATE user_coupons SET status = 2 WHERE coupon_id = (SELECT id FROM coupons WHERE name = ?)",
                     {std::string("活动赠券3")});
  choose("活动赠券3");
  EXPECT_TRUE(shownAfterChoice("抵扣券已使用"));
  EXPECT_FALSE(sheet->couponsId());
  EXPECT_EQ(sheet->couponBtn()->currentTitle(), QNPayVC::kCouponTitle);
  EXPECT_EQ(sheet->realMoneyL()->text(), "¥12.00");

  // Paying now sends no coupon, and the full price is paid.
  ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
  auto box = waitForResultBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->statusL()->text(), "支付成功");
  ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
  ASSERT_TRUE(waitForOutcome());
  auto paid = sb->storage().queryOne("SELECT pay_cents, user_coupon_id FROM pay_orders ORDER BY rowid DESC LIMIT 1");
  ASSERT_TRUE(paid);
  EXPECT_EQ(valueInt(*paid, "pay_cents"), 1200);
}

TEST_F(CouponsTest, ACouponWorthTheWholeAmountSettlesTheOrderAtOnce) {
  addCoupon("全额券", 600, 600, "");
  struct Case {
    const char* payType;
    bool box;  // a way of an app still shows the result box
  };
  for (const Case& c : {Case{"zfb", true}, Case{"ptb", false}}) {
    SCOPED_TRACE(c.payType);
    outcomes.clear();
    sb->storage().exec("UPDATE user_coupons SET status = 1 WHERE coupon_id = (SELECT id FROM coupons WHERE name = ?)",
                       {std::string("全额券")});
    auto sheet = pay("6");
    ASSERT_TRUE(sheet);
    chooseWay(sheet, c.payType);
    ASSERT_TRUE(openPicker());
    choose("全额券");
    EXPECT_EQ(sheet->realMoneyL()->text(), "¥0.00");
    ASSERT_TRUE(driver::tapText(QNPayVC::kPayTitle));
    if (c.box) {
      auto box = waitForResultBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->statusL()->text(), "支付成功");
      ASSERT_TRUE(driver::tapText(QNPayNoticeView::kBackGameTitle));
    }
    ASSERT_TRUE(waitForOutcome());
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    EXPECT_EQ(orderStatus(order.id), "paid");
    EXPECT_TRUE(apps->handoffs() == 0) << "no app was needed";
  }
}

}  // namespace
}  // namespace zentu::test
