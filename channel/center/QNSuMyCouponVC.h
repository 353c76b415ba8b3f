// QNSuMyCouponVC: the player's coupons ("我的抵扣券"), pushed by the coupon
// centre. Three tabs, "可用", "已使用" and "不可用", send the status "1", "2"
// and "0" ("Sdkhomexiao/mycoupon"); the page opens on "可用". The list is
// paged with "lists", "now_page", "total_page" at the top level (no success
// test). Switching tab disables the chosen button, enables the previous one,
// moves the indicator under it over 0.25 seconds (chosen title 16 points, the
// previous 15) and reloads from page 1. Rows show the amount ("¥"), the
// threshold, "满X减Y", the game and the expiry date, on the highlighted
// background on the usable tab and the dimmed one on the others.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {
namespace ui {
class Button;
}

class QNSuMyCouponVC : public QNRefreshViewController {
 public:
  static constexpr const char* kTitle = "我的抵扣券";
  static constexpr long kFirstTabTag = 10;
  static constexpr double kTabHeight = 44;
  static constexpr double kRowHeight = 96;
  static constexpr double kSlideSeconds = 0.25;

  // Tab titles and the statuses they send, in order.
  static const std::vector<std::pair<std::string, std::string>>& tabs();

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }

  // Chooses the tab of the button (tags 10, 11, 12); the chosen one does nothing.
  void doBtnClick(ui::Button& button);
  const std::string& status() const { return status_; }
  const std::vector<std::shared_ptr<ui::Button>>& tabButtons() const { return buttons_; }

 private:
  void placeIndicator();

  std::string status_ = "1";
  std::size_t selected_ = 0;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::View> indicator_;
};

}  // namespace zentu
