/*
 * A base screen that builds a back button on load and routes it to popAction(). It also offers
 * helpers for the navigation bar, a title view with an icon, and the content's top offset.
 * leftBtn_ exists only after viewDidLoad() has run, and hiddenLeftBtn() forces that load.
 */
#include "channel/ui/QNBaseVC.h"

#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

namespace {

constexpr double kTitleImageSize = 20;
constexpr double kTitleGap = 5;

}  // namespace

QNBaseVC::QNBaseVC() = default;

std::shared_ptr<ui::Button> QNBaseVC::barButton(const std::string& imageName, std::function<void()> action) {
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, kBarButtonSize, kBarButtonSize));
  button->setImage(ui::Image::named(imageName));
  // The action is moved into the handler, so each button owns its own copy.
  button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::kControlEventTouchUpInside);
  return button;
}

void QNBaseVC::viewDidLoad() {
  // The screen is held weakly so the button's handler, kept by this screen's navigation item, does
  // not keep the screen alive. The cast reaches popAction(), which subclasses may override.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  leftBtn_ = barButton(kBackImageName, [weak] {
    if (auto self = std::dynamic_pointer_cast<QNBaseVC>(weak.lock())) self->popAction();
  });
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(leftBtn_));
}

void QNBaseVC::popAction() {
  auto* nav = navigationController();
  // With more than one controller on the stack, this screen is popped. A root screen dismisses the
  // whole navigation controller instead, and a screen with no navigation controller dismisses
  // itself.
  if (nav && nav->viewControllers().size() > 1) {
    nav->popViewController(true);
    return;
  }
  if (nav) {
    nav->dismissViewController(true);
    return;
  }
  dismissViewController(true);
}

void QNBaseVC::hiddenNavBar(bool hidden) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(hidden, false);
}

void QNBaseVC::SetBarTitleViewWithTitle(const std::string& title, const std::string& imageName) {
  auto label = std::make_shared<ui::Label>();
  label->setText(title);
  label->setFont(ui::Font::systemWithWeight(18, ui::FontWeight::Medium));
  label->setTextColor(ui::Color::black());
  label->sizeToFit();
  auto image = imageName.empty() ? nullptr : ui::Image::named(imageName);
  // Example: a label sized to 80 x 22 with an image gives imageWidth 25 and height 22. The box is
  // then 105 x 22, with the icon at y 1 and the label at x 25, y 0.
  double imageWidth = image ? kTitleImageSize + kTitleGap : 0;
  double height = std::max(label->height(), kTitleImageSize);
  auto box = std::make_shared<ui::View>(ui::Rect(0, 0, imageWidth + label->width(), height));
  box->setBackgroundColor(std::nullopt);
  if (image) {
    auto icon = std::make_shared<ui::ImageView>(image);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon->setFrame(ui::Rect(0, (height - kTitleImageSize) / 2, kTitleImageSize, kTitleImageSize));
    box->addSubview(icon);
  }
  label->setFrame(ui::Rect(imageWidth, (height - label->height()) / 2, label->width(), label->height()));
  box->addSubview(label);
  // The plain title is set as well as the custom title view.
  navigationItem().setTitle(title);
  navigationItem().setTitleView(box);
}

double QNBaseVC::contentTop() const {
  auto* nav = navigationController();
  if (!nav || nav->isNavigationBarHidden()) return 0;
  // Content starts below the safe-area top inset plus the bar's fixed height. With a hidden bar or
  // no navigation controller it starts at 0.
  return ui::Screen::safeAreaInsets().top + ui::NavigationBar::kHeight;
}

void QNBaseVC::hiddenLeftBtn() {
  // The back button is made in viewDidLoad(), so loading the view first means a call made before
  // the screen shows still has a button to hide.
  loadViewIfNeeded();
  if (leftBtn_) leftBtn_->setHidden(true);
  navigationItem().setHidesBackButton(true);
}

}  // namespace zentu
