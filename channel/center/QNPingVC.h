// QNPingVC: the game's comment board, the second page ("评论") of the guides
// tab. From the top: the banner "qn_tab_ping_topPic" (44 points; a tap opens
// the comment rules, goToRoleVC), a 10-point gap, the title row (30 points:
// "游戏点评" and the sort drop-down, 80 points wide), the comments, and the
// input bar at the bottom at the height it asks for.
//
// The board opens sorted by popularity (flag 1, "按热度"); choosing an option
// of menuArr ("按时间", "按热度") sets flag to its index and loads the first
// page again ("Sdkcomments/get" with "px" = flag). Pull down reloads, pull up
// loads the next page. A tap on a comment pushes its reply page (QNPingTwoVC)
// with the row's record. New comments are posted through the input bar (see
// QNPingListVC).
//
// Main-queue only; owned by its container page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/center/QNPingListVC.h"
#include "channel/ui/QNDropdownMenu.h"

namespace zentu {
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QNPingVC : public QNPingListVC, public QNDropdownMenuDelegate {
 public:
  static constexpr const char* kRulesTitle = "评论规则";
  static constexpr const char* kRulesPath = "Agreement/yz";
  static constexpr double kBannerHeight = 44;
  static constexpr double kTitleRowHeight = 30;

  int flag() const { return flag_; }
  const std::vector<std::string>& menuArr() const { return menuArr_; }
  std::shared_ptr<QNDropdownMenu> menu() const { return menu_; }
  std::shared_ptr<ui::View> topView() const { return topView_; }
  std::shared_ptr<ui::ImageView> picView() const { return picView_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  using QNPingListVC::tableView;

  void goToRoleVC();
  void dropdownMenu(QNDropdownMenu& menu, long index, const std::string& optionTitle) override;
  // A tap on a comment (the table's didSelectRow).
  void tableView(ui::TableView& table, const ui::IndexPath& indexPath) { didSelectRow(table, indexPath); }
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  void requestPage(int pagecode, PageDone done) override;
  const char* cellIdentifier() const override { return "QNPingCell"; }
  std::shared_ptr<QNPingCell> makeCell() const override;

 private:
  int flag_ = 1;
  std::vector<std::string> menuArr_;
  std::shared_ptr<QNDropdownMenu> menu_;
  std::shared_ptr<ui::View> topView_;
  std::shared_ptr<ui::ImageView> picView_;
};

}  // namespace zentu
