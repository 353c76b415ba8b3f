/*
 * Builds the user centre's five-tab controller. Each child sits in its own navigation controller
 * and gets back or logout closures that hold this controller weakly. Every way of closing goes
 * through closeThen: it keeps the controller alive, marks it as allowed to close, dismisses it
 * without animation, and then runs the matching callback. The overridden dismissViewController
 * drops any other close request unless something is presented on top.
 */
#include "channel/center/QNSuTabBarVC.h"

#include "channel/center/QNSuStrategyVC.h"
#include "channel/center/QNSuUserVC.h"
#include "channel/center/QNSuWelfareVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNNavigationController.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/Log.h"
#include "platform/ui/App.h"

namespace zentu {

// The full-screen style is set in the constructor so that it is already in place when a presenter
// shows the controller.
QNSuTabBarVC::QNSuTabBarVC() { setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen); }

QNSuTabBarVC::~QNSuTabBarVC() { logLine("SuTabbarVC被销毁了"); }

// Both callbacks are stored before the view loads, so the closures built in addChildVcs find them
// in place.
std::shared_ptr<QNSuTabBarVC> QNSuTabBarVC::make(std::function<void()> logoutBlock,
                                                 std::function<void(bool)> backBlock) {
  auto vc = std::make_shared<QNSuTabBarVC>();
  vc->setLogoutBlock(std::move(logoutBlock));
  vc->setBackBlock(std::move(backBlock));
  return vc;
}

void QNSuTabBarVC::viewDidLoad() {
  // The observer is held as a member, so it lives exactly as long as the controller, and it
  // captures only a weak pointer.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  destroyedObserver_ = ScopedObserver(kViewDestroyedNotification, [weak](const Notification&) {
    if (auto self = std::static_pointer_cast<QNSuTabBarVC>(weak.lock())) self->doViewDestoryed();
  });
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto bar = tabBar();
  bar->setBackgroundColor(ui::Color::whiteColor());
  bar->setSelectedTint(ui::Color::hex("#6137E7"));
  bar->setUnselectedTint(ui::Color::hex("#999999"));
  // The tabs are added only after the bar is styled; each appends one navigation controller,
  // giving the tab order 我的, 福利, 任务, 攻略, 客服.
  addChildVcs();
}

void QNSuTabBarVC::addChildVcs() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // All five tabs share this one closure, and it holds the controller weakly, so children never
  // keep their own tab bar alive.
  auto back = [weak] {
    if (auto self = std::static_pointer_cast<QNSuTabBarVC>(weak.lock())) self->goBackToGame();
  };

  auto home = std::make_shared<QNSuUserVC>();
  home->setLogoutBlock([weak] {
    if (auto self = std::static_pointer_cast<QNSuTabBarVC>(weak.lock())) self->logout();
  });
  home->setBackBlock(back);
  addChildViewController(home, "我的", "qn_tabbar_one0", "qn_tabbar_one1");

  auto welfare = std::make_shared<QNSuWelfareVC>();
  welfare->setBackBlock(back);
  addChildViewController(welfare, "福利", "qn_tabbar_two0", "qn_tabbar_two1");

  // The task and customer-service tabs are generic web pages built from QNCenterAPI URLs rather
  // than dedicated controllers.
  auto task = QNSuWebVC::make("任务", QNCenterAPI::taskPageURL());
  task->setBackBlock(back);
  addChildViewController(task, "任务", "qn_tabbar_three0", "qn_tabbar_three1");

  auto strategy = std::make_shared<QNSuStrategyVC>();
  strategy->setBackBlock(back);
  addChildViewController(strategy, "攻略", "qn_tabbar_four0", "qn_tabbar_four1");

  auto service = QNSuWebVC::make("客服", QNCenterAPI::customerServiceURL());
  service->setBackBlock(back);
  addChildViewController(service, "客服", "qn_tabbar_five0", "qn_tabbar_five1");
}

void QNSuTabBarVC::addChildViewController(const std::shared_ptr<ui::ViewController>& controller,
                                          const std::string& title, const std::string& image,
                                          const std::string& selectedImage) {
  // The item is filled on the child first and then copied onto its navigation controller, because
  // the tab bar shows the wrapper's item.
  ui::TabBarItem& item = controller->tabBarItem();
  item.title = title;
  item.image = sdkImageNamed(image);
  item.selectedImage = sdkImageNamed(selectedImage);
  auto nav = QNNavigationController::make(controller);
  nav->tabBarItem() = item;
  // The current list is copied, extended and set back, so every call adds exactly one tab at the
  // end.
  auto tabs = viewControllers();
  tabs.push_back(nav);
  setViewControllers(std::move(tabs));
}

void QNSuTabBarVC::closeThen(const std::function<void()>& after) {
  // The extra strong reference keeps this object alive until the callback has run, even after the
  // dismissal releases the presenter's hold.
  auto keep = shared_from_this();  // closing drops the presenter's hold
  // The flag is set before dismissing, so any dismiss request that reaches the override from now
  // on passes its check.
  isShouldDismiss_ = true;
  // The base class is called directly, so the guard in the override does not apply here; the
  // callback runs right after this call instead of in a completion.
  ui::TabBarController::dismissViewController(false);
  if (after) after();
}

void QNSuTabBarVC::goBackToGame() {
  // The callback is copied before closing, so the lambda still owns it even if this controller
  // goes away during the dismissal.
  auto back = backBlock_;
  closeThen([back] {
    if (back) back(true);
  });
}

void QNSuTabBarVC::doViewDestoryed() {
  auto back = backBlock_;
  closeThen([back] {
    if (back) back(false);
  });
}

void QNSuTabBarVC::logout() {
  auto done = logoutBlock_;
  closeThen(done);
}

void QNSuTabBarVC::dismissViewController(bool animated, std::function<void()> completion) {
  // Example: a child page asks to close its presenter while nothing is on top and no close has
  // been requested, so the request is dropped and the user centre stays on screen.
  if (!presentedViewController() && !isShouldDismiss_) return;
  ui::TabBarController::dismissViewController(animated, std::move(completion));
}

// Together with shouldAutorotate returning false, this keeps the user centre in portrait however
// the game itself is oriented.
unsigned QNSuTabBarVC::supportedInterfaceOrientations() const { return ui::kOrientationMaskPortrait; }

int QNSuTabBarVC::preferredInterfaceOrientationForPresentation() const { return ui::kInterfaceOrientationPortrait; }

}  // namespace zentu
