/*
 * Keeps a vector of segments, each a Label subview with an enabled flag, plus a selected index and
 * the segment under the last lifted touch. Inserting and removing shift the selection so it stays
 * on its segment. Style changes go through restyle, which colours each title from the tint, the
 * selection and the enabled flags. Layout gives each label an equal slice of the width, and
 * segmentAt uses the same slices. touchesEnded records the segment hit before handing the touch to
 * Control, and didTouchUpInside consumes that record.
 */
#include "platform/ui/SegmentedControl.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Label.h"

namespace zentu::ui {

namespace {
constexpr double kCornerRadius = 5;
constexpr double kLineWidth = 1;
}  // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles, Rect frame)
    : Control(frame.isEmpty() ? Rect(frame.origin, Size{80.0 * std::max<std::size_t>(titles.size(), 1), kHeight}) : frame) {
  setOpaque(false);
  for (const auto& t : titles) insertSegment(t, numberOfSegments());
}

void SegmentedControl::insertSegment(const std::string& title, long index) {
  // Example: with 2 segments, -3 becomes 0 and 10 becomes 2 (append).
  index = std::clamp(index, 0L, numberOfSegments());
  Segment s;
  s.label = std::make_shared<Label>();
  s.label->setText(title);
  s.label->setFont(Font::system(13));
  s.label->setTextAlignment(TextAlignment::Center);
  addSubview(s.label);
  segments_.insert(segments_.begin() + index, std::move(s));
  // The selection shifts when inserting at or before it: selected 1 and an insert at 0 gives 2.
  // kNoSegment is never shifted because index is at least 0.
  if (selected_ >= index) ++selected_;
  restyle();
  setNeedsLayout();
}

void SegmentedControl::removeSegment(long index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].label->removeFromSuperview();
  segments_.erase(segments_.begin() + index);
  // Removing the selected segment clears the selection; a selection after the removed one moves
  // down by one.
  if (selected_ == index) selected_ = kNoSegment;
  if (selected_ > index) --selected_;
  restyle();
  setNeedsLayout();
}

void SegmentedControl::removeAllSegments() {
  for (auto& s : segments_) s.label->removeFromSuperview();
  segments_.clear();
  selected_ = kNoSegment;
}

std::string SegmentedControl::titleForSegment(long index) const {
  if (index < 0 || index >= numberOfSegments()) return "";
  return segments_[index].label->text();
}

void SegmentedControl::setTitle(const std::string& title, long index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].label->setText(title);
}

bool SegmentedControl::isEnabledForSegment(long index) const {
  return index >= 0 && index < numberOfSegments() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, long index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].enabled = enabled;
  restyle();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
  restyle();
}

void SegmentedControl::setTint(Color c) {
  tint_ = c;
  restyle();
}

long SegmentedControl::segmentAt(Point p) const {
  long n = numberOfSegments();
  if (n == 0 || width() <= 0 || p.x < 0 || p.x >= width() || p.y < 0 || p.y >= height()) return kNoSegment;
  // Example: width 300 with 3 segments puts x = 250 in segment 2. The min guards against rounding
  // putting a point at the right edge past the last index.
  return std::min(n - 1, static_cast<long>(p.x / (width() / n)));
}

void SegmentedControl::restyle() {
  for (long i = 0; i < numberOfSegments(); ++i) {
    Color c = i == selected_ ? Color::whiteColor() : tint_;
    // A disabled segment, or a disabled control, dims the title to 0.4 alpha.
    if (!segments_[i].enabled || !isEnabled()) c = c.withAlpha(0.4);
    segments_[i].label->setTextColor(c);
  }
}

void SegmentedControl::layoutSubviews() {
  long n = numberOfSegments();
  if (n == 0) return;
  double w = width() / n;
  for (long i = 0; i < n; ++i) segments_[i].label->setFrame(Rect(i * w, 0, w, height()));
}

void SegmentedControl::touchesEnded(const Touches& touches) {
  // No touches means no segment, so didTouchUpInside ignores the tap.
  touched_ = touches.empty() ? kNoSegment : segmentAt(touches.front().locationInView(this));
  Control::touchesEnded(touches);
}

void SegmentedControl::didTouchUpInside() {
  long index = touched_;
  touched_ = kNoSegment;
  // Tapping the already selected segment, or a disabled one, sends no event.
  if (index == kNoSegment || index == selected_ || !segments_[index].enabled) return;
  setSelectedSegmentIndex(index);
  sendActionsForControlEvents(kControlEventValueChanged);
}

void SegmentedControl::draw(DrawContext& context) const {
  long n = numberOfSegments();
  Rect box(0, 0, width(), height());
  Color line = isEnabled() ? tint_ : tint_.withAlpha(0.4);
  if (n > 0 && selected_ != kNoSegment) {
    // The selected segment filled, clipped by the frame's rounded corners.
    double w = width() / n;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    context.roundedRectPath(box, kCornerRadius);
    cairo_clip(cr);
    // The fill is the selected slice of the width, with the clip rounding its outer corners.
    context.fillRect(Rect(selected_ * w, 0, w, height()), line);
    cairo_restore(cr);
  }
  context.strokeRoundedRect(box, kCornerRadius, kLineWidth, line);
  for (long i = 1; i < n; ++i) {
    // Dividers are drawn between segments only, at the same slice boundaries layout uses.
    double x = i * width() / n;
    context.strokeLine(Point{x, 0}, Point{x, height()}, kLineWidth, line);
  }
}

}  // namespace zentu::ui
