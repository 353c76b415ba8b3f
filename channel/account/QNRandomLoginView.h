// QNRandomLoginView: page 3 of the login card: one-tap registration. When
// built it asks the server for a proposed user name ("login/oneRegister",
// "z" = app id) and puts it into the name field. "注册并登录" checks, in
// order, the agreement ("请确认用户协议"), a name of at least 6
// ("用户名不少于6位") and a password of at least 6 ("密码不能少于6位"), then
// hands (name, password) to loginBlock: the controller registers the account.
// Main-queue only.
#pragma once

#include "channel/account/QNLoginInputView.h"

namespace zentu {

class QNRandomLoginView : public QNLoginInputView {
 public:
  static std::shared_ptr<QNRandomLoginView> create();

  void doLoginBtnClick();
  void showOrHidePwd();
  // Asks for a proposed user name (done once when built).
  void loadRandomName();

  std::shared_ptr<ui::TextField> nameF() const { return nameF_; }
  std::shared_ptr<ui::TextField> pwdF() const { return pwdF_; }
  std::shared_ptr<ui::Button> eyeBtn() const { return eyeBtn_; }

 private:
  void build();
  std::shared_ptr<ui::TextField> nameF_, pwdF_;
  std::shared_ptr<ui::Button> eyeBtn_;
};

}  // namespace zentu
