// QNPwdLoginView: page 2 of the login card: user name and password. The name
// field starts with the stored user name. "登录" checks, in order, a name of at
// least 6 ("用户名不少于6位"), a password ("请输入密码") and the agreement
// ("请确认用户协议"), then hands (name, password) to loginBlock. "忘记密码"
// puts the recovery form over the login card.
// Main-queue only.
#pragma once

#include "channel/account/QNLoginInputView.h"

namespace zentu {
class QNSuForgetView;

class QNPwdLoginView : public QNLoginInputView {
 public:
  static std::shared_ptr<QNPwdLoginView> create();

  void loginBtnClick();
  void forgetPwd();
  // The login card the recovery form is put on (held weakly).
  void setLoginView(const std::shared_ptr<ui::View>& card) { loginView_ = card; }
  std::shared_ptr<QNSuForgetView> forgetView();

  std::shared_ptr<ui::TextField> nameF() const { return nameF_; }
  std::shared_ptr<ui::TextField> pwdF() const { return pwdF_; }

 private:
  void build();
  std::shared_ptr<ui::TextField> nameF_, pwdF_;
  std::shared_ptr<QNSuForgetView> forgetView_;
  std::weak_ptr<ui::View> loginView_;
};

}  // namespace zentu
