/*
 * Builds the recovery form and wires each of its buttons to a handler through a weak reference.
 * The form posts the phone, code and new password once all three fields pass local checks. The
 * code button asks for an SMS through QNRequestSmsCode. doClose clears the fields and detaches the
 * form, and also its cover when isShowCover_ is set.
 */
#include "channel/account/QNSuForgetView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNSuForgetView> QNSuForgetView::create() {
  auto view = std::make_shared<QNSuForgetView>();
  view->build();
  return view;
}

void QNSuForgetView::build() {
  setFrame({{0, 0}, {kWidth, kHeight}});
  setBackgroundColor(ui::Color::white(1));
  auto title = QNMakeLabel({{0, 14}, {kWidth, 24}}, "找回密码", 17);
  title->setTextAlignment(ui::TextAlignment::Center);
  addSubview(title);
  auto close = QNMakeTextButton({{kWidth - 44, 8}, {36, 36}}, "×", 24);
  addSubview(close);
  numF_ = QNMakeField({{30, 56}, {240, 40}}, "请输入绑定的手机号");
  numF_->setKeyboardType(ui::KeyboardType::PhonePad);
  pwdF_ = QNMakeField({{30, 106}, {240, 40}}, "请输入新密码（不少于6位）", true);
  eyeBtn_ = QNMakeTextButton({{226, 106}, {44, 40}}, "显示", 12);
  eyeBtn_->setTitle("隐藏", ui::kControlStateSelected);
  codeF_ = QNMakeField({{30, 156}, {140, 40}}, "请输入验证码");
  codeBtn_ = QNMakeCodeButton({{178, 156}, {92, 40}});
  auto commit = QNMakeButton({{30, 224}, {240, 40}}, "确定");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{numF_, pwdF_, eyeBtn_, codeF_, codeBtn_, commit})
    addSubview(v);
  // shared_from_this needs the view to be owned by a shared_ptr already, which is why build runs
  // only from create, after make_shared.
  std::weak_ptr<QNSuForgetView> weak = std::static_pointer_cast<QNSuForgetView>(shared_from_this());
  QNOnTap(close, [weak] {
    if (auto self = weak.lock()) self->doClose();
  });
  QNOnTap(eyeBtn_, [weak] {
    if (auto self = weak.lock()) self->showPwdOrHide();
  });
  QNOnTap(codeBtn_, [weak] {
    if (auto self = weak.lock()) self->doSendCode();
  });
  QNOnTap(commit, [weak] {
    if (auto self = weak.lock()) self->doCommit();
  });
  chain_ = QNReturnChain::make({numF_, pwdF_, codeF_});
}

void QNSuForgetView::doSendCode() { QNRequestSmsCode(codeBtn_, numF_->text(), "5", weak_from_this()); }

void QNSuForgetView::showPwdOrHide() { QNTogglePasswordButton(*eyeBtn_, *pwdF_); }

void QNSuForgetView::doCommit() {
  endEditing(true);
  auto self = shared_from_this();
  // Checks stop at the first failure, so only one message shows; a phone entry of 10 or 12
  // characters is refused here.
  if (QNUtf16Length(numF_->text()) != 11) return PyxMessage::showMessage("请输入正确的手机号", self);
  if (QNUtf16Length(pwdF_->text()) < 6) return PyxMessage::showMessage("密码不少于6位", self);
  if (codeF_->text().empty()) return PyxMessage::showMessage("请输入验证码", self);
  Value params = Value::object();
  QNPut(params, "phone", numF_->text());
  QNPut(params, "yzm", codeF_->text());
  QNPut(params, "password", pwdF_->text());
  std::weak_ptr<QNSuForgetView> weak = std::static_pointer_cast<QNSuForgetView>(self);
  NetWorkManager::sharedInstance().PostCouponURL(
      LoginForgetPwdURL, params,
      [weak](const std::optional<Value>& reply) {
        auto me = weak.lock();
        if (!me) return;
        PyxMessage::showMessage(QNText(reply, "b"), me);
        if (QNStatus(reply, "a") == 1) {
          // The form closes 0.5 s later so the message shown just above stays on screen for a
          // moment. The closure locks its weak reference again, so a form the player has already
          // closed is not touched.
          MainQueue::main().postAfter(0.5, [weak] {
            if (auto later = weak.lock()) later->doClose();
          });
        }
      },
      [weak](const QNNetError&) {
        if (auto me = weak.lock()) PyxMessage::showMessage(kQNServerError, me);
      });
}

void QNSuForgetView::doClose() {
  // keep holds a strong reference in case the superview held the last one, since
  // removeFromSuperview runs while the method still uses members.
  auto keep = shared_from_this();
  numF_->setText("");
  pwdF_->setText("");
  codeF_->setText("");
  endEditing(true);
  if (isShowCover_) {
    // With isShowCover_ set, the superview is treated as a cover made for the form and is removed
    // too. This must happen before the form detaches itself, because afterwards superview() no
    // longer reaches the cover.
    if (auto cover = superview()) cover->removeFromSuperview();
  }
  removeFromSuperview();
}

void QNSuForgetView::touchesBegan(const ui::Touches& touches) {
  endEditing(true);
  ui::View::touchesBegan(touches);
}

}  // namespace zentu
