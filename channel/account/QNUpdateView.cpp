/*
 * Builds the fixed-size update prompt and ties its one button to the stored download address.
 * create stores the address, then build lays out a white rounded card with a bold title, a wrapped
 * grey message and a pill-shaped button. The button's touch-up calls goToUrl, which passes the
 * stored address to Application's openURL. build adds no control that closes the card.
 */
#include "channel/account/QNUpdateView.h"

#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNUpdateView> QNUpdateView::create(const std::string& updateUrl) {
  auto view = std::make_shared<QNUpdateView>();
  view->updateUrl_ = updateUrl;
  // build takes shared_from_this for the button's handler, so it can only run once make_shared has
  // handed the view to a shared_ptr.
  view->build();
  return view;
}

void QNUpdateView::build() {
  setFrame({{0, 0}, {kWidth, kHeight}});
  setBackgroundColor(ui::Color::white(1));
  setCornerRadius(10);
  setClipsToBounds(true);

  auto title = std::make_shared<ui::Label>(ui::Rect{{0, 18}, {kWidth, 24}});
  title->setText("温馨提示");
  title->setFont(ui::Font::boldSystem(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  addSubview(title);

  auto message = std::make_shared<ui::Label>(ui::Rect{{20, 52}, {kWidth - 40, 50}});
  message->setText("发现新版本，请更新后继续游戏");
  message->setFont(ui::Font::system(15));
  message->setTextColor(ui::Color::hex("#666666"));
  message->setTextAlignment(ui::TextAlignment::Center);
  message->setNumberOfLines(0);
  addSubview(message);

  // The button is inset 20 points on each side (280 - 40 = 240 wide) and its top sits at 170 - 58
  // = 112, so it ends 18 points above the bottom.
  button_ = ui::Button::make(ui::ButtonType::Custom, {{20, kHeight - 58}, {kWidth - 40, 40}});
  button_->setTitle("立即更新");
  button_->setTitleColor(ui::Color::white(1));
  button_->setBackgroundColor(ui::Color::hex("#6137E7"));
  button_->setCornerRadius(20);
  // The button is owned by this view, so the handler holds the view weakly; a strong capture would
  // keep view and button alive through each other.
  std::weak_ptr<QNUpdateView> weak = std::static_pointer_cast<QNUpdateView>(shared_from_this());
  button_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->goToUrl();
      },
      ui::kControlEventTouchUpInside);
  addSubview(button_);
}

void QNUpdateView::goToUrl() { Application::shared().openURL(updateUrl_); }

}  // namespace zentu
