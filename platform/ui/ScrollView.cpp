#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/MainQueue.h"

namespace zentu::ui {

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

Point ScrollView::minContentOffset() const { return Point{-inset_.left, -inset_.top}; }

Point ScrollView::maxContentOffset() const {
  Point lo = minContentOffset();
  return Point{std::max(lo.x, contentSize_.width + inset_.right - width()),
               std::max(lo.y, contentSize_.height + inset_.bottom - height())};
}

Point ScrollView::clamp(Point p) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  return Point{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  bool changed = b.origin != offset;
  b.origin = offset;
  setBounds(b);
  if (changed) {
    didScroll();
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

void ScrollView::swipe(Point translation) {
  if (!scrollEnabled_) return;
  auto keep = weak_from_this().lock();
  Point start = contentOffset();
  Point target{start.x - translation.x, start.y - translation.y};
  if (paging_) {
    auto page = [](double from, double delta, double size, double lo, double hi) {
      if (size <= 0 || std::fabs(delta) < 1) return std::clamp(from, lo, hi);
      double index = std::round(from / size) + (delta > 0 ? 1 : -1);
      return std::clamp(index * size, lo, hi);
    };
    Point lo = minContentOffset(), hi = maxContentOffset();
    target = Point{page(start.x, -translation.x, width(), lo.x, hi.x), page(start.y, -translation.y, height(), lo.y, hi.y)};
  } else {
    target = clamp(target);
  }
  dragging_ = true;
  ++motion_;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  setContentOffset(target, false);
  dragging_ = false;
  decelerating_ = true;
  if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, true);
  std::uint64_t id = ++motion_;
  std::weak_ptr<View> weak = weak_from_this();
  MainQueue::main().postAfter(kDecelerationDuration, [weak, id] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || self->motion_ != id) return;
    self->decelerating_ = false;
    if (auto d = self->scrollDelegate()) d->scrollViewDidEndDecelerating(*self);
  });
}

}  // namespace zentu::ui
