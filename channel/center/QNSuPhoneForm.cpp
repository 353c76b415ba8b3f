/*
 * Shows a card for binding or unbinding the phone number, fixed by the binding flag. build lays
 * out the fields, doSendCode asks for a code, doCommit checks the input and posts the change, and
 * doClose clears and detaches the card and its cover. Sending and committing call build first, so
 * they work before it has otherwise run. Replies reach the form through weak references and are
 * dropped if it is gone. On success, backBlock_ gets the masked number when binding, or an empty
 * string when unbinding.
 */
#include "channel/center/QNSuPhoneForm.h"

#include "channel/core/NetWorkManager.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

namespace {
const ui::Color kAccent = ui::Color::hex("#6137E7");
}

QNSuPhoneForm::QNSuPhoneForm(bool binding) : ui::View(ui::Rect(0, 0, kWidth, kHeight)), binding_(binding) {
  setBackgroundColor(ui::Color::whiteColor());
  setCornerRadius(10);
}

std::string QNSuPhoneForm::maskedNumber(const std::string& number) {
  // For example, "13812345678" becomes "138****5678"; numbers shorter than 7 characters are
  // returned unchanged.
  if (number.size() < 7) return number;
  return number.substr(0, 3) + "****" + number.substr(7);
}

void QNSuPhoneForm::toast(const std::string& text) {
  PyxMessage::showMessage(text, std::static_pointer_cast<ui::View>(shared_from_this()));
}

void QNSuPhoneForm::build() {
  // codeF_ is made in both modes, so it shows that build has run; repeated calls do nothing.
  if (codeF_) return;
  auto title = std::make_shared<ui::Label>(ui::Rect(0, 14, kWidth, 24));
  title->setText(binding_ ? "绑定手机号" : "解绑手机号");
  title->setFont(ui::Font::boldSystem(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  addSubview(title);
  std::weak_ptr<ui::View> weak = weak_from_this();
  // Wraps a member function as a control handler that holds the form weakly.
  auto act = [weak](void (QNSuPhoneForm::*op)()) {
    return [weak, op](ui::Control&) {
      if (auto self = std::static_pointer_cast<QNSuPhoneForm>(weak.lock())) ((*self).*op)();
    };
  };
  auto close = ui::Button::make(ui::ButtonType::Custom, ui::Rect(kWidth - 40, 10, 30, 30));
  close->setTitle("×");
  close->setTitleColor(ui::Color::hex("#999999"));
  close->addTarget(act(&QNSuPhoneForm::doClose), ui::kControlEventTouchUpInside);
  addSubview(close);
  double y = 56;
  // Only binding has a number field; unbinding shows a note instead. y advances 52 either way, so
  // the rows below line up.
  if (binding_) {
    numF_ = std::make_shared<ui::TextField>(ui::Rect(20, y, kWidth - 40, 40));
    numF_->setPlaceholder("请输入手机号");
    numF_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    addSubview(numF_);
    y += 52;
  } else {
    auto note = std::make_shared<ui::Label>(ui::Rect(20, y, kWidth - 40, 40));
    note->setText("验证码将发送到已绑定的手机号");
    note->setFont(ui::Font::system(14));
    note->setTextColor(ui::Color::hex("#666666"));
    addSubview(note);
    y += 52;
  }
  codeF_ = std::make_shared<ui::TextField>(ui::Rect(20, y, kWidth - 150, 40));
  codeF_->setPlaceholder("请输入验证码");
  codeF_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  addSubview(codeF_);
  codeBtn_ = QNCountDownButton::make(ui::Rect(kWidth - 122, y, 102, 40));
  codeBtn_->addTarget(act(&QNSuPhoneForm::doSendCode), ui::kControlEventTouchUpInside);
  addSubview(codeBtn_);
  y += 60;
  auto commit = ui::Button::make(ui::ButtonType::Custom, ui::Rect(20, y, kWidth - 40, 44));
  commit->setTitle(binding_ ? "确认绑定" : "确认解绑");
  commit->setTitleColor(ui::Color::whiteColor());
  commit->setBackgroundColor(kAccent);
  commit->setCornerRadius(22);
  commit->addTarget(act(&QNSuPhoneForm::doCommit), ui::kControlEventTouchUpInside);
  addSubview(commit);
}

void QNSuPhoneForm::doSendCode() {
  build();
  auto& vale = ShareVale::sharedInstance();
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<QNSuPhoneForm>(weak.lock()); };
  // Binding sends the typed number with type "4"; unbinding sends the stored user name with "7".
  // The countdown starts only on success, and a failure calls sendFailed.
  QNLoginAPI::getSdkCodeWithNumber(
      binding_ ? numF_->text() : std::string(), binding_ ? std::string() : vale.userName().value_or(""),
      std::string(binding_ ? "4" : "7"),
      [self](const QNBaseResponse& response) {
        if (auto form = self()) {
          form->toast(response.mesage);
          form->codeBtn_->startSmsCountDown();
        }
      },
      [self](const std::string& message) {
        if (auto form = self()) {
          form->toast(message);
          form->codeBtn_->sendFailed();
        }
      });
}

bool QNSuPhoneForm::isOK() {
  build();
  // Binding needs exactly 11 characters; unbinding checks only that a code is present.
  if (binding_ && numF_->text().size() != 11) {
    toast("请输入正确的手机号");
    return false;
  }
  if (codeF_->text().empty()) {
    toast("请输入验证码");
    return false;
  }
  return true;
}

void QNSuPhoneForm::doCommit() {
  if (!isOK()) return;
  endEditing(true);
  auto& vale = ShareVale::sharedInstance();
  Value params = Value::object();
  QNPut(params, "username", vale.userName());
  // The number is captured when the form is submitted, so the reply handler masks the value that
  // was actually sent.
  const std::string number = binding_ ? numF_->text() : std::string();
  if (binding_) {
    params["tel"] = number;
    params["newcode"] = codeF_->text();
  } else {
    params["code"] = codeF_->text();
  }
  QNPut(params, "cpsId", vale.chanelid());
  QNPut(params, "appid", vale.appID());
  std::weak_ptr<ui::View> weak = weak_from_this();
  NetWorkManager::sharedInstance().PostCouponURL(
      binding_ ? SuUserBangURL : SuUserJieURL, params,
      [weak, number](const std::optional<Value>& reply) {
        auto form = std::static_pointer_cast<QNSuPhoneForm>(weak.lock());
        if (!form) return;
        // Only status 1 in "a" counts as success; otherwise the server's "b" text is shown and the
        // form stays open.
        if (QNStatus(reply, "a") != 1) {
          form->toast(QNText(reply, "b"));
          return;
        }
        // The block is copied and called after doClose, so the caller gets the result once the
        // card is off screen.
        auto back = form->backBlock_;
        form->doClose();
        if (back) back(form->binding_ ? maskedNumber(number) : std::string());
      },
      [weak](const QNNetError&) {
        if (auto form = std::static_pointer_cast<QNSuPhoneForm>(weak.lock())) form->toast(kQNServerError);
      });
}

void QNSuPhoneForm::doClose() {
  // keep holds the form alive while it removes itself from its superview.
  auto keep = shared_from_this();
  if (numF_) numF_->setText("");
  if (codeF_) codeF_->setText("");
  // The superview, the cover, is removed as well, so the whole overlay goes at once.
  if (auto cover = superview()) cover->removeFromSuperview();
  removeFromSuperview();
}

}  // namespace zentu
