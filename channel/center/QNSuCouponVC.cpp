/*
 * Runs the coupon centre on the shared refresh controller. listReply reshapes the centre's reply
 * into a single-page list, and each row becomes a coupon card. Rows already claimed get zero
 * height and a hidden cell. Tapping a row claims that coupon and the top button claims all of
 * them; both replies go through claimDone, which reloads on success so claimed rows drop out. A
 * bar button opens the player's own coupons, and a second button opens the box URL.
 */
#include "channel/center/QNSuCouponVC.h"

#include "channel/center/QNCenterReply.h"
#include "channel/center/QNSuCouponModel.h"
#include "channel/center/QNSuMyCouponVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

namespace {

const ui::Color kAccent = ui::Color::hex("#6137E7");

// Adds a label with the text, font and hex colour to parent, and returns it so callers can adjust
// alignment or visibility.
std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, ui::Rect frame, const std::string& text,
                                    ui::Font font, const char* color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(ui::Color::hex(color));
  parent->addSubview(label);
  return label;
}

std::shared_ptr<ui::TableViewCell> couponCell(ui::TableView& table, const QNSuCouponModel& m) {
  auto cell = std::make_shared<ui::TableViewCell>("QNSuCouponRow");
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setClipsToBounds(true);
  // A claimed coupon gets an empty hidden cell; heightForRow also gives it 0, so it takes no
  // space.
  if (m.is_get) {
    cell->setHidden(true);
    return cell;
  }
  const double w = table.width();
  // The card is inset 12 at the sides and 6 at top and bottom; on a 375-point table it is 351 wide
  // and kRowHeight - 12 high.
  auto card = std::make_shared<ui::View>(ui::Rect(12, 6, w - 24, QNSuCouponVC::kRowHeight - 12));
  card->setBackgroundColor(ui::Color::hex("#F6F2FF"));
  card->setCornerRadius(6);
  cell->contentView()->addSubview(card);
  // Left: the amount and the threshold.
  addLabel(card, ui::Rect(0, 14, 100, 34), m.coupon_money, ui::Font::boldSystem(26), "#6137E7")
      ->setTextAlignment(ui::TextAlignment::Center);
  addLabel(card, ui::Rect(0, 52, 100, 18), "满" + m.pay_money + "元可用", ui::Font::system(12), "#6137E7")
      ->setTextAlignment(ui::TextAlignment::Center);
  // Right: game, validity, condition, stock, second condition.
  const double x = 108, tw = card->width() - x - 8;
  addLabel(card, ui::Rect(x, 8, tw, 18), "适用于《" + m.gamename + "》", ui::Font::boldSystem(14), "#333333");
  addLabel(card, ui::Rect(x, 28, tw, 16), m.time, ui::Font::system(11), "#999999");
  addLabel(card, ui::Rect(x, 46, tw, 16), m.condition, ui::Font::system(11), "#666666");
  // Stock and the second condition share the bottom line, half the width each.
  addLabel(card, ui::Rect(x, 64, tw * 0.5, 16), "剩余数量:" + m.remain_counts, ui::Font::system(11), "#999999");
  auto second = addLabel(card, ui::Rect(x + tw * 0.5, 64, tw * 0.5, 16), m.condition2, ui::Font::system(11), "#FF6A00");
  // The second condition shows only when it has text.
  second->setHidden(m.condition2.empty());
  // The claim mark is a label, not a button; a tap anywhere on the row claims through
  // didSelectRow.
  auto claim = addLabel(card, ui::Rect(card->width() - 58, 34, 50, 24), "领取", ui::Font::system(12), "#FFFFFF");
  claim->setTextAlignment(ui::TextAlignment::Center);
  claim->setBackgroundColor(kAccent);
  claim->setCornerRadius(12);
  return cell;
}

}  // namespace

Value QNSuCouponVC::listReply(const Value& reply) {
  Value out = Value::object();
  // The result code and message are copied across, with "b" as text.
  out["a"] = valueInt(reply, "a");
  out["b"] = normalized(reply, "b");
  const Value* c = find(reply, "c");
  const Value* data = c ? find(*c, "data") : nullptr;
  // The centre returns its rows under c.data, and they go to lists as page 1 of 1, so pulling up
  // never asks for more. A missing or non-array data gives an empty list.
  out["c"] = Value{{"lists", data && data->is_array() ? *data : Value::array()}, {"now_page", 1}, {"total_page", 1}};
  return out;
}

void QNSuCouponVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  setNavTitle(kTitle);
  setReplyShape(ReplyShape::ListsInData);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto page = [weak] { return std::static_pointer_cast<QNSuCouponVC>(weak.lock()); };
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(kMyCouponsTitle, [page](ui::BarButtonItem&) {
    if (auto self = page()) self->goToMyCouponVC();
  }));
  // The page number is ignored, so the centre is loaded whole each time; a failed call passes
  // nullopt on.
  setPageRequest([](int, PageDone done) {
    QNCenterAPI::couponCentre([done](std::optional<Value> reply) {
      done(reply ? std::optional<Value>(listReply(*reply)) : std::nullopt);
    });
  });
  // Each row is parsed into a model for its card; no page state is read here.
  setCellBuilder([](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    return couponCell(table, QNSuCouponModel::responseWithDic(row));
  });

  claimAllBtn_ = ui::Button::make(ui::ButtonType::Custom);
  claimAllBtn_->setTitle(kClaimAllTitle);
  claimAllBtn_->setTitleColor(ui::Color::whiteColor());
  claimAllBtn_->setBackgroundColor(kAccent);
  claimAllBtn_->setCornerRadius(15);
  claimAllBtn_->titleLabel()->setFont(ui::Font::system(14));
  claimAllBtn_->addTarget([page](ui::Control&) {
    if (auto self = page()) self->getAllCoupons();
  }, ui::kControlEventTouchUpInside);
  view()->addSubview(claimAllBtn_);
  boxBtn_ = ui::Button::make(ui::ButtonType::Custom);
  boxBtn_->setTitle(kBoxTitle);
  boxBtn_->setTitleColor(kAccent);
  boxBtn_->titleLabel()->setFont(ui::Font::system(13));
  boxBtn_->addTarget([page](ui::Control&) {
    if (auto self = page()) self->goToBox();
  }, ui::kControlEventTouchUpInside);
  view()->addSubview(boxBtn_);
  tableViewDidTriggerHeaderRefresh();
}

void QNSuCouponVC::viewWillLayoutSubviews() {
  QNRefreshViewController::viewWillLayoutSubviews();
  // Skips layout until viewDidLoad has built the buttons.
  if (!claimAllBtn_) return;
  const double top = contentTop();
  const double w = view()->width();
  // The box button sits on the left and claim-all, 92 wide, on the right, both 30 high in the bar;
  // on a 375-point view the box button is 251 wide.
  boxBtn_->setFrame(ui::Rect(12, top + 7, w - 124, 30));
  claimAllBtn_->setFrame(ui::Rect(w - 104, top + 7, 92, 30));
  auto table = tableView();
  table->setClipsToBounds(true);
  // The table starts below the bar, with its height clamped at 0.
  table->setFrame(ui::Rect(0, top + kBarHeight, w, std::max(0.0, view()->height() - top - kBarHeight)));
}

double QNSuCouponVC::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  // Rows past the data get 0, and so do claimed rows, matching the hidden cell from couponCell.
  if (index >= dataSource().size()) return 0;
  return valueBool(dataSource()[index], "is_get") ? 0 : kRowHeight;
}

void QNSuCouponVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  getCoupon(static_cast<std::size_t>(indexPath.row));
}

void QNSuCouponVC::getCoupon(std::size_t row) {
  // Rows out of range and coupons already claimed send nothing.
  if (row >= dataSource().size()) return;
  const QNSuCouponModel m = QNSuCouponModel::responseWithDic(dataSource()[row]);
  if (m.is_get) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // cid goes to the server as decimal text, and the reply is handled only if the page is still
  // alive.
  QNCenterAPI::claimCoupon(std::to_string(m.cid), [weak](std::optional<Value> reply) {
    if (auto self = std::static_pointer_cast<QNSuCouponVC>(weak.lock())) self->claimDone(reply);
  });
}

void QNSuCouponVC::getAllCoupons() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  QNCenterAPI::claimAllCoupons([weak](std::optional<Value> reply) {
    if (auto self = std::static_pointer_cast<QNSuCouponVC>(weak.lock())) self->claimDone(reply);
  });
}

void QNSuCouponVC::claimDone(const std::optional<Value>& reply) {
  // QNCenterData decides from the reply and the view whether the claim succeeded; on failure
  // nothing more happens here.
  if (!QNCenterData(reply, view())) return;
  PyxMessage::showMessage(std::string("领取成功"), view());
  // Reloading fetches fresh is_get values, so claimed coupons drop out of the list.
  tableViewDidTriggerHeaderRefresh();
}

void QNSuCouponVC::goToMyCouponVC() {
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<QNSuMyCouponVC>(), true);
}

// When iosWapBoxUrl has no value, an empty string is passed to openURL.
void QNSuCouponVC::goToBox() { Application::shared().openURL(ShareVale::sharedInstance().iosWapBoxUrl().value_or("")); }

}  // namespace zentu
