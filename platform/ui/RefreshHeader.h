// RefreshHeader: the pull-down refresh control above a scroll view's content.
// Pulled down past its height it reads "释放刷新"; let go there, it starts
// refreshing ("正在刷新..."), stays in view and sends value-changed until
// endRefreshing(). An arrow shows which way to pull. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace zentu::ui {

class RefreshHeader : public RefreshControl {
 public:
  static constexpr double kHeight = 54;
  RefreshHeader();
  // A header whose value-changed action runs `onRefresh`.
  static std::shared_ptr<RefreshHeader> create(std::function<void()> onRefresh);
  void draw(DrawContext& context) const override;
};

}  // namespace zentu::ui
