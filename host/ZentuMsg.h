// ZentuMsg: the toast of the host-facing layer. A black box with rounded
// corners holding one white bold line (wrapping beyond the window width less
// 40 points), centred horizontally, its top at two thirds of the free height.
// After 0.3 s it fades out over 2 s and removes itself; toasts never replace
// each other. Text beyond kMessageCharacterLimit characters is cut with an
// ellipsis. Main-queue only.
#pragma once

#include <memory>
#include <string>

namespace zentu {
namespace ui {
class View;
}

class ZentuMsg {
 public:
  static constexpr double kFadeDelay = 0.3;
  static constexpr double kFadeDuration = 2.0;
  // Adds the toast to the view and starts its fade; returns the toast's box
  // (nullptr when there is no view to show it on).
  static std::shared_ptr<ui::View> showMessage(const std::string& message, const std::shared_ptr<ui::View>& superView);
};

}  // namespace zentu
