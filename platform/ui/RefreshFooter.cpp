/*
 * Sets the footer's four titles and routes taps and visibility through the base class's state
 * path: a tap starts loading only from idle, and hiding or showing tells the scroll view so it can
 * drop or restore the footer's room.
 */
#include "platform/ui/RefreshFooter.h"

#include "platform/ui/ScrollView.h"

namespace zentu::ui {

RefreshFooter::RefreshFooter() : RefreshControl(kHeight) {
  setTitle("上拉加载更多", RefreshState::Idle);
  setTitle("上拉加载更多", RefreshState::Pulling);
  setTitle("正在加载...", RefreshState::Refreshing);
  setTitle("没有更多数据了", RefreshState::NoMoreData);
}

std::shared_ptr<RefreshFooter> RefreshFooter::create(std::function<void()> onLoadMore) {
  auto f = std::make_shared<RefreshFooter>();
  f->addRefreshAction(std::move(onLoadMore));
  return f;
}

// Goes through setRefreshState, so the spinner stops and the scroll view is told, but no
// value-changed is sent.
void RefreshFooter::endRefreshingWithNoMoreData() { setRefreshState(RefreshState::NoMoreData); }

void RefreshFooter::resetNoMoreData() {
  if (refreshState() == RefreshState::NoMoreData) setRefreshState(RefreshState::Idle);
}

void RefreshFooter::setHidden(bool hidden) {
  // Returning early skips a scroll view update when visibility does not change.
  if (hidden == isHidden()) return;
  RefreshControl::setHidden(hidden);
  // Its room under the content comes and goes with it.
  if (auto s = scrollView()) s->refreshControlDidChange(*this);
}

void RefreshFooter::didTouchUpInside() {
  if (refreshState() == RefreshState::Idle) beginRefreshing();
}

}  // namespace zentu::ui
