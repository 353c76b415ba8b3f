/*
 * Shows the coupon picker panel and loads its rows. viewDidLoad builds the panel, the list and two
 * bottom links, then calls loadData. loadData posts the player, game, channel, amount and pay
 * type, and appends each returned coupon to dataSource_. Tapping a usable row calls choose, which
 * reports the coupon and dismisses; the links either dismiss at once or open the box URL and then
 * dismiss.
 */
#include "channel/pay/QNCouponsVC.h"

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNCouponsCell.h"
#include "platform/Application.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace zentu {

void QNCouponsVC::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.4));
  const ui::Rect screen = root->bounds();
  auto key = ui::App::shared().keyWindow();
  // The side margin is 40 only in landscape on a key window with a bottom safe-area inset;
  // otherwise it is 10.
  left_ = screen.size.width > screen.size.height && key && key->safeAreaInsets().bottom > 0 ? 40 : 10;

  // The panel: a heading, the list, and the two links at the bottom.
  const double w = screen.size.width - 2 * left_;
  // For example, on an 812 x 375 screen with the 40 margin, the panel is 732 wide and min(420,
  // 255) = 255 high. Its top is at (375 - 255) / 2 = 60.
  const double h = std::min(420.0, screen.size.height - 120);
  couponsView_ = std::make_shared<ui::View>(ui::Rect(left_, (screen.size.height - h) / 2, w, h));
  couponsView_->setBackgroundColor(ui::Color::whiteColor());
  couponsView_->setCornerRadius(5);
  root->addSubview(couponsView_);
  auto heading = std::make_shared<ui::Label>(ui::Rect(0, 0, w, 44));
  heading->setText("选择抵扣券");
  heading->setFont(ui::Font::boldSystem(17));
  heading->setTextAlignment(ui::TextAlignment::Center);
  couponsView_->addSubview(heading);

  // The list fills the space between the 44-point heading and the 50-point link strip. The extra
  // bottom inset lets the last row scroll clear of the links.
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 44, w, h - 44 - 50));
  tableView_->setRowHeight(QNCouponsCell::kRowHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setContentInset(ui::EdgeInsets{0, 0, 50, 0});
  tableView_->registerLayout("QNCouponsCell");
  auto self = std::static_pointer_cast<QNCouponsVC>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  couponsView_->addSubview(tableView_);

  std::weak_ptr<QNCouponsVC> weak = self;
  // This helper captures by reference, which is fine because it runs only during this method. Each
  // button's handler holds only the weak pointer and the action.
  auto link = [&](const char* title, double x, void (QNCouponsVC::*action)()) {
    auto b = ui::Button::make(ui::ButtonType::Custom, ui::Rect(x, h - 46, w / 2 - 10, 40));
    b->setTitle(title);
    b->setTitleColor(ui::Color::hex("#6137E7"));
    b->addTarget(
        [weak, action](ui::Control&) {
          if (auto vc = weak.lock()) ((*vc).*action)();
        },
        ui::kControlEventTouchUpInside);
    couponsView_->addSubview(b);
  };
  link(kCancelTitle, 5, &QNCouponsVC::doCancel);
  link(kBoxTitle, w / 2 + 5, &QNCouponsVC::goToGameBox);
  loadData();
}

void QNCouponsVC::loadData() {
  auto& vale = ShareVale::sharedInstance();
  Value params = Value::object();
  QNPut(params, "z", vale.userName());
  QNPut(params, "b", vale.appID());
  QNPut(params, "e", vale.gameID());
  QNPut(params, "f", vale.chanelid());
  params["mm"] = money_;
  params["paytype"] = paytype_;
  const Value& sub = vale.xiaohao_id();
  // A null sub-account id is sent as an empty string and a string is sent as it is. Any other
  // value is sent as its serialised text, for example 123 becomes "123".
  params["xiaohao_id"] = sub.is_null() ? std::string() : (sub.is_string() ? sub.get<std::string>() : sub.dump());
  std::weak_ptr<QNCouponsVC> weak = std::static_pointer_cast<QNCouponsVC>(shared_from_this());
  NetWorkManager::sharedInstance().PostCouponURL(
      CouponsListURL, params,
      [weak](const std::optional<Value>& reply) {
        auto self = weak.lock();
        // Any reply whose code is not 1, or whose "data" is not an array, leaves the list as it
        // was.
        if (!self || QNStatus(reply, "code") != 1) return;
        const Value& data = (*reply)["data"];
        if (!data.is_array()) return;
        // New coupons are appended to what is already there rather than replacing it.
        for (const Value& item : data) self->dataSource_.push_back(QNCouponsModel::initWithDictionary(item));
        self->tableView_->reloadData();
      },
      [](const QNNetError&) {});
}

long QNCouponsVC::numberOfRows(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> QNCouponsVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  // If no cell can be reused, a new one is made with the default identifier.
  auto cell = std::dynamic_pointer_cast<QNCouponsCell>(table.dequeueReusableCell("QNCouponsCell", indexPath));
  if (!cell) cell = std::make_shared<QNCouponsCell>();
  cell->setModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
  std::weak_ptr<QNCouponsVC> weak = std::static_pointer_cast<QNCouponsVC>(shared_from_this());
  // The block holds the controller weakly. The cell is kept by the table, which the controller
  // owns, so a strong capture would keep them all alive.
  cell->setCouponsBlock([weak](const QNCouponsModel& model) {
    if (auto self = weak.lock()) self->choose(model);
  });
  return cell;
}

void QNCouponsVC::choose(const QNCouponsModel& model) {
  // This strong reference keeps the controller alive while the block runs and the dismissal
  // starts. The coupon is reported before the picker goes away.
  auto keep = shared_from_this();
  if (couponsBlock_) couponsBlock_(model);
  dismissViewController(true);
}

void QNCouponsVC::doCancel() {
  auto keep = shared_from_this();
  dismissViewController(true);
}

void QNCouponsVC::goToGameBox() {
  auto keep = shared_from_this();
  // The URL is opened only when it is set and not empty. The picker is dismissed in every case.
  if (auto box = ShareVale::sharedInstance().iosWapBoxUrl(); box && !box->empty()) Application::shared().openURL(*box);
  dismissViewController(true);
}

}  // namespace zentu
