/*
 * Drives the booking list. viewDidLoad reads the title, the path and whether to show the
 * right-hand button through virtual hooks, then wires the page request and cell builder and starts
 * the first refresh. orderCell draws each row anew from a QNSuOrderModel. Tapping a row opens the
 * box address; the right-hand button pushes QNSuMyOrderVC.
 */
#include "channel/center/QNSuOrderVC.h"

#include "channel/center/QNSuMyOrderVC.h"
#include "channel/center/QNSuOrderModel.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/QNImage.h"
#include "platform/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

namespace {

std::shared_ptr<ui::TableViewCell> orderCell(ui::TableView& table, const QNSuOrderModel& m) {
  auto cell = std::make_shared<ui::TableViewCell>("QNSuOrderRow");
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto content = cell->contentView();
  const double w = table.width();
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(15, 12, 64, 64));
  icon->setCornerRadius(12);
  icon->setClipsToBounds(true);
  icon->setImageWithURL(m.pic1, sdkImageNamed("qn_tab_gamePlace.png"));
  content->addSubview(icon);
  // The text column runs from x 91 to 15 points short of the right edge; the name leaves 60 points
  // for the discount badge.
  const double x = 91, tw = w - x - 15;
  auto name = std::make_shared<ui::Label>(ui::Rect(x, 12, tw - 60, 20));
  name->setText(m.gamename);
  name->setFont(ui::Font::boldSystem(15));
  name->setTextColor(ui::Color::hex("#333333"));
  content->addSubview(name);
  auto info = std::make_shared<ui::Label>(ui::Rect(x, 35, tw, 16));
  info->setText(m.welfare + " " + m.gamesize + " " + m.downloadnum + "人在玩");
  info->setFont(ui::Font::system(12));
  info->setTextColor(ui::Color::hex("#999999"));
  content->addSubview(info);
  // Tags: three labels, those without a tag hidden and emptied.
  double tagX = x;
  // Every cell gets all kMaxTags labels, tagged 20, 21 and 22. Present tags are sized to their
  // padded text and placed left to right with a 6-point gap.
  for (std::size_t i = 0; i < QNSuOrderModel::kMaxTags; ++i) {
    auto tag = std::make_shared<ui::Label>();
    tag->setTag(QNSuOrderVC::kFirstTagLabel + static_cast<long>(i));
    tag->setFont(ui::Font::system(11));
    tag->setTextColor(ui::Color::hex("#6137E7"));
    tag->setBorderWidth(1);
    tag->setBorderColor(ui::Color::hex("#6137E7"));
    tag->setCornerRadius(3);
    const bool has = i < m.fuli.size();
    tag->setText(has ? " " + m.fuli[i] + " " : std::string());
    tag->setHidden(!has);
    if (has) {
      tag->sizeToFit();
      tag->setFrame(ui::Rect(tagX, 56, tag->width(), 18));
      tagX += tag->width() + 6;
    }
    content->addSubview(tag);
  }
  // The badge is added only when there is a discount. It is right-aligned 15 points from the edge
  // and tagged 30.
  if (!m.box_discount.empty()) {
    auto badge = std::make_shared<ui::Label>();
    badge->setTag(QNSuOrderVC::kDiscountTag);
    badge->setText("  " + m.box_discount + "  ");
    badge->setFont(ui::Font::system(12));
    badge->setTextColor(ui::Color::whiteColor());
    badge->setBackgroundColor(ui::Color::hex("#FF6A00"));
    badge->setCornerRadius(9);
    badge->sizeToFit();
    badge->setFrame(ui::Rect(w - 15 - badge->width(), 12, badge->width(), 18));
    content->addSubview(badge);
  }
  return cell;
}

}  // namespace

std::string QNSuOrderVC::listPath() const { return SuUserOrderURL; }

void QNSuOrderVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  setNavTitle(pageTitle());
  setReplyShape(ReplyShape::ListsAtTop);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto page = [weak] { return std::static_pointer_cast<QNSuOrderVC>(weak.lock()); };
  // A subclass that returns false gets no right-hand button.
  if (showsMyOrders()) {
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(kMyOrdersTitle, [page](ui::BarButtonItem&) {
      if (auto self = page()) self->goToMyOrderVc();
    }));
  }
  // The path is copied once. The request lambda never touches the controller, so it needs no weak
  // reference.
  const std::string path = listPath();
  setPageRequest([path](int pagecode, PageDone done) { QNCenterAPI::bookings(path, pagecode, std::move(done)); });
  setCellBuilder([](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    return orderCell(table, QNSuOrderModel::responseWithDic(row));
  });
  tableViewDidTriggerHeaderRefresh();
}

void QNSuOrderVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  // Rows past the loaded data are ignored. Every valid row opens the same address, or an empty
  // string when none is stored.
  if (static_cast<std::size_t>(indexPath.row) >= dataSource().size()) return;
  Application::shared().openURL(ShareVale::sharedInstance().iosWapBoxUrl().value_or(""));
}

void QNSuOrderVC::goToMyOrderVc() {
  // Pushes only when the controller sits in a navigation controller.
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<QNSuMyOrderVC>(), true);
}

}  // namespace zentu
