/*
 * Styles the navigation bar once the view loads and passes every rotation question to the
 * controller on top of the stack. When the stack is empty, the base navigation controller answers
 * instead.
 */
#include "channel/ui/QNNavigationController.h"

namespace zentu {

QNNavigationController::QNNavigationController() = default;

QNNavigationController::QNNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

// Builds the controller with `root` as the first stacked screen and returns it with shared
// ownership.
std::shared_ptr<QNNavigationController> QNNavigationController::make(std::shared_ptr<ui::ViewController> root) {
  return std::make_shared<QNNavigationController>(std::move(root));
}

void QNNavigationController::viewDidLoad() {
  // The bar gets a white tint and a medium 18-point black title here, so every pushed screen
  // inherits it.
  auto bar = navigationBar();
  bar->setBarTintColor(ui::Color::whiteColor());
  bar->setTitleTextAttributes(ui::Font::systemWithWeight(18, ui::FontWeight::Medium), ui::Color::black());
}

bool QNNavigationController::shouldAutorotate() const {
  // The base class answers only when there is no top controller, so an empty stack still gives a
  // defined answer.
  auto top = topViewController();
  return top ? top->shouldAutorotate() : ui::NavigationController::shouldAutorotate();
}

unsigned QNNavigationController::supportedInterfaceOrientations() const {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : ui::NavigationController::supportedInterfaceOrientations();
}

int QNNavigationController::preferredInterfaceOrientationForPresentation() const {
  auto top = topViewController();
  return top ? top->preferredInterfaceOrientationForPresentation()
             : ui::NavigationController::preferredInterfaceOrientationForPresentation();
}

}  // namespace zentu
