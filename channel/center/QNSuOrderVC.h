// QNSuOrderVC: game bookings ("游戏预约", "Sdkhome/bookinglist"), pushed by the
// home page's fourth shortcut; its right-hand button "我的预约" pushes
// QNSuMyOrderVC (goToMyOrderVc). A paged list with "lists", "now_page",
// "total_page" at the top level (no success test) of QNSuOrderModel rows:
// icon (placeholder "qn_tab_gamePlace.png"), name, "<welfare> <size> <n>人在玩",
// up to three tags (unused tag labels hidden and emptied) and the box discount
// badge when there is one. Tapping a row opens the game box's address in the
// system browser.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <string>

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {

class QNSuOrderVC : public QNRefreshViewController {
 public:
  static constexpr const char* kTitle = "游戏预约";
  static constexpr const char* kMyOrdersTitle = "我的预约";
  static constexpr double kRowHeight = 88;
  static constexpr long kFirstTagLabel = 20;
  static constexpr long kDiscountTag = 30;

  void viewDidLoad() override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

  void goToMyOrderVc();

 protected:
  // The list's path and title; the player's own bookings change both.
  virtual std::string listPath() const;
  virtual std::string pageTitle() const { return kTitle; }
  virtual bool showsMyOrders() const { return true; }
};

}  // namespace zentu
