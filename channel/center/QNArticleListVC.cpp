/*
 * Builds the paged article list behind the activity and strategy pages on top of
 * QNRefreshViewController. viewDidLoad sets the empty view's text and image, gives the base class
 * a page request for path_ and a cell builder, and then starts the first load. The two subclasses
 * differ only in path, empty text and withHeader_. withHeader_ turns on the pull-down header and
 * also makes the builder draw each row's flag. Layout and row taps check the parent controller for
 * the QNSuPagerVC container.
 */
#include "channel/center/QNArticleListVC.h"

#include "channel/center/QNSuPagerVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNEndpoints.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNSuWebVC.h"
#include "common/ValueHelpers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace zentu {

QNArticleListVC::QNArticleListVC(std::string path, std::string emptyText, bool withHeader)
    : path_(std::move(path)), emptyText_(std::move(emptyText)), withHeader_(withHeader) {}

// The activity page keeps the pull-down header and draws flags; the strategy page below does
// neither.
QNActivityVC::QNActivityVC() : QNArticleListVC(SuActivityURL, "此游戏暂无活动，敬请期待哦~", true) {}

QNStrategyVC::QNStrategyVC() : QNArticleListVC(SuStrategyURL, "此游戏暂无攻略，敬请期待哦~", false) {}

void QNArticleListVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  hiddenLeftBtn();
  setReplyShape(ReplyShape::ListsAtTop);
  // Each label and image view directly under the empty view gets the page's text or placeholder;
  // other subviews are left alone.
  for (auto& sub : emptyView()->subviews()) {
    if (auto text = std::dynamic_pointer_cast<ui::Label>(sub)) text->setText(emptyText_);
    if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub)) image->setImage(sdkImageNamed("qn_tab_noPic"));
  }
  // path_ is copied into the closure so the request holds no pointer to the controller; pagecode
  // is whatever page the base class asks for.
  const std::string path = path_;
  setPageRequest([path](int pagecode, PageDone done) { QNCenterAPI::articles(path, pagecode, std::move(done)); });
  const bool activity = withHeader_;
  // Each call makes a new cell rather than dequeuing one, and widths follow the table: at 375
  // points the title and date start at 142, beside the 120-point picture, and are 375 - 154 = 221
  // wide.
  setCellBuilder([activity](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    auto cell = std::make_shared<ui::TableViewCell>("QNArticleRow");
    auto content = cell->contentView();
    auto pic = std::make_shared<ui::ImageView>(ui::Rect(12, 10, 120, 70));
    pic->setImageWithURL(normalized(row, "pic1"), sdkImageNamed("qn_tab_noPic"));
    content->addSubview(pic);
    auto title = std::make_shared<ui::Label>(ui::Rect(142, 12, table.width() - 154, 40));
    title->setText(normalized(row, "post_title"));
    title->setNumberOfLines(2);
    title->setFont(ui::Font::system(15));
    content->addSubview(title);
    auto date = std::make_shared<ui::Label>(ui::Rect(142, 58, table.width() - 154, 18));
    date->setText("发布时间：" + normalized(row, "post_date"));
    date->setFont(ui::Font::system(12));
    date->setTextColor(ui::Color::hex("#999999"));
    content->addSubview(date);
    // The flag label sits over the picture's top-left corner and is skipped when the row has no
    // flag text; flag_color goes straight to Color::hex.
    if (activity && !normalized(row, "flag").empty()) {
      auto flag = std::make_shared<ui::Label>(ui::Rect(12, 10, 40, 18));
      flag->setText(normalized(row, "flag"));
      flag->setFont(ui::Font::system(11));
      flag->setTextColor(ui::Color::whiteColor());
      flag->setTextAlignment(ui::TextAlignment::Center);
      flag->setBackgroundColor(ui::Color::hex(normalized(row, "flag_color")));
      content->addSubview(flag);
    }
    return cell;
  });
  // With the header, autoTriggerHeaderRefresh starts the load; without it the header's refresh
  // handler is called directly to fetch the first page.
  if (withHeader_) {
    setShowRefreshHeader(true);
    autoTriggerHeaderRefresh();
  } else {
    tableViewDidTriggerHeaderRefresh();
  }
}

void QNArticleListVC::viewWillLayoutSubviews() {
  QNRefreshViewController::viewWillLayoutSubviews();
  // Inside a container page the container's bar is above the page, not over it.
  if (!dynamic_cast<QNSuPagerVC*>(parentViewController().get())) return;
  // Inside the pager the table fills the whole view and the empty view is centred at 40% of the
  // height, e.g. y = 240 on a 600-point view.
  auto v = view();
  tableView()->setFrame(v->bounds());
  emptyView()->setCenter(ui::Point{v->width() / 2, v->height() * 0.4});
}

void QNArticleListVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  // A tap on a row the data source no longer holds does nothing.
  if (index >= dataSource().size()) return;
  // The web page opens with an empty title on the row's openurl.
  auto web = QNSuWebVC::make("", normalized(dataSource()[index], "openurl"));
  web->setIsShowSuperVc(true);
  // The list lives in a container page: push on the container's navigation.
  if (auto* nav = parentViewController() ? parentViewController()->navigationController() : navigationController())
    nav->pushViewController(web, true);
}

}  // namespace zentu
