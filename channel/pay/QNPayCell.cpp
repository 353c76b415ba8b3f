/*
 * Shows one pay way as a row and marks whether it is selected. setDic keeps the dictionary, or an
 * empty object if the input is not a dictionary, and fills the name, balance, price and icon.
 * setSelected recolours the round mark to follow the row's selection. layoutSubviews places the
 * views from the cell's current size.
 */
#include "channel/pay/QNPayCell.h"

#include "common/ValueHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
const ui::Color kSelectedColor = ui::Color::hex("#6137E7");
}

QNPayCell::QNPayCell(std::string reuseIdentifier) : ui::TableViewCell(std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto content = contentView();
  iconView_ = std::make_shared<ui::ImageView>();
  nameL_ = std::make_shared<ui::Label>();
  nameL_->setFont(ui::Font::system(15));
  moneyL_ = std::make_shared<ui::Label>();
  moneyL_->setFont(ui::Font::system(14));
  moneyL_->setTextColor(ui::Color::hex("#FF5A00"));
  moneyL_->setTextAlignment(ui::TextAlignment::Right);
  statusBtn_ = ui::Button::make(ui::ButtonType::Custom);
  statusBtn_->setUserInteractionEnabled(false);  // the row takes the tap
  statusBtn_->setCornerRadius(8);
  statusBtn_->setBorderWidth(1);
  statusBtn_->setBorderColor(ui::Color::white(0.7));
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(ui::Color::white(0.9));
  for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{iconView_, nameL_, moneyL_, statusBtn_, line_}) {
    content->addSubview(v);
  }
}

void QNPayCell::setDic(const Value& dic) {
  // A non-dictionary input is replaced by an empty object, so every lookup below finds nothing and
  // the labels come out empty.
  dic_ = dic.is_object() ? dic : Value::object();
  const std::string yue = normalized(dic_, "yue");
  // The balance suffix is added only when "yue" has text. For example, name "余额支付" with yue "12.5"
  // shows as "余额支付（余额:12.5）".
  nameL_->setText(normalized(dic_, "name") + (yue.empty() ? "" : "（余额:" + yue + "）"));
  moneyL_->setText(normalized(dic_, "amount_str"));
  iconView_->setImageWithURL(normalized(dic_, "icon"), nullptr);
  setNeedsLayout();
}

void QNPayCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  statusBtn_->setSelected(selected);
  // When selected, the mark is filled and bordered in the accent colour; when not, it has a white
  // fill and a grey border.
  statusBtn_->setBackgroundColor(selected ? kSelectedColor : ui::Color::whiteColor());
  statusBtn_->setBorderColor(selected ? kSelectedColor : ui::Color::white(0.7));
}

void QNPayCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // For example, at 355 x 50 the icon is at (15, 12), the mark at x 324 and the price from x 214
  // to 314. The name runs from x 51 and is 159 wide, so it stops before the price.
  const double w = width(), h = height();
  iconView_->setFrame(ui::Rect(15, (h - 26) / 2, 26, 26));
  statusBtn_->setFrame(ui::Rect(w - 31, (h - 16) / 2, 16, 16));
  moneyL_->setFrame(ui::Rect(w - 141, 0, 100, h));
  nameL_->setFrame(ui::Rect(51, 0, w - 51 - 145, h));
  // A hairline along the bottom edge, inset 15 on the left like the icon.
  line_->setFrame(ui::Rect(15, h - 0.5, w - 15, 0.5));
}

}  // namespace zentu
