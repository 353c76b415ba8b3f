// ScrollView: content larger than the view, moved by the content offset
// (the bounds origin). A finger drags the content through the view's pan
// recogniser (a drag starting on a button inside still scrolls, and cancels
// the button's touch); swipe() is the same drag in one move. Past an edge a
// bouncing view follows the finger at half speed (kRubberBand) and springs
// back when the finger lifts: the final offset is set at once, the end of
// deceleration is reported kDecelerationDuration later on the main queue's
// clock. Paging, animated scrolls that report their end.
//
// A pull-down refresh header and a load-more footer (RefreshHeader,
// RefreshFooter) can be installed: the header sits above the content and
// starts refreshing when let go past its height; the footer sits under the
// content and starts loading when let go at the bottom edge after pushing
// the content up. A vertical drag only ever starts one of them.
// The delegate is held weakly. Main-queue only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace zentu::ui {

class PanGestureRecognizer;
class RefreshControl;
class RefreshFooter;
class RefreshHeader;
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
  // How far the content moves per point of finger travel past an edge.
  static constexpr double kRubberBand = 0.5;

  ScrollView();
  explicit ScrollView(Rect frame);

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  Point contentOffset() const { return bounds().origin; }
  // Animated: the offset is set at once and the end of the animation is reported later.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(EdgeInsets e);
  // The content inset plus the room a refreshing header and a shown footer take.
  EdgeInsets adjustedContentInset() const;
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  // Bounce (and drag) along an axis even when the content fits the view; a
  // refresh header or footer makes the view bounce vertically anyway.
  bool alwaysBounceVertical() const { return alwaysBounceV_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceV_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceH_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_.lock(); }
  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  // A finger moving by `translation` and lifting: the content follows the finger
  // (clamped to the content, or springing back from past an edge), to the
  // neighbouring page when paging.
  void swipe(Point translation);
  Point minContentOffset() const;
  Point maxContentOffset() const;
  // The recogniser that drags the content.
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
  // Whether a drag that starts moving by `translation` moves this view (it moves
  // mostly along an axis the view scrolls or bounces along).
  bool acceptsDrag(Point translation) const;

  // Installs (nullptr removes) the pull-down refresh header / load-more footer.
  void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
  std::shared_ptr<RefreshHeader> refreshHeader() const { return header_; }
  void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);
  std::shared_ptr<RefreshFooter> refreshFooter() const { return footer_; }
  // For the refresh controls: a state or visibility change (the room they take changes).
  void refreshControlDidChange(RefreshControl& control);

  void layoutSubviews() override;

 protected:
  virtual void didScroll() {}

 private:
  Point clamp(Point p) const;
  // Drags (from the pan recogniser or swipe): translation from where the finger went down.
  void beginDrag();
  void dragTo(Point translation);
  void endDrag();
  Point rubberBand(Point raw) const;
  bool scrollsAlong(bool vertical) const;
  bool bouncesAlong(bool vertical) const;
  template <class T>
  void install(std::shared_ptr<T>& slot, std::shared_ptr<T> control);
  void placeRefreshControls();
  void updatePulling();
  void scheduleDecelerationEnd();

  Size contentSize_;
  EdgeInsets inset_;
  bool paging_ = false;
  bool bounces_ = true;
  bool alwaysBounceV_ = false;
  bool alwaysBounceH_ = false;
  bool scrollEnabled_ = true;
  std::shared_ptr<PanGestureRecognizer> pan_;
  Point dragStart_;
  Point dragTranslation_;
  std::shared_ptr<RefreshHeader> header_;
  std::shared_ptr<RefreshFooter> footer_;
  bool showsH_ = true;
  bool showsV_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  std::uint64_t motion_ = 0;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace zentu::ui
