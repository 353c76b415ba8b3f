// ZentuLoginView: password login and registration with the publisher's own
// accounts, on a 300 x 300 card. The agreement switch must be on before
// anything is sent. A toggle flips between login and registration; a
// successful registration logs in at once with the same name and password.
// completionBlock gets {"code": "0", "msg": "成功", "name", "loginTime",
// "sign", "rzdic"} for an accepted login, {"code": "-1", "msg"} for a refused
// login or registration (keys whose reply value is absent are left out). The
// view removes itself after every login reply, not after a refused
// registration. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "host/ZentuBaseView.h"
#include "platform/Value.h"

namespace zentu {
namespace ui {
class Switch;
}

class ZentuLoginView : public ZentuBaseView {
 public:
  static constexpr double kCardSide = 300;
  // Tags of the two agreement links.
  static constexpr long kUserAgreementTag = 10;
  static constexpr long kPrivacyPolicyTag = 11;

  static std::shared_ptr<ZentuLoginView> create(ui::Rect frame) { return ZentuBaseView::create<ZentuLoginView>(frame); }

  void setCompletionBlock(std::function<void(const Value&)> block) { completionBlock_ = std::move(block); }
  std::shared_ptr<ui::TextField> nameF() const { return nameF_.lock(); }
  std::shared_ptr<ui::TextField> pwdF() const { return pwdF_.lock(); }
  std::shared_ptr<ui::Switch> boxBtn() const { return boxBtn_.lock(); }
  std::shared_ptr<ui::Button> statusBtn() const { return statusBtn_.lock(); }
  std::shared_ptr<ui::Label> titleL() const { return titleL_.lock(); }
  std::shared_ptr<ui::Button> loginBtn() const { return loginBtn_.lock(); }

  // Actions.
  void doViewLogin();
  void goToOtherView(ui::Button& sender);
  void goToXieView(ui::Button& sender);
  void doLogin();
  void doRegister();
  void touchesBegan(const ui::Touches& touches) override;

  explicit ZentuLoginView(ui::Rect frame);

 protected:
  void initSubContentViews() override { initUI(); }

 private:
  void initUI();
  void send(const Value& result);

  std::function<void(const Value&)> completionBlock_;
  std::weak_ptr<ui::TextField> nameF_, pwdF_;
  std::weak_ptr<ui::Switch> boxBtn_;
  std::weak_ptr<ui::Button> statusBtn_;
  std::weak_ptr<ui::Label> titleL_;
  std::weak_ptr<ui::Button> loginBtn_;
};

}  // namespace zentu
