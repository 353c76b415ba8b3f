#include "channel/center/QNSuTabBarVC.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNSuTabBarVC> QNSuTabBarVC::make(std::function<void()> logoutBlock,
                                                 std::function<void(bool)> backBlock) {
  auto vc = std::make_shared<QNSuTabBarVC>();
  vc->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  vc->setLogoutBlock(std::move(logoutBlock));
  vc->setBackBlock(std::move(backBlock));
  return vc;
}

void QNSuTabBarVC::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  const double width = root->width();

  auto title = std::make_shared<ui::Label>(ui::Rect(0, 80, width, 30));
  title->setText("用户中心");
  title->setFont(ui::Font::boldSystem(18));
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);

  std::weak_ptr<QNSuTabBarVC> weak = std::static_pointer_cast<QNSuTabBarVC>(shared_from_this());
  auto addButton = [&](const char* text, double y, std::function<void(QNSuTabBarVC&)> action) {
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(40, y, width - 80, 44));
    button->setTitle(text);
    button->setTitleColor(ui::Color::whiteColor());
    button->setBackgroundColor(ui::Color::hex("#6137E7"));
    button->setCornerRadius(22);
    button->addTarget(
        [weak, action](ui::Control&) {
          if (auto self = weak.lock()) action(*self);
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(button);
  };
  addButton("返回游戏", 160, [](QNSuTabBarVC& vc) { vc.goBackToGame(); });
  addButton("退出登录", 224, [](QNSuTabBarVC& vc) { vc.logout(); });
}

void QNSuTabBarVC::goBackToGame() {
  auto keep = shared_from_this();  // closing drops the presenter's hold
  auto back = backBlock_;
  dismissViewController(false);
  if (back) back(true);
}

void QNSuTabBarVC::logout() {
  auto keep = shared_from_this();
  auto done = logoutBlock_;
  dismissViewController(false);
  if (done) done();
}

}  // namespace zentu
