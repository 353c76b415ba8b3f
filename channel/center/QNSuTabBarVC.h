// QNSuTabBarVC: the user centre that a tap on the floating assistant opens. A
// full-screen, portrait-only tab controller with five tabs, each in its own
// QNNavigationController: "我的" (QNSuUserVC, the home page), "福利"
// (QNSuWelfareVC), "任务" (QNSuWebVC with the signed task page), "攻略"
// (QNSuStrategyVC) and "客服" (QNSuWebVC with the customer-service page).
// Tab images ("qn_tabbar_<n>0" normal, "qn_tabbar_<n>1" selected) come from the
// SDK bundle and show in their own colours.
//
// It closes itself in three ways only, each setting isShouldDismiss first and
// calling its callback after it has gone: goBackToGame (any tab's back, the
// home's back) → backBlock(true); the notification "kQNSDKNotiViewDestoryed"
// (play time over) → backBlock(false); the home's logout → logoutBlock. Other
// dismiss requests that reach it (a child page asking to close what shows it)
// are dropped unless something is presented on top of it.
//
// Main-queue only. Owned by its presenter; callbacks given to children hold it weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/ui/TabBarController.h"

namespace zentu {

class QNSuTabBarVC : public ui::TabBarController {
 public:
  static constexpr const char* kViewDestroyedNotification = "kQNSDKNotiViewDestoryed";

  QNSuTabBarVC();
  ~QNSuTabBarVC() override;
  static std::shared_ptr<QNSuTabBarVC> make(std::function<void()> logoutBlock, std::function<void(bool)> backBlock);

  void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
  void setBackBlock(std::function<void(bool showAgain)> block) { backBlock_ = std::move(block); }
  bool isShouldDismiss() const { return isShouldDismiss_; }

  void viewDidLoad() override;
  // Wraps the controller in a QNNavigationController and adds it as a tab.
  void addChildViewController(const std::shared_ptr<ui::ViewController>& controller, const std::string& title,
                              const std::string& image, const std::string& selectedImage);
  // Closes without animation, then backBlock(true).
  void goBackToGame();
  // Closes without animation, then backBlock(false).
  void doViewDestoryed();
  // Closes without animation, then logoutBlock.
  void logout();

  void dismissViewController(bool animated, std::function<void()> completion = {}) override;
  bool shouldAutorotate() const override { return false; }
  unsigned supportedInterfaceOrientations() const override;
  int preferredInterfaceOrientationForPresentation() const override;

 private:
  void addChildVcs();
  void closeThen(const std::function<void()>& after);

  std::function<void()> logoutBlock_;
  std::function<void(bool)> backBlock_;
  bool isShouldDismiss_ = false;
  ScopedObserver destroyedObserver_;
};

}  // namespace zentu
