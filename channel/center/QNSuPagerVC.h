// QNSuPagerVC: the body of the user centre's tab containers (QNSuWelfareVC,
// QNSuStrategyVC): a row of page buttons tagged 10, 11, ... under the
// navigation bar and a horizontally paged scroll area with one child
// controller per button. The back button calls backBlock (the centre's
// goBackToGame).
//
// doBtnClick selects another button and scrolls (animated) to its page; the
// end of that animation, or of a swipe, places the page's child (its view is
// loaded on first arrival), and a swipe also selects its button. All children
// are made at once; the first page shows at start. A second tap on the
// selected button does nothing.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/ui/QNBaseVC.h"
#include "platform/ui/ScrollView.h"

namespace zentu {
namespace ui {
class Button;
}

class QNSuPagerVC : public QNBaseVC, public ui::ScrollViewDelegate {
 public:
  static constexpr long kFirstTag = 10;
  static constexpr double kButtonRowHeight = 44;

  using Pages = std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>>;
  QNSuPagerVC(std::string title, Pages pages);

  void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }
  void popAction() override;

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void doBtnClick(ui::Button& button);
  std::size_t selectedIndex() const { return selected_; }
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  std::shared_ptr<ui::ViewController> page(std::size_t index) const;
  std::shared_ptr<ui::ScrollView> scrollView() const { return scroll_; }

  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void select(std::size_t index);
  void showPageAtOffset();

  std::string title_;
  Pages pages_;
  std::function<void()> backBlock_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::size_t selected_ = 0;
};

}  // namespace zentu
