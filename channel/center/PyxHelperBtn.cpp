/*
 * Implements the floating assistant in three parts that share the singleton's state. Placement and
 * dragging keep the centre, the cached window size, status_ and the docked look in step. The user
 * centre opens a separate window and hides the button while that window is up. The heartbeat
 * reports online time through QNLoginAPI and may end play with the game-over screen. A generation
 * number lets replies from a replaced or stopped heartbeat be ignored.
 */
#include "channel/center/PyxHelperBtn.h"

#include <cstdlib>

#include "channel/core/QNLoginAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxWindowManager.h"
#include "channel/ui/QNImage.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "platform/Timer.h"
#include "platform/ui/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu {
namespace {

// atof reads the leading number: "11.4" gives 11.4, "17.0.1" gives 17.0, and text with no number
// gives 0, which fails every check.
bool systemAtLeast(double version) { return std::atof(Device::current().systemVersion().c_str()) >= version; }

// Distances are compared as the platform's single-precision geometry does.
float single(double value) { return static_cast<float>(value); }

}  // namespace

PyxHelperBtn::PyxHelperBtn() : ui::Button(ui::ButtonType::Custom) {}

std::shared_ptr<PyxHelperBtn> PyxHelperBtn::shared() { return Singleton<PyxHelperBtn>::shared(); }

std::shared_ptr<PyxHelperBtn> PyxHelperBtn::self() {
  return std::static_pointer_cast<PyxHelperBtn>(shared_from_this());
}

void PyxHelperBtn::show() { shared()->showButton(); }

void PyxHelperBtn::hide() {
  // The existence check keeps hide from creating the singleton just to hide it.
  if (Singleton<PyxHelperBtn>::exists()) shared()->setHidden(true);
}

void PyxHelperBtn::stopHeartbeat() {
  if (Singleton<PyxHelperBtn>::exists()) shared()->stopTimer();
}

void PyxHelperBtn::showButton() {
  // If no window is on screen yet, place returns with placed_ still false, so a later show tries
  // again.
  if (!placed_) place();
  if (isHidden()) setHidden(false);
  if (auto parent = superview()) parent->bringSubviewToFront(self());
}

// The button is placed in the window on screen when it is first shown: the
// size of that window is taken once and kept.
void PyxHelperBtn::place() {
  auto window = PyxWindowManager::topVisibleWindow();
  if (!window) return;  // nothing to draw into yet: the next show tries again
  placed_ = true;
  keyWindowWidth_ = window->width();
  keyWindowHeight_ = window->height();
  // The origin x of W - 30 puts half of the 60-wide button past the right edge, giving centre (W,
  // 30 + 45) = (W, 75).
  setFrame(ui::Rect(keyWindowWidth_ - kWidth / 2, 30, kWidth, kHeight));
  imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  setLook(Look::Right);
  window->addSubview(self());
  // Status 0 disables the pull-in, so the button stays half hidden.
  setStatus(0);
  std::weak_ptr<PyxHelperBtn> weak = self();
  addTarget(
      [weak](ui::Control&) {
        if (auto button = weak.lock()) button->endDo();
      },
      ui::kControlEventTouchUpInside);
  recordScreenStatus();
}

void PyxHelperBtn::setLook(Look look) {
  switch (look) {
    case Look::Right:
      // The right inset of 30 keeps the image in the left half, the half still on screen when
      // docked right.
      setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 30});
      setImage(sdkImageNamed("qn_suIcon_right.png"));
      // An alpha of exactly 0.5 marks a docked look, which touchesMoved tests; the free look uses
      // 0.51 so it never matches.
      setAlpha(0.5);
      break;
    case Look::Left:
      setImageEdgeInsets(ui::EdgeInsets{0, 30, 0, 0});
      setImage(sdkImageNamed("qn_suIcon_left.png"));
      setAlpha(0.5);
      break;
    case Look::Free:
      setAlpha(0.51);
      setImage(sdkImageNamed("qn_suIcon_center.png"));
      setImageEdgeInsets(ui::EdgeInsets{});
      break;
  }
}

// The image is fitted into the part of the button its insets leave (the half
// that stays on screen when docked).
void PyxHelperBtn::layoutSubviews() {
  ui::Button::layoutSubviews();
  // For example, 60 x 90 with a right inset of 30 gives an image frame of (0, 0, 30, 90).
  imageView()->setFrame(ui::Rect(0, 0, width(), height()).inset(imageEdgeInsets()));
}

void PyxHelperBtn::setStatus(int status) {
  status_ = status;
  moveWhenTouchToChangesStatus();
}

void PyxHelperBtn::recordScreenStatus() {
  // Taller than wide counts as portrait (1); equal sides count as landscape (0).
  screenFlag_ = keyWindowHeight_ > keyWindowWidth_ ? 1 : 0;
  moveWhenTouchToChangesStatus();
}

void PyxHelperBtn::touchesMoved(const ui::Touches& touches) {
  if (touches.empty()) return;
  const ui::Touch& touch = touches.front();
  auto parent = superview();
  const ui::Point p = touch.locationInView(parent.get());
  // Stage 0 only arms the tracking, so a single move never drags.
  if (touchCount_ == 0) {  // the first move only counts
    touchCount_ = 1;
    return;
  }
  if (touchCount_ == 1) {
    // For example, with the centre at (W, 75), a finger 20 points away keeps the touch a tap; at
    // 35 points the drag starts and stays started.
    if (single(ui::distance(center(), p)) < single(kTapSlop)) return;  // still a tap
    touchCount_ = 2;
  }
  // Only a touch that began on the button itself drags it.
  if (touch.view.lock().get() != this) return;
  if (alpha() == 0.5) setLook(Look::Free);  // exactly 0.5: docked left or right
  isMoving_ = true;
  btnAnimations_ = kEdgeNone;
  // Each move animates the centre toward the finger at kMoveSpeed.
  starMoveToCenter(p);
}

void PyxHelperBtn::endDo() {
  // Reset first, so the next touch starts again as a possible tap.
  touchCount_ = 0;
  recordScreenStatus();
  if (!isMoving_) {
    doShowHelperVC();
    return;
  }
  isMoving_ = false;
  btnAnimations_ = checkingDirection();
  startAnimation(btnAnimations_);
}

// Right is tested first, then left, then bottom (strictly below 60), then top. Near a corner, the
// smaller distance wins. With W = 375, H = 812: centre (350, 790) has dR 25 and dB 22, so bottom;
// centre (30, 20) has y < x, so top; centre (200, 40) is top.
int PyxHelperBtn::checkingDirection() const {
  const float x = single(center().x);
  const float y = single(center().y);
  const float dR = single(keyWindowWidth_ - center().x);
  const float dB = single(keyWindowHeight_ - center().y);
  const float limit = single(kEdgeThreshold);
  if (dR <= limit) {
    if (dB < dR) return kEdgeBottom;
    return y < dR ? kEdgeTop : kEdgeRight;
  }
  if (x <= limit) {
    if (y < x) return kEdgeTop;
    return x > dB ? kEdgeBottom : kEdgeLeft;
  }
  if (dB < limit) return kEdgeBottom;
  return y < limit ? kEdgeTop : kEdgeNone;
}

void PyxHelperBtn::startAnimation(int edge) {
  // Dropped away from edges: status 1 runs the pull-in check, which moves nothing unless the
  // centre lies exactly on an edge.
  if (edge == kEdgeNone) {
    setStatus(1);  // stays where it was dropped, fully visible
    return;
  }
  // Status 0 before docking, so the pull-in does not undo the snap.
  setStatus(0);
  ui::View::animate(kSnapDuration, [this, edge] {
    const double W = keyWindowWidth_, H = keyWindowHeight_;
    switch (edge) {
      case kEdgeLeft: {
        auto key = ui::App::shared().keyWindow();
        const bool bottomInset = key && key->safeAreaInsets().bottom > 0;
        // Landscape on a device with a bottom safe-area inset stops at x = 60 instead of docking
        // half hidden.
        if (systemAtLeast(11.0) && bottomInset && screenFlag_ == 0) {
          // Landscape with a home indicator: fully visible, clear of the rounded corner.
          setCenter(ui::Point{60, center().y});
          setStatus(1);
        } else {
          setCenter(ui::Point{0, center().y});
          setLook(Look::Left);
        }
        break;
      }
      case kEdgeTop:
        // Only landscape docks half hidden at the top; portrait stops fully visible at y = 60 and
        // counts as no edge.
        if (screenFlag_ == 0) {
          setCenter(ui::Point{center().x, 0});
        } else {
          setCenter(ui::Point{center().x, 60});
          btnAnimations_ = kEdgeNone;
          setStatus(1);
        }
        break;
      case kEdgeRight:
        setCenter(ui::Point{W, center().y});
        setLook(Look::Right);
        break;
      case kEdgeBottom:
        setCenter(ui::Point{center().x, H});
        break;
      default:
        break;
    }
  });
}

void PyxHelperBtn::starMoveToCenter(ui::Point target) {
  // The duration grows with distance: 300 points take 300 / 600 = 0.5 s.
  const double duration = single(ui::distance(center(), target)) / kMoveSpeed;
  ui::View::animate(duration, [this, target] { setCenter(target); });
}

void PyxHelperBtn::moveWhenTouchToChangesStatus() {
  if (status_ != 1) return;
  const double W = keyWindowWidth_, H = keyWindowHeight_;
  // The tests use exact equality, so only a centre set exactly onto an edge (as docking does) is
  // pulled 60 points inward.
  if (center().x == 0) starMoveToCenter(ui::Point{60, center().y});
  if (center().x == W) starMoveToCenter(ui::Point{W - 60, center().y});
  if (center().y == H) starMoveToCenter(ui::Point{center().x, H - 60});
  if (center().y == 0) starMoveToCenter(ui::Point{center().x, 60});
}

// ---- the user centre ----

void PyxHelperBtn::doShowHelperVC() {
  auto& links = QNScreenLinks::shared();
  // Without a linked user centre, a tap only logs.
  if (!links.presentUserCenter) {
    logLine("QNLog：用户中心未接入");
    return;
  }
  auto window = ui::Window::create(ui::Screen::bounds());
  window->setBackgroundColor(ui::Color::whiteColor());
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  PyxWindowManager::markInterfaceWindow(*window);
  // keyWindow_ keeps the window alive while it is open; the button is hidden until back asks to
  // show it again.
  keyWindow_ = window;
  setHidden(true);

  std::weak_ptr<PyxHelperBtn> weak = self();
  // Logout reports ("注销", "-9") through the failure callback, stops the heartbeat and closes the
  // window; the button stays hidden.
  auto logout = [weak] {
    auto button = weak.lock();
    if (!button) return;
    if (auto failed = button->FailedBlock_) failed("注销", "-9");
    button->stopTimer();
    button->destoryWindow();  // the button stays hidden
  };
  auto back = [weak](bool showAgain) {
    auto button = weak.lock();
    if (!button) return;
    button->destoryWindow();
    // The button returns only when asked to and when suspension is not hidden.
    if (showAgain && !ShareVale::sharedInstance().isHideSuspend()) button->showButton();
  };
  links.presentUserCenter(root, logout, back);
}

void PyxHelperBtn::destoryWindow() {
  // The local copy keeps this window alive through the fade, even if keyWindow_ changes meanwhile.
  auto window = keyWindow_;
  if (!window) return;
  std::weak_ptr<PyxHelperBtn> weak = self();
  ui::View::animate(
      kWindowFadeDuration, [&window] { window->setBackgroundColor(ui::Color::clear()); },
      [weak, window](bool) {
        if (auto root = window->rootViewController()) root->removeFromParentViewController();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        // keyWindow_ is cleared only if it still holds this window, so a window opened during the
        // fade is kept.
        if (auto button = weak.lock(); button && button->keyWindow_ == window) button->keyWindow_.reset();
      });
}

// ---- the online-time heartbeat ----

void PyxHelperBtn::startTimer() {
  logLine("开启定时器");
  requestTimer();
}

void PyxHelperBtn::requestTimer() {
  stopTimer();
  // Each start gets a new generation number, which its replies carry back.
  const unsigned long heartbeat = ++heartbeat_;
  auto fires = std::make_shared<int>(0);  // touched on the main queue only
  std::weak_ptr<PyxHelperBtn> weak = self();
  timer_ = TimerSource::create(0, kHeartbeatInterval, [weak, fires, heartbeat] {
    if (weak.expired()) return;
    // The first fire (at 0 s) only counts; uploads follow at 120 s, 240 s and so on.
    if (*fires >= 1) {
      QNLoginAPI::doUploadUserOlineTimeBlock([weak, heartbeat](const std::string& message) {
        if (auto button = weak.lock()) button->heartbeatStopped(heartbeat, message);
      });
    }
    ++*fires;
  });
  timer_->resume();
}

void PyxHelperBtn::stopTimer() {
  if (!timer_) return;
  timer_->cancel();
  timer_.reset();
}

void PyxHelperBtn::heartbeatStopped(unsigned long heartbeat, const std::string& message) {
  // A reply for a heartbeat that was stopped or replaced meanwhile ends nothing.
  if (!timer_ || timer_->isCancelled() || heartbeat != heartbeat_) return;
  // The timer is cancelled but kept, so a second reply finds it cancelled and returns.
  timer_->cancel();
  auto& links = QNScreenLinks::shared();
  // With no game-over screen linked, the heartbeat simply stays stopped.
  if (!links.showGameOver) return;
  std::weak_ptr<PyxHelperBtn> weak = self();
  // Leaving the game-over screen hides the button, posts the destroyed notification, sets login
  // style 2, reports the logout and clears the timer.
  links.showGameOver(message, [weak] {
    auto button = weak.lock();
    if (!button) return;
    button->setHidden(true);
    NotificationCenter::defaultCenter().post(kViewDestroyedNotification);
    ShareVale::sharedInstance().setLoginStyle(2);
    if (auto failed = button->FailedBlock_) failed("注销", "-9");
    button->stopTimer();
  });
}

}  // namespace zentu
