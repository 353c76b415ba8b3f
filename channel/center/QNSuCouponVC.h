// QNSuCouponVC: the coupon centre ("抵扣券领取"), pushed by the home page.
// One request ("Sdkdetailxiaov3/couponlists") gives every offer of the game
// under "c"."data"; the list is a single page, so the footer shows
// "已全部加载完毕" at once. Offers the player already claimed take no space;
// the others (110 points high) show the amount, the threshold, the game, the
// validity, the condition, the stock and the second condition when there is
// one. Tapping an offer claims it, the claim-all control (getAllCoupons)
// claims every offer of the game; a successful claim shows "领取成功" and
// reloads the list, a refusal the server's "b", a transport failure
// "服务器错误". The right-hand button "我的抵扣券" pushes QNSuMyCouponVC;
// goToBox opens the game box's address in the system browser.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <memory>

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {
namespace ui {
class Button;
}

class QNSuCouponVC : public QNRefreshViewController {
 public:
  static constexpr const char* kTitle = "抵扣券领取";
  static constexpr const char* kMyCouponsTitle = "我的抵扣券";
  static constexpr const char* kClaimAllTitle = "一键领取";
  static constexpr const char* kBoxTitle = "更多福利请前往游戏盒子";
  static constexpr double kRowHeight = 110;
  static constexpr double kBarHeight = 44;

  // The reply in the list's own shape: "c"."data" as the one page of "lists".
  static Value listReply(const Value& reply);

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  double heightForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

  void getAllCoupons();
  void goToMyCouponVC();
  void goToBox();
  // Claims the offer of the row.
  void getCoupon(std::size_t row);

  std::shared_ptr<ui::Button> claimAllBtn() const { return claimAllBtn_; }

 private:
  void claimDone(const std::optional<Value>& reply);

  std::shared_ptr<ui::Button> claimAllBtn_, boxBtn_;
};

}  // namespace zentu
