/*
 * Builds the "my coupons" screen: three tab buttons above a paged table, with a sliding indicator
 * under the chosen tab. The page request sends the current status_ with the page number. The cell
 * builder draws each row from a QNSuCouponModel, styled as usable only while status_ is "1". A tab
 * tap updates selected_ and status_, slides the indicator and restarts the list from page 1
 * through the header refresh. Callbacks hold the controller weakly, so a reply that arrives after
 * the controller is gone is dropped.
 */
#include "channel/center/QNSuMyCouponVC.h"

#include "channel/center/QNSuCouponModel.h"
#include "channel/core/QNCenterAPI.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {

const ui::Color kAccent = ui::Color::hex("#6137E7");

// Creates, styles and attaches a label in one call, then returns it so the caller can still change
// its alignment or font.
std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, ui::Rect frame, const std::string& text,
                                    double size, const ui::Color& color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  parent->addSubview(label);
  return label;
}

std::shared_ptr<ui::TableViewCell> myCouponCell(ui::TableView& table, const QNSuCouponModel& m, bool usable) {
  auto cell = std::make_shared<ui::TableViewCell>("QNSuMyCouponRow");
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double w = table.width();
  // The card is inset 12 points on each side and 6 above and below; with kRowHeight 96 it is 84
  // points high and 24 narrower than the table.
  auto card = std::make_shared<ui::View>(ui::Rect(12, 6, w - 24, QNSuMyCouponVC::kRowHeight - 12));
  card->setBackgroundColor(ui::Color::hex(usable ? "#F6F2FF" : "#F2F2F2"));
  card->setCornerRadius(6);
  cell->contentView()->addSubview(card);
  // Usable rows take the accent colour; every other tab draws the amount and texts in grey.
  const ui::Color main = usable ? kAccent : ui::Color::hex("#AAAAAA");
  const ui::Color text = ui::Color::hex(usable ? "#333333" : "#AAAAAA");
  // Price style: the currency sign first, then the amount.
  auto price = addLabel(card, ui::Rect(0, 12, 100, 36), "", 28, main);
  ui::AttributedString amount("¥", ui::TextAttributes{ui::Font::system(20)});
  amount.append(m.coupon_money, ui::TextAttributes{ui::Font::boldSystem(28)});
  price->setAttributedText(amount);
  price->setTextAlignment(ui::TextAlignment::Center);
  addLabel(card, ui::Rect(0, 52, 100, 18), "满" + m.pay_money + "可用", 12, main)
      ->setTextAlignment(ui::TextAlignment::Center);
  // The text column starts at 108, right of the 100-wide price column, and keeps 8 points free at
  // the card's right edge.
  const double x = 108, tw = card->width() - x - 8;
  auto rule = addLabel(card, ui::Rect(x, 10, tw, 20), "满" + m.pay_money + "减" + m.coupon_money, 15, text);
  rule->setFont(ui::Font::boldSystem(15));
  addLabel(card, ui::Rect(x, 34, tw, 16), m.gamename + "可用", 12, text);
  addLabel(card, ui::Rect(x, 56, tw, 16), m.end_time + "到期", 12, ui::Color::hex("#999999"));
  return cell;
}

}  // namespace

// The vector is built once on first call. Its order fixes both the button tags (kFirstTabTag +
// index) and the meaning of selected_.
const std::vector<std::pair<std::string, std::string>>& QNSuMyCouponVC::tabs() {
  static const std::vector<std::pair<std::string, std::string>> kTabs = {{"可用", "1"}, {"已使用", "2"}, {"不可用", "0"}};
  return kTabs;
}

void QNSuMyCouponVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  setNavTitle(kTitle);
  setReplyShape(ReplyShape::ListsAtTop);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Turns the weak reference into a typed strong pointer. It yields null once the controller is
  // gone, and the request and builder below then do nothing.
  auto page = [weak] { return std::static_pointer_cast<QNSuMyCouponVC>(weak.lock()); };
  setPageRequest([page](int pagecode, PageDone done) {
    // status_ is read when each page is requested, so a tab switch affects every request made
    // after it.
    if (auto self = page()) QNCenterAPI::myCoupons(self->status_, pagecode, std::move(done));
  });
  setCellBuilder([page](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    auto self = page();
    // If the controller is gone, the row is drawn with the dimmed colours.
    return myCouponCell(table, QNSuCouponModel::responseWithDic(row), self && self->status_ == "1");
  });
  for (std::size_t i = 0; i < tabs().size(); ++i) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setTag(kFirstTabTag + static_cast<long>(i));
    button->setTitle(tabs()[i].first);
    button->setTitleColor(ui::Color::hex("#333333"));
    button->setTitleColor(kAccent, ui::kControlStateDisabled);
    button->titleLabel()->setFont(ui::Font::system(i == 0 ? 16 : 15));
    // The chosen tab is disabled, so it shows the accent title colour set for the disabled state
    // and cannot be tapped again.
    button->setEnabled(i != 0);
    button->addTarget([page](ui::Control& control) {
      if (auto self = page()) self->doBtnClick(static_cast<ui::Button&>(control));
    }, ui::kControlEventTouchUpInside);
    view()->addSubview(button);
    buttons_.push_back(button);
  }
  indicator_ = std::make_shared<ui::View>();
  indicator_->setBackgroundColor(kAccent);
  view()->addSubview(indicator_);
  tableViewDidTriggerHeaderRefresh();
}

void QNSuMyCouponVC::viewWillLayoutSubviews() {
  QNRefreshViewController::viewWillLayoutSubviews();
  // Nothing to place before viewDidLoad has made the buttons; this also keeps placeIndicator from
  // dividing by zero.
  if (buttons_.empty()) return;
  const double top = contentTop();
  const double w = view()->width();
  // The tabs share the width equally: 375 points wide gives three tabs of 125.
  const double each = w / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFrame(ui::Rect(each * static_cast<double>(i), top, each, kTabHeight));
  placeIndicator();
  auto table = tableView();
  table->setClipsToBounds(true);
  // max keeps the table height from going negative when the view is shorter than the bars above
  // it.
  table->setFrame(ui::Rect(0, top + kTabHeight, w, std::max(0.0, view()->height() - top - kTabHeight)));
}

void QNSuMyCouponVC::placeIndicator() {
  const double each = view()->width() / static_cast<double>(buttons_.size());
  // The bar is half a tab wide and centred under it, 3 points above the tab row's bottom. With
  // tabs 125 wide and selected_ 1, it starts at x 156.25 and is 62.5 wide.
  indicator_->setFrame(
      ui::Rect(each * static_cast<double>(selected_) + each / 4, contentTop() + kTabHeight - 3, each / 2, 2));
}

void QNSuMyCouponVC::doBtnClick(ui::Button& button) {
  const long index = button.tag() - kFirstTabTag;
  // Ignores tags outside the tab range and a tap on the tab already chosen.
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size() || static_cast<std::size_t>(index) == selected_)
    return;
  auto previous = buttons_[selected_];
  previous->setEnabled(true);
  previous->titleLabel()->setFont(ui::Font::system(15));
  previous->setNeedsLayout();
  selected_ = static_cast<std::size_t>(index);
  button.setEnabled(false);
  button.titleLabel()->setFont(ui::Font::system(16));
  button.setNeedsLayout();
  status_ = tabs()[selected_].second;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Only the indicator's frame is animated; the title fonts and enabled states change at once.
  ui::View::animate(kSlideSeconds, [weak] {
    if (auto self = std::static_pointer_cast<QNSuMyCouponVC>(weak.lock())) self->placeIndicator();
  });
  // Reloads from page 1 with the new status.
  tableViewDidTriggerHeaderRefresh();
}

}  // namespace zentu
