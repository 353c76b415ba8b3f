// QNNavigationController: the navigation controller every channel screen lives
// in (the login card, the pay sheet, each tab of the user centre). A white bar
// with a black medium 18-point title; rotation follows the screen on top of the
// stack, so a portrait-only screen keeps the whole stack in portrait.
// Main-queue only; owned like any controller.
#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace zentu {

class QNNavigationController : public ui::NavigationController {
 public:
  QNNavigationController();
  explicit QNNavigationController(std::shared_ptr<ui::ViewController> root);
  static std::shared_ptr<QNNavigationController> make(std::shared_ptr<ui::ViewController> root);

  void viewDidLoad() override;
  bool shouldAutorotate() const override;
  unsigned supportedInterfaceOrientations() const override;
  int preferredInterfaceOrientationForPresentation() const override;
};

}  // namespace zentu
