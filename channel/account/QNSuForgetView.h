// QNSuForgetView: the password-recovery form over the login card: phone
// number, new password (shown in clear while the eye button is selected) and
// SMS code (type "5"). "确定" checks, in order, a phone of exactly 11
// ("请输入正确的手机号"), a password of at least 6 ("密码不少于6位") and a
// code ("请输入验证码"), then posts the reset; the reply's "b" is shown, and
// an accepted reset closes the form 0.5 s later. Closing empties the fields.
// Main-queue only.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class TextField;
}  // namespace ui
class QNCountDownButton;
class QNReturnChain;

class QNSuForgetView : public ui::View {
 public:
  static constexpr double kWidth = 300;
  static constexpr double kHeight = 310;
  static std::shared_ptr<QNSuForgetView> create();

  bool isShowCover() const { return isShowCover_; }
  void setIsShowCover(bool on) { isShowCover_ = on; }

  void doSendCode();
  void doCommit();
  void showPwdOrHide();
  void doClose();

  std::shared_ptr<ui::TextField> numF() const { return numF_; }
  std::shared_ptr<ui::TextField> pwdF() const { return pwdF_; }
  std::shared_ptr<ui::TextField> codeF() const { return codeF_; }
  std::shared_ptr<QNCountDownButton> codeBtn() const { return codeBtn_; }
  void touchesBegan(const ui::Touches& touches) override;

 private:
  void build();
  bool isShowCover_ = false;
  std::shared_ptr<ui::TextField> numF_, pwdF_, codeF_;
  std::shared_ptr<ui::Button> eyeBtn_;
  std::shared_ptr<QNCountDownButton> codeBtn_;
  std::shared_ptr<QNReturnChain> chain_;
};

}  // namespace zentu
