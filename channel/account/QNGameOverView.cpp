/*
 * Builds a dimmed full-frame overlay with a centred white box that holds a fixed title, the given
 * message and a confirm button. Tapping that button runs the stored callback and then removes the
 * overlay. Construction goes through initWithFrame, which stores the text before build lays out
 * the box from the frame's bounds.
 */
#include "channel/account/QNGameOverView.h"

#include <algorithm>

#include "common/BoundedText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNGameOverView> QNGameOverView::initWithFrame(ui::Rect frame, const std::string& text) {
  auto view = std::make_shared<QNGameOverView>();
  view->setFrame(frame);
  view->text_ = text;
  // build runs after make_shared because it uses shared_from_this for the button's weak capture.
  view->build();
  return view;
}

void QNGameOverView::build() {
  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  // The box is 300 wide on wide screens, otherwise inset 20 points on each side; bounds 320 wide
  // give a width of 280.
  const double width = std::min(300.0, bounds().size.width - 40);
  const double height = 190;
  auto box = std::make_shared<ui::View>(ui::Rect{{(bounds().size.width - width) / 2, (bounds().size.height - height) / 2},
                                                 {width, height}});
  box->setBackgroundColor(ui::Color::white(1));
  box->setCornerRadius(10);
  box->setClipsToBounds(true);
  addSubview(box);

  auto title = std::make_shared<ui::Label>(ui::Rect{{0, 18}, {width, 24}});
  title->setText("温馨提示");
  title->setFont(ui::Font::boldSystem(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(title);

  showL_ = std::make_shared<ui::Label>(ui::Rect{{20, 52}, {width - 40, 70}});
  showL_->setText(boundedText(text_));
  showL_->setFont(ui::Font::system(15));
  showL_->setTextColor(ui::Color::hex("#333333"));
  showL_->setTextAlignment(ui::TextAlignment::Center);
  showL_->setNumberOfLines(0);
  box->addSubview(showL_);

  button_ = ui::Button::make(ui::ButtonType::Custom, {{20, height - 58}, {width - 40, 40}});
  button_->setTitle("确定");
  button_->setTitleColor(ui::Color::white(1));
  button_->setBackgroundColor(ui::Color::hex("#6137E7"));
  button_->setCornerRadius(20);
  // The capture is weak because the view owns the button and its target, so a strong capture would
  // form a cycle.
  std::weak_ptr<QNGameOverView> weak = std::static_pointer_cast<QNGameOverView>(shared_from_this());
  button_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->doBtnClick();
      },
      ui::kControlEventTouchUpInside);
  box->addSubview(button_);
}

void QNGameOverView::doBtnClick() {
  auto keep = shared_from_this();  // the callback may drop the last owner
  if (backBlock_) backBlock_();
  removeFromSuperview();
}

}  // namespace zentu
