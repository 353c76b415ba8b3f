/*
 * Builds the phone-code page and checks input before handing it off. The code button calls
 * QNRequestSmsCode, and the login button validates the fields and then calls loginBlock. Return
 * moves from phone to code, and the agreement row sits at y=200.
 */
#include "channel/account/QNPhoneLoginView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNPhoneLoginView> QNPhoneLoginView::create() {
  auto view = std::shared_ptr<QNPhoneLoginView>(new QNPhoneLoginView());
  view->build();
  return view;
}

void QNPhoneLoginView::build() {
  phoneF_ = QNMakeField({{30, 24}, {240, 40}}, "请输入手机号");
  phoneF_->setKeyboardType(ui::KeyboardType::PhonePad);
  codeF_ = QNMakeField({{30, 76}, {140, 40}}, "请输入验证码");
  codeF_->setKeyboardType(ui::KeyboardType::NumberPad);
  codeBtn_ = QNMakeCodeButton({{178, 76}, {92, 40}});
  auto login = QNMakeButton({{30, 140}, {240, 40}}, "登录");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{phoneF_, codeF_, codeBtn_, login}) addSubview(v);
  auto weak = weakAs<QNPhoneLoginView>();
  QNOnTap(codeBtn_, [weak] {
    if (auto self = weak.lock()) self->getCode();
  });
  QNOnTap(login, [weak] {
    if (auto self = weak.lock()) self->loginBtnClick();
  });
  chainReturn({phoneF_, codeF_});
  addAgreementRow(200);
}

void QNPhoneLoginView::getCode() {
  // Length is counted in UTF-16 units, so "138 0013 8000" (13 with spaces) is rejected.
  if (QNUtf16Length(phoneF_->text()) != 11) {
    toast("请检查手机号");
    return;
  }
  // Passes code type "8" and the page weakly.
  QNRequestSmsCode(codeBtn_, phoneF_->text(), "8", weak_from_this());
}

void QNPhoneLoginView::loginBtnClick() {
  endEditing(true);
  // The first check that fails shows its toast and stops the rest. The agreement comes first, so
  // it is reported even when both fields are empty.
  if (!agreed()) return toast("请确认用户协议");
  if (QNUtf16Length(phoneF_->text()) != 11) return toast("请检查手机号");
  if (codeF_->text().empty()) return toast("输入验证码");
  // The code is only checked for being non-empty. With no loginBlock set, a valid tap does
  // nothing.
  if (loginBlock_) loginBlock_(phoneF_->text(), codeF_->text());
}

}  // namespace zentu
