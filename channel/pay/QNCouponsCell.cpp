/*
 * Builds and lays out one coupon row. The constructor makes a rounded background card holding five
 * labels and a use button. setModel copies the model, fills the texts and enables the button only
 * for usable coupons. btnClick passes the stored model to couponsBlock, and layoutSubviews places
 * the views on the card from the cell's current width.
 */
#include "channel/pay/QNCouponsCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
const ui::Color kEnabled = ui::Color::rgba(0.188, 0.573, 0.965);
const ui::Color kDisabled = ui::Color::white(0.667);

// Makes a label with the given size, colour and weight; only the colour and font vary between the
// five labels.
std::shared_ptr<ui::Label> label(double size, ui::Color color, bool bold = false) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(bold ? ui::Font::boldSystem(size) : ui::Font::system(size));
  l->setTextColor(color);
  return l;
}
}  // namespace

QNCouponsCell::QNCouponsCell(std::string reuseIdentifier) : ui::TableViewCell(std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  bgView_ = std::make_shared<ui::View>();
  bgView_->setBackgroundColor(ui::Color::hex("#F4F1FF"));
  bgView_->setCornerRadius(5);
  couponsL_ = label(22, ui::Color::hex("#FF5A00"), true);
  moneyL_ = label(11, ui::Color::white(0.4));
  nameL_ = label(15, ui::Color::black(), true);
  timeL_ = label(11, ui::Color::white(0.5));
  showL_ = label(11, ui::Color::white(0.5));
  btn_ = ui::Button::make(ui::ButtonType::Custom);
  btn_->setTitle(kUseTitle);
  btn_->setTitleColor(ui::Color::whiteColor());
  btn_->setCornerRadius(5);
  btn_->titleLabel()->setNumberOfLines(0);
  btn_->titleLabel()->setFont(ui::Font::system(13));
  btn_->addTarget([this](ui::Control&) { btnClick(); }, ui::kControlEventTouchUpInside);  // a subview: never outlives the row
  contentView()->addSubview(bgView_);
  // The labels and button go on the card rather than on the content view, so their frames below
  // are measured from the card's origin.
  for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{couponsL_, moneyL_, nameL_, timeL_, showL_, btn_}) {
    bgView_->addSubview(v);
  }
}

// The model is stored so btnClick can pass back the same coupon that is shown. For example,
// coupon_money "10" shows as "10元".
void QNCouponsCell::setModel(const QNCouponsModel& model) {
  model_ = model;
  const bool usable = model.av == "1";
  btn_->setEnabled(usable);
  btn_->setBackgroundColor(usable ? kEnabled : kDisabled);
  nameL_->setText(model.coupon_name);
  couponsL_->setText(model.coupon_money + "元");
  moneyL_->setText(model.money_title);
  timeL_->setText("有效期:" + model.av_time);
  showL_->setText(model.condition);
  setNeedsLayout();
}

void QNCouponsCell::btnClick() {
  // This check repeats the one setModel uses to enable the button, so a call made directly while
  // av is not "1" does nothing.
  if (model_.av != "1") return;
  if (couponsBlock_) couponsBlock_(model_);
}

// For example, with a width of 375 the card is 355 x 90. The three text lines are then 165 wide
// starting at x 105, and the button sits at x 275, 10 points from the card's right edge.
void QNCouponsCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = width();
  bgView_->setFrame(ui::Rect(10, 5, w - 20, kRowHeight - 10));
  const double bw = w - 20;
  couponsL_->setFrame(ui::Rect(10, 12, 90, 30));
  moneyL_->setFrame(ui::Rect(10, 50, 90, 20));
  nameL_->setFrame(ui::Rect(105, 8, bw - 190, 22));
  showL_->setFrame(ui::Rect(105, 32, bw - 190, 18));
  timeL_->setFrame(ui::Rect(105, 54, bw - 190, 18));
  btn_->setFrame(ui::Rect(bw - 80, 25, 70, 40));
}

}  // namespace zentu
