// QNPhoneLoginView: page 1 of the login card: phone number and SMS code.
// "获取验证码" asks for a code of type "8"; "登录" checks, in order, the
// agreement ("请确认用户协议"), a phone number of exactly 11 ("请检查手机号")
// and a code ("输入验证码"), then hands (phone, code) to loginBlock.
// Main-queue only.
#pragma once

#include "channel/account/QNLoginInputView.h"

namespace zentu {
class QNCountDownButton;

class QNPhoneLoginView : public QNLoginInputView {
 public:
  static std::shared_ptr<QNPhoneLoginView> create();

  void getCode();
  void loginBtnClick();

  std::shared_ptr<ui::TextField> phoneF() const { return phoneF_; }
  std::shared_ptr<ui::TextField> codeF() const { return codeF_; }
  std::shared_ptr<QNCountDownButton> codeBtn() const { return codeBtn_; }

 private:
  void build();
  std::shared_ptr<ui::TextField> phoneF_, codeF_;
  std::shared_ptr<QNCountDownButton> codeBtn_;
};

}  // namespace zentu
