/*
 * Builds the single floating button lazily and drives it through three main-queue handlers. The
 * pan gesture moves it and, on release, snaps it to a side or corner. A rest timer, restarted
 * after each drag, then puts its centre on the screen border and fades it. A tap either pulls a
 * half-hidden button back or, when it is fully shown, runs the click callback. Delayed blocks, the
 * gesture and the tap target all hold the view weakly, and isShowAll_ carries the shown state from
 * the rest step to the tap.
 */
#include "host/ZentuFloatView.h"

#include "platform/MainQueue.h"
#include "platform/Singleton.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu {

namespace {

struct FloatHolder {
  std::shared_ptr<ZentuFloatView> view;
};

bool hasTopInset() { return ui::Screen::safeAreaInsets().top > 0; }

}  // namespace

ZentuFloatView::ZentuFloatView(ui::Rect frame) : ui::View(frame) {}

std::shared_ptr<ZentuFloatView> ZentuFloatView::shareInstance() {
  auto& holder = Singleton<FloatHolder>::instance();
  if (!holder.view) {
    ui::Rect screen = ui::Screen::bounds();
    double W = screen.size.width, H = screen.size.height;
    double y = H / 2;
    // These are frame origins, not centres: the view starts flush with the right edge at
    // mid-height, or at y 20 in landscape with a top inset. For example, 800 x 400 with an inset
    // gives the frame (760, 20, 40, 40).
    if (hasTopInset() && W > H) y = 20;
    holder.view = std::make_shared<ZentuFloatView>(ui::Rect(W - kSize, y, kSize, kSize));
    // This must run after make_shared, because setupControls and the lazy getters use
    // shared_from_this.
    holder.view->setupControls();
  }
  return holder.view;
}

std::shared_ptr<ui::Button> ZentuFloatView::mainBtn() {
  if (!mainBtn_) {
    auto btn = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, kSize, kSize));
    btn->setBackgroundColor(ui::Color::whiteColor());
    btn->setCornerRadius(20);
    btn->setClipsToBounds(true);
    btn->setAlpha(kRestAlpha);
    btn->setTitleColor(ui::Color::black());
    btn->titleLabel()->setFont(ui::Font::system(13));
    btn->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    btn->titleLabel()->setNumberOfLines(0);
    btn->setTitle(std::string("切转\n账号"));
    std::weak_ptr<ZentuFloatView> weak = std::static_pointer_cast<ZentuFloatView>(shared_from_this());
    btn->addTarget(
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->mainBtnClick();
        },
        ui::kControlEventTouchUpInside);
    mainBtn_ = btn;
  }
  return mainBtn_;
}

std::shared_ptr<ui::PanGestureRecognizer> ZentuFloatView::panGesture() {
  if (!panGesture_) {
    std::weak_ptr<ZentuFloatView> weak = std::static_pointer_cast<ZentuFloatView>(shared_from_this());
    panGesture_ = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& pan) {
      if (auto self = weak.lock()) self->ZT_locationChange(pan);
    });
    panGesture_->setDelaysTouchesBegan(false);
  }
  return panGesture_;
}

void ZentuFloatView::setupControls() {
  setTag(kTag);
  if (auto key = ui::App::shared().keyWindow()) {
    if (auto root = key->rootViewController()) root->view()->insertSubview(shared_from_this(), kTag);
  }
  addSubview(mainBtn());
  addGestureRecognizer(panGesture());
  if (hasTopInset()) {
    int orientation = ui::App::shared().statusBarOrientation();
    // With a top inset, landscape-left flags the view as right and landscape-right flags it as
    // left; the flags matter only to the inset band in ZT_changeStatus.
    if (orientation == ui::kInterfaceOrientationLandscapeLeft) {
      isLeft_ = false;
      isRight_ = true;
    } else if (orientation == ui::kInterfaceOrientationLandscapeRight) {
      isLeft_ = true;
      isRight_ = false;
    }
  }
  scheduleRest();
}

void ZentuFloatView::showFloat() { setHidden(false); }
void ZentuFloatView::hideFloat() { setHidden(true); }

void ZentuFloatView::scheduleRest() {
  cancelRest();
  std::weak_ptr<ZentuFloatView> weak = std::static_pointer_cast<ZentuFloatView>(shared_from_this());
  restTask_ = MainQueue::main().postAfter(kRestDelay, [weak] {
    if (auto self = weak.lock()) {
      // Cleared before the rest step, so a later cancelRest does not cancel a task that has
      // already run.
      self->restTask_ = 0;
      self->ZT_changeStatus();
    }
  });
}

void ZentuFloatView::cancelRest() {
  if (restTask_) MainQueue::main().cancel(restTask_);
  restTask_ = 0;
}

void ZentuFloatView::ZT_locationChange(ui::GestureRecognizer& pan) {
  ui::Point location = pan.locationInView(nullptr);
  switch (pan.state()) {
    case ui::GestureState::Began:
      // A drag stops the pending rest and shows the button fully opaque; Changed then puts the
      // centre under the finger in window coordinates.
      cancelRest();
      mainBtn()->setAlpha(1.0);
      break;
    case ui::GestureState::Changed:
      setCenter(location);
      break;
    case ui::GestureState::Ended:
      scheduleRest();
      stateEndedStatus(location);
      break;
    default:
      break;
  }
}

void ZentuFloatView::stateEndedStatus(ui::Point location) {
  ui::Rect screen = ui::Screen::bounds();
  const double W = screen.size.width, H = screen.size.height;
  const double w = width(), h = height();
  const double x = location.x;
  double y = location.y;
  ui::Point target;
  // Each half snaps to its side at the same height, or to a corner when the release is within 40
  // points of the top or bottom. On 800 x 400 with a 40-point view, (100, 30) goes to (20, 20),
  // (10, 200) to (20, 200) and (780, 10) to (780, 20).
  if (x <= W / 2) {
    if (y <= h / 2 + 40 && x >= w / 2 + 20) {
      target = {w / 2, h / 2};
    } else if (y >= H - h / 2 - 40 && x >= w / 2 + 20) {
      target = {w / 2, H - h / 2};
    } else if (x < w / 2 + 20 && y > H - h / 2) {
      target = {w / 2, H - h / 2};
    } else {
      target = {w / 2, y < h / 2 ? h / 2 : y};
    }
  } else {
    if (y <= h / 2 + 40 && x < W - w / 2 - 20) {
      target = {W - w / 2, h / 2};
    } else if (y >= H - 40 - h / 2 && x < W - w / 2 - 20) {
      target = {W - w / 2, H - h / 2};
    } else if (x > W - w / 2 - 20 && y < h / 2) {
      target = {W - w / 2, h / 2};
    } else {
      target = {W - w / 2, y > H - h / 2 ? H - h / 2 : y};
    }
  }
  std::weak_ptr<ZentuFloatView> weak = std::static_pointer_cast<ZentuFloatView>(shared_from_this());
  ui::View::animate(kSnapDuration, [weak, target] {
    if (auto self = weak.lock()) self->setCenter(target);
  });
}

void ZentuFloatView::ZT_changeStatus() {
  isShowAll_ = false;
  ui::Rect screen = ui::Screen::bounds();
  const double W = screen.size.width, H = screen.size.height;
  const double w = width(), h = height();
  const ui::Point c = center();
  double x = c.x, y = c.y;
  bool edgeX = false, edgeY = false;
  // A centre within 20 points of a side or 40 of the top or bottom is put on that border, leaving
  // half the view off screen; for example, (20, 200) becomes (0, 200).
  if (c.x < w / 2 + 20) {
    x = 0;
    edgeX = true;
  } else if (c.x > W - 20 - w / 2) {
    x = W;
    edgeX = true;
  }
  if (c.y < h / 2 + 40) {
    y = 0;
    edgeY = true;
  } else if (c.y > H - 40 - h / 2) {
    y = H;
    edgeY = true;
  }
  const bool inset = hasTopInset();
  // In a corner only the side is used. The height is kept, or set 40 from the top or bottom with a
  // top inset, so the view hides sideways only.
  if (edgeX && edgeY) {
    y = c.y;
    if (inset) y = c.y <= h / 2 + 40 ? 40 : H - 40;
  }
  if (inset) {
    // With a top inset, a view on its flagged side within the middle 200 points of height stops at
    // x 30 or W - 37 instead of the border; on a 400-high screen that band runs from 100 to 300.
    const double bandTop = (H - 200) / 2, bandBottom = bandTop + 200;
    const bool inBand = y >= bandTop && y <= bandBottom;
    if (isLeft_ && x <= W / 2 && inBand) x = 30;
    if (isRight_ && x > W / 2 && inBand) x = W - 37;
  }
  ui::Point target{x, y < 0 ? -y : y};
  auto btn = mainBtn();
  ui::View::animate(kRestFadeDuration, [btn] { btn->setAlpha(kRestAlpha); });
  std::weak_ptr<ZentuFloatView> weak = std::static_pointer_cast<ZentuFloatView>(shared_from_this());
  ui::View::animate(kRestMoveDuration, [weak, target] {
    if (auto self = weak.lock()) self->setCenter(target);
  });
}

void ZentuFloatView::mainBtnClick() {
  mainBtn()->setAlpha(1.0);
  const double W = ui::Screen::bounds().size.width;
  ui::Point c = center();
  // A centre exactly at x 0 or W is the half-hidden state left by ZT_changeStatus, so the tap
  // pulls the view fully on screen instead of running the callback.
  if (c.x == 0) {
    setCenter({width() / 2, c.y});
    isShowAll_ = true;
  } else if (c.x == W) {
    setCenter({W - width() / 2, c.y});
    isShowAll_ = true;
  } else if (isShowAll_ && clickBlock_) {
    clickBlock_();
  }
}

}  // namespace zentu
