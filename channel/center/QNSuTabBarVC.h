// QNSuTabBarVC: the user centre that a tap on the floating assistant opens.
//
// For now a plain stand-in: a title, a "返回游戏" button that closes it and asks
// for the assistant back (backBlock(true)), and a "退出登录" button that closes it
// and logs out (logoutBlock). The full centre with its tabs replaces it.
//
// Presented full screen over the assistant's window; the callbacks are called
// after it has closed. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace zentu {

class QNSuTabBarVC : public ui::ViewController {
 public:
  static std::shared_ptr<QNSuTabBarVC> make(std::function<void()> logoutBlock, std::function<void(bool)> backBlock);

  void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
  void setBackBlock(std::function<void(bool showAgain)> block) { backBlock_ = std::move(block); }

  void viewDidLoad() override;
  // Closes without animation, then backBlock(true).
  void goBackToGame();
  // Closes without animation, then logoutBlock.
  void logout();

 private:
  std::function<void()> logoutBlock_;
  std::function<void(bool)> backBlock_;
};

}  // namespace zentu
