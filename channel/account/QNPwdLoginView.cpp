/*
 * Builds the password page: the user name is prefilled from storage, then a hidden password field,
 * a "忘记密码" link and a login button. Login validates the fields and calls loginBlock. The forget
 * link puts a lazily built forget view onto the card, which is reached through the weak
 * loginView_.
 */
#include "channel/account/QNPwdLoginView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/account/QNSuForgetView.h"
#include "channel/core/ShareVale.h"
#include "platform/ui/Button.h"

namespace zentu {

std::shared_ptr<QNPwdLoginView> QNPwdLoginView::create() {
  auto view = std::shared_ptr<QNPwdLoginView>(new QNPwdLoginView());
  view->build();
  return view;
}

void QNPwdLoginView::build() {
  nameF_ = QNMakeField({{30, 24}, {240, 40}}, "请输入用户名");
  nameF_->setKeyboardType(ui::KeyboardType::ASCIICapable);
  // Prefills only when a stored name exists and is non-empty.
  if (auto stored = ShareVale::sharedInstance().userName(); stored && !stored->empty()) nameF_->setText(*stored);
  pwdF_ = QNMakeField({{30, 76}, {240, 40}}, "请输入密码", true);
  auto forget = QNMakeTextButton({{200, 116}, {70, 22}}, "忘记密码", 12);
  auto login = QNMakeButton({{30, 140}, {240, 40}}, "登录");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{nameF_, pwdF_, forget, login}) addSubview(v);
  auto weak = weakAs<QNPwdLoginView>();
  QNOnTap(forget, [weak] {
    if (auto self = weak.lock()) self->forgetPwd();
  });
  QNOnTap(login, [weak] {
    if (auto self = weak.lock()) self->loginBtnClick();
  });
  chainReturn({nameF_, pwdF_});
  addAgreementRow(200);
}

void QNPwdLoginView::loginBtnClick() {
  endEditing(true);
  // The order differs from the phone page: name, then password, then agreement. A 5-unit name like
  // "abc12" is refused before the agreement is looked at.
  if (QNUtf16Length(nameF_->text()) < 6) return toast("用户名不少于6位");
  if (pwdF_->text().empty()) return toast("请输入密码");
  if (!agreed()) return toast("请确认用户协议");
  if (loginBlock_) loginBlock_(nameF_->text(), pwdF_->text());
}

std::shared_ptr<QNSuForgetView> QNPwdLoginView::forgetView() {
  // Built on the first tap and reused after that.
  if (!forgetView_) forgetView_ = QNSuForgetView::create();
  return forgetView_;
}

void QNPwdLoginView::forgetPwd() {
  endEditing(true);
  auto card = loginView_.lock();
  // If the card is already gone, the tap does nothing.
  if (card) card->addSubview(forgetView());
}

}  // namespace zentu
