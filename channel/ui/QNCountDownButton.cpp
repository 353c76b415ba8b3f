/*
 * A button that counts down in one-second steps. startWithSecond() schedules a repeating timer,
 * and each tick() lowers second_ and retitles the button. The tick that finds one second left
 * calls stop(), which restores second_ to the total and shows the finish title. The change and
 * finish blocks let callers choose the titles. startSmsCountDown() installs blocks that keep the
 * button disabled while counting and re-enable it at the end.
 */
#include "channel/ui/QNCountDownButton.h"

#include "platform/Timer.h"
#include "platform/ui/Label.h"

namespace zentu {

std::string smsCountingTitle(int second) { return "剩余" + std::to_string(second) + "秒"; }

QNCountDownButton::QNCountDownButton(ui::Rect frame) : ui::Button(ui::ButtonType::Custom, frame) {
  setTitle(std::string(kIdleTitle));
  setTitleColor(ui::Color::hex("#FF8A00"));
  // The grey disabled colour is what the count shows while startSmsCountDown() keeps the button
  // disabled.
  setTitleColor(ui::Color::hex("#999999"), ui::kControlStateDisabled);
  titleLabel()->setFont(ui::Font::system(13));
}

std::shared_ptr<QNCountDownButton> QNCountDownButton::make(ui::Rect frame) {
  return std::make_shared<QNCountDownButton>(frame);
}

QNCountDownButton::~QNCountDownButton() {
  // This stops a timer that could otherwise still fire after the button is gone.
  if (timer_) timer_->invalidate();
}

bool QNCountDownButton::isCounting() const { return timer_ && timer_->isValid(); }

void QNCountDownButton::setNormalTitle(const std::string& title) { setTitle(title, ui::kControlStateNormal); }

void QNCountDownButton::startWithSecond(int totalSecond) {
  // Any running count is dropped first, so a restart never leaves two timers.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (totalSecond < 1) {
    // Nothing to count: finish at once rather than counting below zero.
    second_ = totalSecond_ = 0;
    setNormalTitle(didFinishedBlock_ ? didFinishedBlock_(*this, 0) : std::string(kAgainTitle));
    return;
  }
  second_ = totalSecond;
  totalSecond_ = totalSecond;
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = Timer::scheduled(1.0, true, [weak](Timer& timer) {
    auto self = std::dynamic_pointer_cast<QNCountDownButton>(weak.lock());
    // The button is gone, so the timer stops itself.
    if (!self) {
      timer.invalidate();
      return;
    }
    self->tick();
  });
}

void QNCountDownButton::tick() {
  // With 3 seconds, ticks one and two show 2 and 1, and the third tick calls stop().
  if (second_ != 1) {
    --second_;
    setNormalTitle(didChangeBlock_ ? didChangeBlock_(*this, second_) : std::to_string(second_) + "秒");
    return;
  }
  stop();
}

void QNCountDownButton::stop() {
  // This does nothing when no count is running, so the finish title is set once per count.
  if (!timer_ || !timer_->isValid()) return;
  timer_->invalidate();
  timer_.reset();
  second_ = totalSecond_;
  setNormalTitle(didFinishedBlock_ ? didFinishedBlock_(*this, totalSecond_) : std::string(kAgainTitle));
}

void QNCountDownButton::addToucheHandler(TouchedBlock block) {
  touchedDownBlock_ = std::move(block);
  // The target is added only once; later calls just replace the block.
  if (touchTargetAdded_) return;
  touchTargetAdded_ = true;
  addTarget(
      [](ui::Control& sender) {
        auto& self = static_cast<QNCountDownButton&>(sender);
        if (self.touchedDownBlock_) self.touchedDownBlock_(self, self.tag());
      },
      ui::kControlEventTouchUpInside);
}

void QNCountDownButton::startSmsCountDown(int seconds) {
  setEnabled(false);
  // The first title is set at once because the first tick comes a second later. A count below 1
  // finishes at once, and the finish block then re-enables the button.
  setNormalTitle(smsCountingTitle(seconds));
  didChange([](QNCountDownButton&, int second) { return smsCountingTitle(second); });
  didFinished([](QNCountDownButton& button, int) {
    button.setEnabled(true);
    return std::string(kAgainTitle);
  });
  startWithSecond(seconds);
}

void QNCountDownButton::sendFailed() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // The installed change and finish blocks stay in place. The title goes back to the idle text,
  // not the again text.
  second_ = totalSecond_;
  setEnabled(true);
  setNormalTitle(kIdleTitle);
}

}  // namespace zentu
