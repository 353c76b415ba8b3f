// QNLoginInputView: what the three input pages of the login card have in
// common (phone code, password, one-tap registration): the page size, the
// callbacks to the login controller, the agreement checkbox with its two links,
// Return moving the focus, toasts over the page, and a touch outside the
// fields ending editing.
// Owned by std::shared_ptr (the login card's scroll view). Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class TextField;
}  // namespace ui
class QNReturnChain;

class QNLoginInputView : public ui::View {
 public:
  static constexpr double kWidth = 300;
  static constexpr double kHeight = 270;

  // (first text, second text) to the controller.
  using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;
  // (address, title) of an agreement page.
  using ProtocolBlock = std::function<void(const std::string& url, const std::string& title)>;

  void setLoginBlock(LoginBlock block) { loginBlock_ = std::move(block); }
  void setProtocolBlock(ProtocolBlock block) { protocolBlock_ = std::move(block); }

  // The agreement checkbox: selected means the player agreed.
  std::shared_ptr<ui::Button> protocolBtn() const { return protocolBtn_; }
  void doProtocalBtnClick();
  // Agreement (tag 10) or privacy page (any other tag) to protocolBlock.
  void goToWebVc(const ui::Button& button);

  void touchesBegan(const ui::Touches& touches) override;

 protected:
  QNLoginInputView();
  // The checkbox, "我已阅读并同意", "《用户协议》" (tag 10) and "《隐私协议》" (tag 11) at y.
  void addAgreementRow(double y);
  void chainReturn(std::vector<std::shared_ptr<ui::TextField>> fields);
  void toast(const std::string& text);
  bool agreed() const;
  template <class T>
  std::weak_ptr<T> weakAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

  LoginBlock loginBlock_;
  ProtocolBlock protocolBlock_;

 private:
  std::shared_ptr<ui::Button> protocolBtn_;
  std::shared_ptr<QNReturnChain> chain_;
};

}  // namespace zentu
