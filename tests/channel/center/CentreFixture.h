// The user centre as a player reaches it: signed in through the login card
// against the in-process sandbox on the manual clock (LoginRoad), then a tap
// on the floating assistant. Images load from the sandbox's addresses through
// the image pipeline, as after the channel start-up. A centre left open is left
// the way a player leaves it before the world is reset.
#pragma once

#include <memory>
#include <string>

#include "channel/center/PyxHelperBtn.h"
#include "channel/center/QNSuTabBarVC.h"
#include "channel/center/QNSuUserVC.h"
#include "common/image/ImagePipeline.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/channel/account/LoginRoadFixture.h"

namespace zentu::test {

class UserCentre : public LoginRoad {
 protected:
  void SetUp() override {
    LoginRoad::SetUp();
    ImagePipeline::install();
  }
  void TearDown() override {
    auto window = PyxHelperBtn::shared()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (auto centre = root ? std::dynamic_pointer_cast<QNSuTabBarVC>(root->presentedViewController()) : nullptr) {
      centre->goBackToGame();
      play(0.5);
    }
    LoginRoad::TearDown();
  }
  // Signs in through the card and lets the assistant come up.
  void signIn(const std::string& user) {
    openLogin();
    signInWithPassword(user, "sandbox123");
    passGateAndNotice();
    pickSubAccount(0);
    ASSERT_EQ(outcome.successes, 1);
    ASSERT_FALSE(PyxHelperBtn::shared()->isHidden());
  }
  // A tap on the assistant; the centre once its home data is in.
  std::shared_ptr<QNSuTabBarVC> openCentre() {
    auto b = PyxHelperBtn::shared();
    if (!ui::driver::tap(b)) return nullptr;
    settle();
    play(0.5);
    auto window = b->keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return std::dynamic_pointer_cast<QNSuTabBarVC>(window->rootViewController()->presentedViewController());
  }
  // The screen on top of the selected tab.
  static std::shared_ptr<ui::ViewController> top(const std::shared_ptr<QNSuTabBarVC>& centre) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController());
    return nav ? nav->topViewController() : nullptr;
  }
  static std::shared_ptr<QNSuUserVC> home(const std::shared_ptr<QNSuTabBarVC>& centre) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre->viewControllers().at(0));
    return nav ? std::dynamic_pointer_cast<QNSuUserVC>(nav->viewControllers().front()) : nullptr;
  }
  static bool shows(const std::string& text) { return ui::driver::findByText(text) != nullptr; }
};

}  // namespace zentu::test
