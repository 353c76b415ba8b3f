// QNSuPhoneForm: the small form the home page shows on its cover view to bind
// a phone (QNSuBangView: number, SMS code type "4", "Sdkhome/bdtel") or to
// unbind it (QNSuJieView: SMS code type "7" to the account's own phone,
// "Sdkhome/jiebang"). The send-code button is a QNCountDownButton: a good
// code request shows the server's text and counts down 30 s, a failed one
// shows the message and leaves the button ready. Commit checks the input
// (binding: exactly 11 characters, "请输入正确的手机号"; both: a code,
// "请输入验证码"), posts, and on "a" = 1 hands backBlock the masked number
// (binding: first 3, "****", from the 8th on; unbinding: "") and closes;
// refusals show "b", a transport failure "服务器错误", and the form stays.
// Closing empties the fields and removes the cover view and the form. Toasts
// show over the form.
//
// Main-queue only; owned by the cover view it sits on; callbacks hold it weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class TextField;
}
class QNCountDownButton;

class QNSuPhoneForm : public ui::View {
 public:
  static constexpr double kWidth = 300;
  static constexpr double kHeight = 230;

  explicit QNSuPhoneForm(bool binding);

  void setBackBlock(std::function<void(const std::string& maskedNumber)> block) { backBlock_ = std::move(block); }

  std::shared_ptr<ui::TextField> numF() const { return numF_; }
  std::shared_ptr<ui::TextField> codeF() const { return codeF_; }
  std::shared_ptr<QNCountDownButton> codeBtn() const { return codeBtn_; }

  // Builds the form's views (once); the home page calls it before showing the form.
  void build();
  void doSendCode();
  bool isOK();
  void doCommit();
  void doClose();
  // "%@****%@" of the first 3 characters and those from index 7 on.
  static std::string maskedNumber(const std::string& number);

 private:
  void toast(const std::string& text);

  bool binding_;
  std::function<void(const std::string&)> backBlock_;
  std::shared_ptr<ui::TextField> numF_, codeF_;
  std::shared_ptr<QNCountDownButton> codeBtn_;
};

// Binds a phone: the form with the number field.
class QNSuBangView : public QNSuPhoneForm {
 public:
  QNSuBangView() : QNSuPhoneForm(true) {}
};

// Unbinds the phone: the form with the code field only.
class QNSuJieView : public QNSuPhoneForm {
 public:
  QNSuJieView() : QNSuPhoneForm(false) {}
  // The send-code button's action here: the code goes to the bound phone.
  void doGetCode() { doSendCode(); }
};

}  // namespace zentu
