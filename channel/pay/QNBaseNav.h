// QNBaseNav: the navigation controller the pay sheet lives in. A channel
// navigation controller (white bar, rotation following the screen on top)
// that is presented full screen over the empty root of the sheet's window.
// Main-queue only; owned like any controller.
#pragma once

#include <memory>

#include "channel/ui/QNNavigationController.h"

namespace zentu {

class QNBaseNav : public QNNavigationController {
 public:
  explicit QNBaseNav(std::shared_ptr<ui::ViewController> root);
  static std::shared_ptr<QNBaseNav> make(std::shared_ptr<ui::ViewController> root);
};

}  // namespace zentu
