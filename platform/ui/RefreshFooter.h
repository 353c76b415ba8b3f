// RefreshFooter: the load-more control under a scroll view's content. Let go
// at the bottom edge after pushing the content up (or tapped) while idle, it
// starts loading ("正在加载...") and sends value-changed; endRefreshing() makes
// it idle again, endRefreshingWithNoMoreData() shows "没有更多数据了" and keeps
// it from firing until resetNoMoreData(). A hidden footer takes no room and
// never fires. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace zentu::ui {

class RefreshFooter : public RefreshControl {
 public:
  static constexpr double kHeight = 44;
  RefreshFooter();
  // A footer whose value-changed action runs `onLoadMore`.
  static std::shared_ptr<RefreshFooter> create(std::function<void()> onLoadMore);
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  void setHidden(bool hidden) override;

 protected:
  void didTouchUpInside() override;
};

}  // namespace zentu::ui
