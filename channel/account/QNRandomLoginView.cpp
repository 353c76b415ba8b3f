/*
 * Lays out the name field, the password field, the eye toggle and the register button, then asks
 * the server once for a proposed name. The register button only validates locally and passes the
 * entered text on, so the registration request itself happens in whoever set loginBlock.
 */
#include "channel/account/QNRandomLoginView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "platform/ui/Button.h"

namespace zentu {

std::shared_ptr<QNRandomLoginView> QNRandomLoginView::create() {
  auto view = std::shared_ptr<QNRandomLoginView>(new QNRandomLoginView());
  view->build();
  // loadRandomName runs after build because its reply writes into nameF_, which only build
  // creates.
  view->loadRandomName();
  return view;
}

void QNRandomLoginView::build() {
  nameF_ = QNMakeField({{30, 24}, {240, 40}}, "请输入用户名（不少于6位）");
  nameF_->setKeyboardType(ui::KeyboardType::ASCIICapable);
  pwdF_ = QNMakeField({{30, 76}, {240, 40}}, "请设置密码（不少于6位）", true);
  eyeBtn_ = QNMakeTextButton({{226, 76}, {44, 40}}, "显示", 12);
  eyeBtn_->setTitle("隐藏", ui::kControlStateSelected);
  // The new account's password starts in clear: the capture saved after the
  // registration is the player's record of it.
  QNTogglePasswordButton(*eyeBtn_, *pwdF_);
  auto login = QNMakeButton({{30, 140}, {240, 40}}, "注册并登录");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{nameF_, pwdF_, eyeBtn_, login}) addSubview(v);
  auto weak = weakAs<QNRandomLoginView>();
  QNOnTap(eyeBtn_, [weak] {
    if (auto self = weak.lock()) self->showOrHidePwd();
  });
  QNOnTap(login, [weak] {
    if (auto self = weak.lock()) self->doLoginBtnClick();
  });
  chainReturn({nameF_, pwdF_});
  addAgreementRow(200);
}

void QNRandomLoginView::loadRandomName() {
  Value params = Value::object();
  QNPut(params, "z", ShareVale::sharedInstance().appID());
  auto weak = weakAs<QNRandomLoginView>();
  NetWorkManager::sharedInstance().PostCouponURL(
      RandomNameURL, params,
      [weak](const std::optional<Value>& reply) {
        auto self = weak.lock();
        // Only a reply with status 1 under "z" fills the field, and it overwrites anything typed
        // in the meantime; other replies and network errors leave the field unchanged.
        if (self && QNStatus(reply, "z") == 1) self->nameF_->setText(QNText(reply, "b"));
      },
      [](const QNNetError&) {});
}

void QNRandomLoginView::showOrHidePwd() { QNTogglePasswordButton(*eyeBtn_, *pwdF_); }

void QNRandomLoginView::doLoginBtnClick() {
  endEditing(true);
  if (!agreed()) return toast("请确认用户协议");
  // Lengths are counted in UTF-16 units, so "abc123" passes at exactly 6 and five letters fail.
  if (QNUtf16Length(nameF_->text()) < 6) return toast("用户名不少于6位");
  if (QNUtf16Length(pwdF_->text()) < 6) return toast("密码不能少于6位");
  if (loginBlock_) loginBlock_(nameF_->text(), pwdF_->text());
}

}  // namespace zentu
