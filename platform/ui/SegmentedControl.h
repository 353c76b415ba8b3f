// SegmentedControl: a row of equally wide titled segments, one of them
// selected. A tap on another enabled segment selects it and sends
// value-changed; selecting in code sends nothing. Titles are labels inside
// the control, so a finger (or the driver's tapText) lands on a segment.
// Main-queue only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace zentu::ui {

class Label;

class SegmentedControl : public Control {
 public:
  static constexpr long kNoSegment = -1;
  static constexpr double kHeight = 32;

  explicit SegmentedControl(const std::vector<std::string>& titles = {}, Rect frame = {});

  long numberOfSegments() const { return static_cast<long>(segments_.size()); }
  // Inserts at the index (clamped to 0...count); the selection stays on its segment.
  void insertSegment(const std::string& title, long index);
  void removeSegment(long index);
  void removeAllSegments();
  // "" for an index out of range.
  std::string titleForSegment(long index) const;
  void setTitle(const std::string& title, long index);
  bool isEnabledForSegment(long index) const;
  void setEnabled(bool enabled, long index);
  using Control::setEnabled;

  long selectedSegmentIndex() const { return selected_; }
  // An index out of range selects nothing.
  void setSelectedSegmentIndex(long index);
  // The selected segment's fill and the frame and unselected titles' colour.
  Color tint() const { return tint_; }
  void setTint(Color c);
  // Which segment a point (in the control's coordinates) falls in, or kNoSegment.
  long segmentAt(Point p) const;

  void layoutSubviews() override;
  void touchesEnded(const Touches& touches) override;
  void draw(DrawContext& context) const override;

 protected:
  void didTouchUpInside() override;

 private:
  struct Segment {
    std::shared_ptr<Label> label;
    bool enabled = true;
  };
  void restyle();
  std::vector<Segment> segments_;
  long selected_ = kNoSegment;
  long touched_ = kNoSegment;
  Color tint_ = Color::systemBlue();
};

}  // namespace zentu::ui
