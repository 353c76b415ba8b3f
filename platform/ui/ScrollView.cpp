/*
 * Moves a scroll view's content by changing its bounds origin in response to finger drags. The pan
 * recogniser's states call beginDrag, dragTo and endDrag: dragTo rubber-bands the offset past the
 * edges, and endDrag settles on a clamped or paged target. An installed refresh header or footer
 * adds room through adjustedContentInset, and every clamp uses the min and max offsets derived
 * from it. End-of-deceleration and end-of-animation reports are posted on the main queue with a
 * motion_ number, so any later drag or scroll makes an earlier pending report drop itself.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/MainQueue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"

namespace zentu::ui {

namespace {
// The pan of a scroll view: fails when the finger first moves along an axis the
// view neither scrolls nor bounces along, leaving the drag to a view around it.
class ScrollPan : public PanGestureRecognizer {
 public:
  // The pan may fail only while still Possible: at the first move reaching kHysteresis, if the
  // owning scroll view would not move along that direction. A pan on a view that is not a
  // ScrollView fails there too. Once it has begun, moves go straight to the base class.
  void touchesMoved(const Touch& touch) override {
    if (state() == GestureState::Possible) {
      touch_ = touch;
      Point t = translationInView(nullptr);
      auto* owner = dynamic_cast<ScrollView*>(view());
      if (std::hypot(t.x, t.y) >= kHysteresis && (!owner || !owner->acceptsDrag(t))) {
        setState(GestureState::Failed);
        return;
      }
    }
    PanGestureRecognizer::touchesMoved(touch);
  }
};
}  // namespace

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(Rect frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<ScrollPan>();
  // On Began the content is dragged to the current translation at once, so the travel made before
  // recognition is not lost.
  pan_->addTarget([](GestureRecognizer& g) {
    auto* self = dynamic_cast<ScrollView*>(g.view());
    if (!self) return;
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    switch (g.state()) {
      case GestureState::Began:
        self->beginDrag();
        self->dragTo(pan.translationInView(nullptr));
        break;
      case GestureState::Changed: self->dragTo(pan.translationInView(nullptr)); break;
      case GestureState::Ended:
      case GestureState::Cancelled: self->endDrag(); break;
      default: break;
    }
  });
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size s) {
  contentSize_ = s;
  placeRefreshControls();
}

void ScrollView::setContentInset(EdgeInsets e) {
  inset_ = e;
  placeRefreshControls();
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  pan_->setEnabled(on);
}

// Example: a top inset of 10 and a refreshing header 50 high give a top of 60, so the minimum
// offset y is -60.
EdgeInsets ScrollView::adjustedContentInset() const {
  EdgeInsets e = inset_;
  if (header_ && header_->isRefreshing()) e.top += header_->height();
  if (footer_ && !footer_->isHidden()) e.bottom += footer_->height();
  return e;
}

Point ScrollView::minContentOffset() const {
  EdgeInsets e = adjustedContentInset();
  return Point{-e.left, -e.top};
}

// Never below the minimum. Example: content 300 high in a view 500 high with no insets gives 300 -
// 500 = -200, which is below 0, so the maximum is 0 and the view does not scroll vertically.
Point ScrollView::maxContentOffset() const {
  Point lo = minContentOffset();
  EdgeInsets e = adjustedContentInset();
  return Point{std::max(lo.x, contentSize_.width + e.right - width()),
               std::max(lo.y, contentSize_.height + e.bottom - height())};
}

Point ScrollView::clamp(Point p) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  return Point{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// The change is tested before setBounds, so the hooks and the delegate run only when the origin
// actually moves. An animated call still jumps at once; it only schedules the end report, which is
// skipped if motion_ has moved on or the view is gone.
void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  bool changed = b.origin != offset;
  b.origin = offset;
  setBounds(b);
  if (changed) {
    didScroll();
    updatePulling();
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
  }
  if (!animated) return;
  std::uint64_t id = ++motion_;
  std::weak_ptr<View> weak = weak_from_this();
  MainQueue::main().postAfter(kScrollAnimationDuration, [weak, id] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || self->motion_ != id) return;
    if (auto d = self->scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

bool ScrollView::scrollsAlong(bool vertical) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  return vertical ? hi.y > lo.y : hi.x > lo.x;
}

// A refresh header or footer makes the view bounce vertically even when the content fits.
bool ScrollView::bouncesAlong(bool vertical) const {
  if (!bounces_) return false;
  if (scrollsAlong(vertical)) return true;
  return vertical ? (alwaysBounceV_ || header_ || footer_) : alwaysBounceH_;
}

bool ScrollView::acceptsDrag(Point t) const {
  if (!scrollEnabled_) return false;
  // A tie counts as vertical: a translation of (5, 5) is judged along y.
  bool vertical = std::fabs(t.y) >= std::fabs(t.x);
  return scrollsAlong(vertical) || bouncesAlong(vertical);
}

// On an axis that neither scrolls nor bounces, the offset stays at the drag start. Otherwise, past
// an edge the overshoot is scaled by kRubberBand when bouncing, or cut at the edge when not.
// Example: a minimum of 0 and a raw value of -40 give -20 when bouncing and 0 when not.
Point ScrollView::rubberBand(Point raw) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  auto axis = [this](double v, double start, double low, double high, bool vertical) {
    bool bounce = bouncesAlong(vertical);
    if (!bounce && !scrollsAlong(vertical)) return start;
    if (v < low) return bounce ? low - (low - v) * kRubberBand : low;
    if (v > high) return bounce ? high + (v - high) * kRubberBand : high;
    return v;
  };
  return Point{axis(raw.x, dragStart_.x, lo.x, hi.x, false), axis(raw.y, dragStart_.y, lo.y, hi.y, true)};
}

void ScrollView::beginDrag() {
  dragging_ = true;
  decelerating_ = false;
  // Bumping motion_ voids any pending deceleration or animation report.
  ++motion_;
  dragStart_ = contentOffset();
  dragTranslation_ = Point{0, 0};
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point translation) {
  if (!dragging_) return;
  dragTranslation_ = translation;
  // The content moves opposite to the finger: a start offset of 100 with the finger moving down by
  // 30 gives a raw offset of 70.
  setContentOffset(rubberBand(Point{dragStart_.x - translation.x, dragStart_.y - translation.y}), false);
}

// Toggles only between Idle and Pulling while dragging. Example: with no top inset and a header 50
// high, an offset of -60 pulls 60 and marks Pulling; moving back to -40 returns it to Idle. A
// refreshing footer keeps the header Idle.
void ScrollView::updatePulling() {
  if (!dragging_ || !header_ || header_->isHidden()) return;
  RefreshState s = header_->refreshState();
  if (s != RefreshState::Idle && s != RefreshState::Pulling) return;
  bool footerBusy = footer_ && footer_->isRefreshing();
  double pulled = -inset_.top - contentOffset().y;
  header_->setRefreshState(!footerBusy && pulled >= header_->height() ? RefreshState::Pulling : RefreshState::Idle);
}

void ScrollView::endDrag() {
  if (!dragging_) return;
  // The strong reference keeps the view alive while delegate calls and control actions run below.
  auto keep = weak_from_this().lock();
  dragging_ = false;
  // Letting go decides which refresh control starts: a header pulled far enough,
  // else a footer at the bottom edge after pushing the content up.
  std::shared_ptr<RefreshControl> fire;
  bool headerBusy = header_ && header_->isRefreshing();
  bool footerBusy = footer_ && footer_->isRefreshing();
  // The state changes before the target is computed, so adjustedContentInset already counts a
  // header that has just started refreshing.
  if (header_ && header_->refreshState() == RefreshState::Pulling) {
    header_->setRefreshState(footerBusy ? RefreshState::Idle : RefreshState::Refreshing);
    if (!footerBusy) fire = header_;
  } else if (footer_ && !footer_->isHidden() && footer_->refreshState() == RefreshState::Idle && !headerBusy &&
             dragTranslation_.y < 0 && contentOffset().y >= maxContentOffset().y - 0.5) {
    // Reached only when the header was not pulling, the footer is shown and idle, no header is
    // refreshing, the finger moved up, and the offset is within half a point of the bottom limit.
    footer_->setRefreshState(RefreshState::Refreshing);
    fire = footer_;
  }
  Point target;
  if (paging_) {
    // Pages count from the drag start, so one drag moves at most one page. Example: width 320,
    // start at 320, finger moving left 50 gives a delta of 50 and index 1 + 1 = 2, so the target
    // is 640 if the maximum allows it. Travel under 1 point stays on the start page.
    auto page = [](double from, double delta, double size, double lo, double hi) {
      if (size <= 0 || std::fabs(delta) < 1) return std::clamp(from, lo, hi);
      double index = std::round(from / size) + (delta > 0 ? 1 : -1);
      return std::clamp(index * size, lo, hi);
    };
    Point lo = minContentOffset(), hi = maxContentOffset();
    target = Point{page(dragStart_.x, -dragTranslation_.x, width(), lo.x, hi.x),
                   page(dragStart_.y, -dragTranslation_.y, height(), lo.y, hi.y)};
  } else {
    target = clamp(contentOffset());
  }
  // The final offset is set at once, with no animation; decelerating_ stays true until the
  // scheduled report.
  setContentOffset(target, false);
  decelerating_ = true;
  if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, true);
  scheduleDecelerationEnd();
  // Sent last, after the offset and delegate calls, so the control's handlers see the settled
  // state.
  if (fire) fire->sendActionsForControlEvents(kControlEventValueChanged);
}

void ScrollView::scheduleDecelerationEnd() {
  // Superseding motion_ here means a new drag or scroll before the delay cancels this report.
  std::uint64_t id = ++motion_;
  std::weak_ptr<View> weak = weak_from_this();
  MainQueue::main().postAfter(kDecelerationDuration, [weak, id] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || self->motion_ != id) return;
    self->decelerating_ = false;
    if (auto d = self->scrollDelegate()) d->scrollViewDidEndDecelerating(*self);
  });
}

void ScrollView::swipe(Point translation) {
  if (!scrollEnabled_) return;
  auto keep = weak_from_this().lock();
  // beginDrag must come first, because dragTo does nothing unless dragging_ is set.
  beginDrag();
  dragTo(translation);
  endDrag();
}

template <class T>
void ScrollView::install(std::shared_ptr<T>& slot, std::shared_ptr<T> control) {
  // Installing the same control again does nothing. The old control is removed only if it is still
  // this view's subview. The offset is re-clamped because the room the controls take may have
  // changed, except during a drag.
  if (slot == control) return;
  if (slot && slot->superview().get() == this) slot->removeFromSuperview();
  slot = std::move(control);
  if (slot) addSubview(slot);
  placeRefreshControls();
  if (!dragging_) setContentOffset(clamp(contentOffset()));
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) { install(header_, std::move(header)); }

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) { install(footer_, std::move(footer)); }

void ScrollView::refreshControlDidChange(RefreshControl& control) {
  // Controls not installed here are ignored. During a drag they are only re-placed and the offset
  // is left to the finger.
  if (&control != header_.get() && &control != footer_.get()) return;
  placeRefreshControls();
  if (dragging_) return;
  // A refreshing header is brought into view; room given back is scrolled away.
  Point offset = clamp(contentOffset());
  // Going to the minimum offset reveals the header, since a refreshing header's height is part of
  // the top inset.
  if (&control == header_.get() && header_->isRefreshing()) offset.y = minContentOffset().y;
  setContentOffset(offset);
}

void ScrollView::placeRefreshControls() {
  // The header sits just above the top inset: a header 50 high with a top inset of 10 gets y =
  // -60. The footer sits under the content plus the bottom inset.
  if (header_) header_->setFrame(Rect(0, -inset_.top - header_->height(), width(), header_->height()));
  if (footer_) footer_->setFrame(Rect(0, contentSize_.height + inset_.bottom, width(), footer_->height()));
}

void ScrollView::layoutSubviews() { placeRefreshControls(); }

}  // namespace zentu::ui
