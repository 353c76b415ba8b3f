// ScrollView: content larger than the view, moved by the content offset
// (the bounds origin). Paging, bouncing, animated scrolls that report their
// end, and swipes (driven by tests) that report the end of dragging and,
// kDecelerationDuration later on the main queue's clock, the end of
// deceleration. The delegate is held weakly. Main-queue only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace zentu::ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  static constexpr double kDecelerationDuration = 0.3;
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView();
  explicit ScrollView(Rect frame);

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s) { contentSize_ = s; }
  Point contentOffset() const { return bounds().origin; }
  // Animated: the offset is set at once and the end of the animation is reported later.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(EdgeInsets e) { inset_ = e; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  // A finger moving by `translation` and lifting: the content follows the finger
  // (clamped to the content), to the neighbouring page when paging.
  void swipe(Point translation);
  Point minContentOffset() const;
  Point maxContentOffset() const;

 protected:
  virtual void didScroll() {}

 private:
  Point clamp(Point p) const;
  Size contentSize_;
  EdgeInsets inset_;
  bool paging_ = false;
  bool bounces_ = true;
  bool scrollEnabled_ = true;
  bool showsH_ = true;
  bool showsV_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  std::uint64_t motion_ = 0;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace zentu::ui
