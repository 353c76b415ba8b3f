/*
 * Builds and lays out the comment board: the banner, the title row with the sort menu, and the
 * comment list above the input bar. Paging and posting are left to QNPingListVC. The sort choice
 * in flag_ is read by requestPage, so every reload after a menu change asks the server for that
 * order. A tapped row's record becomes the head of a new reply page.
 */
#include "channel/center/QNPingVC.h"

#include "channel/center/QNPingCell.h"
#include "channel/center/QNPingModel.h"
#include "channel/center/QNPingTwoVC.h"
#include "channel/center/QNSuPagerVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

void QNPingVC::viewDidLoad() {
  QNPingListVC::viewDidLoad();
  hiddenLeftBtn();
  view()->setBackgroundColor(std::nullopt);
  const double width = view()->width();

  picView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, kBannerHeight));
  picView_->setImage(sdkImageNamed("qn_tab_ping_topPic"));
  picView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  picView_->setUserInteractionEnabled(true);
  // The banner's tap closure holds the page only weakly, so a tap does nothing once the page is
  // gone.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  picView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<QNPingVC>(weak.lock())) self->goToRoleVC();
  }));
  view()->addSubview(picView_);

  // Starts on popularity (index 1), matching the menu title set from menuArr_[1] below; the two
  // must stay in step.
  flag_ = 1;
  menuArr_ = {"按时间", "按热度"};
  topView_ = std::make_shared<ui::View>(ui::Rect(0, kBannerHeight + 10, width, kTitleRowHeight));
  topView_->setBackgroundColor(ui::Color::whiteColor());
  auto title = std::make_shared<ui::Label>(ui::Rect(12, 0, 120, kTitleRowHeight));
  title->setText("游戏点评");
  title->setFont(ui::Font::systemWithWeight(15, ui::FontWeight::Medium));
  title->setTextColor(ui::Color::hex("#333333"));
  topView_->addSubview(title);
  menu_ = QNDropdownMenu::make(ui::Rect(width - 92, 0, 80, kTitleRowHeight));
  menu_->setMenuTitles(menuArr_);
  menu_->setTitle(menuArr_[1]);
  menu_->setFont(ui::Font::system(13));
  // The delegate is the page itself, found by casting its shared pointer to the delegate base.
  menu_->setDelegate(std::dynamic_pointer_cast<QNDropdownMenuDelegate>(weak.lock()));
  topView_->addSubview(menu_);
  view()->addSubview(topView_);

  tableView()->registerClass<QNPingCell>(cellIdentifier());
  setUpList();
  // Turns on pull-down reload for this board.
  setShowRefreshHeader(true);
  // Loads the first page at once, in popularity order.
  tableViewDidTriggerHeaderRefresh();
  addInputView();
}

void QNPingVC::viewWillLayoutSubviews() {
  QNPingListVC::viewWillLayoutSubviews();
  auto v = view();
  // Inside a container page the container's bar is above the page, not over it.
  const double top = dynamic_cast<QNSuPagerVC*>(parentViewController().get()) ? 0 : contentTop();
  const double width = v->width();
  picView_->setFrame(ui::Rect(0, top, width, kBannerHeight));
  topView_->setFrame(ui::Rect(0, top + kBannerHeight + 10, width, kTitleRowHeight));
  menu_->setFrame(ui::Rect(width - 92, 0, 80, kTitleRowHeight));
  // Worked example: with top 0 the list starts at 44 + 10 + 30 = 84. With the input bar at 600 the
  // table is 516 high, and the empty view's centre sits at 84 + 206.4 = 290.4, which is 40% down
  // the list area.
  const double listTop = top + kBannerHeight + 10 + kTitleRowHeight;
  const double inputTop = layoutInputView();
  // The height is clamped at 0, so a tall input bar never gives a negative height.
  tableView()->setFrame(ui::Rect(0, listTop, width, std::max(0.0, inputTop - listTop)));
  emptyView()->setCenter(ui::Point{width / 2, listTop + (inputTop - listTop) * 0.4});
}

// flag_ goes to the server as the sort key: 0 for time, 1 for popularity.
void QNPingVC::requestPage(int pagecode, PageDone done) { QNCenterAPI::comments(flag_, pagecode, std::move(done)); }

void QNPingVC::goToRoleVC() {
  auto* nav = navigationController();
  // Nothing opens outside a navigation controller; the rules page URL is SerVerURL() plus
  // kRulesPath.
  if (!nav) return;
  auto web = QNSuWebVC::make(kRulesTitle, SerVerURL() + kRulesPath);
  web->setIsShowSuperVc(true);
  nav->pushViewController(web, true);
}

void QNPingVC::dropdownMenu(QNDropdownMenu&, long index, const std::string&) {
  // An index outside menuArr_ is ignored, so flag_ stays 0 or 1. A valid choice reloads from the
  // first page even if it repeats the current order.
  if (index < 0 || static_cast<std::size_t>(index) >= menuArr_.size()) return;
  flag_ = static_cast<int>(index);
  tableViewDidTriggerHeaderRefresh();
}

std::shared_ptr<QNPingCell> QNPingVC::makeCell() const { return std::make_shared<QNPingCell>(); }

void QNPingVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  auto model = modelAt(static_cast<std::size_t>(indexPath.row));
  auto* nav = navigationController();
  // When modelAt gives no record or there is no navigation controller, the tap does nothing.
  if (!model || !nav) return;
  auto replies = std::make_shared<QNPingTwoVC>();
  replies->setHeadModel(model);
  nav->pushViewController(replies, true);
}

}  // namespace zentu
