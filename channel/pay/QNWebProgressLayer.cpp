/*
 * Animates a thin orange bar inside a screen-wide view. startLoad restarts it at zero and runs a
 * repeating timer that calls grow, and grow stops the timer at kWaitAt. finishedLoad fills the bar
 * and queues a delayed hide. A generation counter ties each hide to its own load, so a quick
 * restart is not hidden by the previous load's delayed hide.
 */
#include "channel/pay/QNWebProgressLayer.h"

#include <algorithm>

#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/ui/App.h"

namespace zentu {

namespace {
const ui::Color kOrange = ui::Color::rgba(1.0, 0.498, 0, 1);
// Past this share, growth slows from 0.01 to 0.001 per tick.
constexpr double kSlowFrom = 0.8;
// The bar stops here until the page finishes, so it never looks complete early.
constexpr double kWaitAt = 0.97;
}  // namespace

std::shared_ptr<QNWebProgressLayer> QNWebProgressLayer::make(double top) {
  auto line = std::make_shared<QNWebProgressLayer>();
  // The width is fixed at the screen width at creation; later layout changes only the frame's top.
  line->setFrame(ui::Rect(0, top, ui::Screen::bounds().size.width, kHeight));
  // Touches pass through to the page below.
  line->setUserInteractionEnabled(false);
  line->bar_ = std::make_shared<ui::View>(ui::Rect(0, 0, 0, kHeight));
  line->bar_->setBackgroundColor(kOrange);
  line->addSubview(line->bar_);
  line->setHidden(true);
  return line;
}

QNWebProgressLayer::~QNWebProgressLayer() { stopTimer(); }

void QNWebProgressLayer::startLoad() {
  // Bumping the generation makes any pending hide from an earlier finishedLoad a no-op.
  ++generation_;
  stopTimer();
  setProgress(0);
  setHidden(false);
  loading_ = true;
  std::weak_ptr<QNWebProgressLayer> weak = std::static_pointer_cast<QNWebProgressLayer>(shared_from_this());
  timer_ = Timer::scheduled(kStep, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->grow();
  });
}

void QNWebProgressLayer::grow() {
  // From 0, roughly 80 ticks (about 2.4 s) reach 0.8, then about 170 slower ticks (about 5 s)
  // reach the 0.97 cap.
  setProgress(std::min(kWaitAt, progress_ + (progress_ >= kSlowFrom ? 0.001 : 0.01)));
  if (progress_ >= kWaitAt) stopTimer();  // waits for the page without ticking
}

void QNWebProgressLayer::finishedLoad() {
  // Only the first end after a start counts; repeated finish or fail callbacks are ignored.
  if (!loading_) return;
  loading_ = false;
  stopTimer();
  setProgress(1);
  std::weak_ptr<QNWebProgressLayer> weak = std::static_pointer_cast<QNWebProgressLayer>(shared_from_this());
  // The hide checks this against the current generation when it fires, 0.25 s later.
  const unsigned generation = generation_;
  MainQueue::main().postAfter(kHideDelay, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    self->setHidden(true);
    self->setProgress(0);
  });
}

void QNWebProgressLayer::setProgress(double progress) {
  progress_ = progress;
  // The bar width is the view width times the share: 375 × 0.5 gives 187.5 points.
  bar_->setFrame(ui::Rect(0, 0, width() * progress_, kHeight));
}

void QNWebProgressLayer::stopTimer() {
  // Invalidated before being dropped, so the platform stops firing the timer as well.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace zentu
