/*
 * Keeps a page count and a current page that always stays inside it, lays the dots out as a
 * centred row, and turns taps into single-page steps. touchesEnded stores where the finger lifted
 * before the base Control handles the touch, and didTouchUpInside reads and clears that position
 * to pick the direction.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

PageControl::PageControl() : PageControl(Rect()) {}

PageControl::PageControl(Rect frame) : Control(frame) { setOpaque(false); }

void PageControl::setNumberOfPages(long pages) {
  // Re-applying the current page clamps it to the new count: page 4 becomes page 2 when the count
  // drops to 3.
  pages_ = std::max(0L, pages);
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(long page) { current_ = pages_ == 0 ? 0 : std::clamp(page, 0L, pages_ - 1); }

Size PageControl::sizeForNumberOfPages(long pages) {
  pages = std::max(0L, pages);
  // Three pages take 2 * 16 + 7 = 39 points; zero pages take no width.
  double w = pages == 0 ? 0 : (pages - 1) * kDotPitch + kDotSize;
  return Size{w, kHeight};
}

Rect PageControl::dotRect(long page) const {
  double rowWidth = sizeForNumberOfPages(pages_).width;
  // The row is centred: in a 100-point control with 3 pages, dot 0 starts at (100 - 39) / 2 = 30.5
  // and dot 1 at 46.5.
  double x = (width() - rowWidth) / 2 + page * kDotPitch;
  return Rect(x, (height() - kDotSize) / 2, kDotSize, kDotSize);
}

void PageControl::touchesEnded(const Touches& touches) {
  // An empty touch set leaves -1, which makes didTouchUpInside ignore the tap.
  touchX_ = touches.empty() ? -1 : touches.front().locationInView(this).x;
  Control::touchesEnded(touches);
}

void PageControl::didTouchUpInside() {
  if (!showsDots() || touchX_ < 0) return;
  // The position is cleared before the range check so a later tap never reuses it; a step past
  // either end returns without sending.
  long next = current_ + (touchX_ >= width() / 2 ? 1 : -1);
  touchX_ = -1;
  if (next < 0 || next >= pages_) return;
  current_ = next;
  sendActionsForControlEvents(kControlEventValueChanged);
}

void PageControl::draw(DrawContext& context) const {
  if (!showsDots()) return;
  // Only the dots inside the control are drawn, however many pages there are.
  double first = dotRect(0).minX();
  // Width 20 and 5 pages give first = -25.5, so from = ceil(18.5 / 16) = 2 and to = floor(45.5 /
  // 16) = 2: only dot 2 (6.5 to 13.5) is drawn.
  long from = std::max(0L, static_cast<long>(std::ceil((-first - kDotSize) / kDotPitch)));
  long to = std::min(pages_ - 1, static_cast<long>(std::floor((width() - first) / kDotPitch)));
  for (long i = from; i <= to; ++i) context.fillEllipse(dotRect(i), i == current_ ? currentTint_ : dotTint_);
}

}  // namespace zentu::ui
