// QNUpdateView: the update prompt the channel start-up shows when the server
// names a newer build. Its one button ("立即更新") opens the download address in
// the system browser; the prompt stays (the SDK cannot be used until updated).
// Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
}

class QNUpdateView : public ui::View {
 public:
  static constexpr double kWidth = 280;
  static constexpr double kHeight = 170;

  // The prompt for this download address (laid out at its fixed size).
  static std::shared_ptr<QNUpdateView> create(const std::string& updateUrl);

  const std::string& updateUrl() const { return updateUrl_; }
  // Opens the download address in the system browser.
  void goToUrl();
  std::shared_ptr<ui::Button> updateButton() const { return button_; }

 private:
  void build();
  std::string updateUrl_;
  std::shared_ptr<ui::Button> button_;
};

}  // namespace zentu
