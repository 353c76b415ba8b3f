/*
 * Builds the fixed-size payment result box, with a centred status line and two pill buttons.
 * setIsSuccess sets the status text and colour and records the outcome. Each button forwards that
 * outcome to its block; only the back button also removes the box.
 */
#include "channel/pay/QNPayNoticeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

QNPayNoticeView::QNPayNoticeView() : ui::View(ui::Rect(0, 0, kWidth, kHeight)) {
  setBackgroundColor(ui::Color::whiteColor());
  setCornerRadius(5);
  statusL_ = std::make_shared<ui::Label>(ui::Rect(0, 36, kWidth, 30));
  statusL_->setFont(ui::Font::boldSystem(18));
  statusL_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(statusL_);

  // Both buttons share the size, font, corner radius and accent border; they differ only in fill,
  // text colour and action.
  auto addButton = [this](const char* title, double x, ui::Color fill, ui::Color text, void (QNPayNoticeView::*action)()) {
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(x, 104, 115, 40));
    button->setTitle(title);
    button->titleLabel()->setFont(ui::Font::system(15));
    button->setTitleColor(text);
    button->setBackgroundColor(fill);
    button->setCornerRadius(20);
    button->setBorderWidth(1);
    button->setBorderColor(ui::Color::hex("#6137E7"));
    // The button lives inside this box, so the box is there whenever it fires.
    button->addTarget([this, action](ui::Control&) { (this->*action)(); }, ui::kControlEventTouchUpInside);
    addSubview(button);
  };
  addButton(kBackGameTitle, 20, ui::Color::whiteColor(), ui::Color::hex("#6137E7"), &QNPayNoticeView::doCancel);
  // The second button starts at x 145, so the two 115-wide buttons have a 20-point margin on each
  // side and a 10-point gap between them.
  addButton(kBoxTitle, kWidth - 135, ui::Color::hex("#6137E7"), ui::Color::whiteColor(), &QNPayNoticeView::doGo);
  // A new box shows the failure state until setIsSuccess(true) is called.
  setIsSuccess(false);
}

void QNPayNoticeView::setIsSuccess(bool success) {
  isSuccess_ = success;
  statusL_->setText(success ? "支付成功" : "支付失败");
  statusL_->setTextColor(success ? ui::Color::hex("#1AAD19") : ui::Color::hex("#E64340"));
}

void QNPayNoticeView::doCancel() {
  auto keep = shared_from_this();  // the block removes this box
  // The box leaves the screen before the block runs, so the block sees it already removed.
  removeFromSuperview();
  if (backGameBlock_) backGameBlock_(isSuccess_);
}

void QNPayNoticeView::doGo() {
  auto keep = shared_from_this();
  // Unlike doCancel, this keeps the box on screen; the block decides what happens next.
  if (jumpBoxBlock_) jumpBoxBlock_(isSuccess_);
}

}  // namespace zentu
