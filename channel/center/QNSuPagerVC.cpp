/*
 * Hosts titled child controllers behind a row of buttons and a paging scroll view. The scroll
 * view's delegate is this controller. Layout makes the content wide enough for all pages side by
 * side and jumps to the selected page. showPageAtOffset places the child for the current offset.
 * selected_ is shared by taps, swipes and layout, so the buttons and the page stay in step.
 */
#include "channel/center/QNSuPagerVC.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
const ui::Color kAccent = ui::Color::hex("#6137E7");
}

QNSuPagerVC::QNSuPagerVC(std::string title, Pages pages) : title_(std::move(title)), pages_(std::move(pages)) {}

void QNSuPagerVC::popAction() {
  // Back does nothing when no block has been set.
  if (backBlock_) backBlock_();
}

std::shared_ptr<ui::ViewController> QNSuPagerVC::page(std::size_t index) const {
  // An out-of-range index gives null, which makes showPageAtOffset stop.
  return index < pages_.size() ? pages_[index].second : nullptr;
}

void QNSuPagerVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  navigationItem().setTitle(title_);
  view()->setBackgroundColor(ui::Color::whiteColor());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setTag(kFirstTag + static_cast<long>(i));
    button->setTitle(pages_[i].first);
    button->setTitleColor(ui::Color::hex("#333333"));
    button->setTitleColor(kAccent, ui::kControlStateSelected);
    button->setSelected(i == 0);
    button->addTarget(
        [weak](ui::Control& control) {
          if (auto self = std::static_pointer_cast<QNSuPagerVC>(weak.lock()))
            self->doBtnClick(static_cast<ui::Button&>(control));
        },
        ui::kControlEventTouchUpInside);
    view()->addSubview(button);
    buttons_.push_back(button);
    // Every child is registered here, but its view is loaded only when its page is first shown.
    addChildViewController(pages_[i].second);
  }
  scroll_ = std::make_shared<ui::ScrollView>();
  scroll_->setPagingEnabled(true);
  scroll_->setBounces(false);
  scroll_->setShowsHorizontalScrollIndicator(false);
  // The aliasing constructor makes the delegate pointer share ownership with this controller. It
  // is set only when the controller is already owned by a shared_ptr.
  if (auto owner = weak.lock())
    scroll_->setScrollDelegate(std::shared_ptr<ui::ScrollViewDelegate>(owner, static_cast<ui::ScrollViewDelegate*>(this)));
  view()->addSubview(scroll_);
}

void QNSuPagerVC::viewWillLayoutSubviews() {
  // Does nothing until viewDidLoad has made the scroll view.
  if (!scroll_) return;
  const double top = contentTop();
  const double width = view()->width();
  const double each = buttons_.empty() ? width : width / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFrame(ui::Rect(each * static_cast<double>(i), top, each, kButtonRowHeight));
  const double scrollTop = top + kButtonRowHeight;
  const ui::Rect frame(0, scrollTop, width, std::max(0.0, view()->height() - scrollTop));
  const ui::Rect old = scroll_->frame();
  // An unchanged frame returns early, so repeated layout passes neither reset the offset nor
  // re-lay out the child.
  if (old.origin.x == frame.origin.x && old.origin.y == frame.origin.y && old.size.width == frame.size.width &&
      old.size.height == frame.size.height) {
    return;
  }
  scroll_->setFrame(frame);
  // With width 375 and two pages, the content is 750 wide and the offset is 375 times selected_.
  scroll_->setContentSize(ui::Size{width * static_cast<double>(pages_.size()), frame.size.height});
  scroll_->setContentOffset(ui::Point{width * static_cast<double>(selected_), 0});
  showPageAtOffset();
}

void QNSuPagerVC::doBtnClick(ui::Button& button) {
  const long index = button.tag() - kFirstTag;
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size() || button.isSelected()) return;
  // Selects first, then scrolls with animation; the page is placed when that animation ends.
  select(static_cast<std::size_t>(index));
  scroll_->setContentOffset(ui::Point{scroll_->width() * static_cast<double>(index), 0}, true);
}

void QNSuPagerVC::select(std::size_t index) {
  selected_ = index;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void QNSuPagerVC::showPageAtOffset() {
  const double width = scroll_->width();
  if (width <= 0) return;
  const double x = scroll_->contentOffset().x;
  // Rounds to the nearest page: offset 400 at width 375 gives 1.07, so page 1. max guards against
  // a negative offset.
  const auto index = static_cast<std::size_t>(std::max(0.0, std::round(x / width)));
  auto child = page(index);
  if (!child) return;
  auto childView = child->view();  // loads it on first arrival
  childView->setFrame(ui::Rect(width * static_cast<double>(index), 0, width, scroll_->height()));
  // The child view is added once; later visits only move it.
  if (!childView->superview()) scroll_->addSubview(childView);
  // The page is laid out for its new size at once, not at the window's next pass.
  child->viewWillLayoutSubviews();
  childView->setNeedsLayout();
  childView->layoutIfNeeded();
}

void QNSuPagerVC::scrollViewDidEndScrollingAnimation(ui::ScrollView&) { showPageAtOffset(); }

void QNSuPagerVC::scrollViewDidEndDecelerating(ui::ScrollView&) {
  showPageAtOffset();
  const double width = scroll_->width();
  // Swipes select their page's button here; taps have already selected it in doBtnClick.
  if (width > 0) select(static_cast<std::size_t>(std::max(0.0, std::round(scroll_->contentOffset().x / width))));
}

}  // namespace zentu
