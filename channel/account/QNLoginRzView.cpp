/*
 * Builds the real-name form and routes its three buttons: detail goes to goToDetail, close to
 * doClose and commit to doCommit, and Return moves the focus from the name field to the number.
 * setLoginData picks the forced or skippable layout. Both an accepted commit and a close empty the
 * fields and end in leave, which removes the form, and also its cover view when isShowCover is
 * set.
 */
#include "channel/account/QNLoginRzView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/account/QNIdNumber.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNLoginRzView> QNLoginRzView::create() {
  auto view = std::make_shared<QNLoginRzView>();
  // build needs shared_from_this for the weak captures, so it runs after make_shared rather than
  // in a constructor.
  view->build();
  return view;
}

void QNLoginRzView::build() {
  setFrame({{0, 0}, {kWidth, kHeight}});
  setBackgroundColor(ui::Color::white(1));
  auto title = QNMakeLabel({{0, 16}, {kWidth, 24}}, "实名认证", 17);
  title->setTextAlignment(ui::TextAlignment::Center);
  auto note = QNMakeLabel({{20, 46}, {kWidth - 40, 40}}, "根据国家相关规定，游戏用户需使用真实身份信息进行实名认证", 12);
  note->setNumberOfLines(2);
  note->setTextColor(ui::Color::hex("#666666"));
  nameF_ = QNMakeField({{15, 96}, {270, 40}}, "请输入真实姓名");
  codeF_ = QNMakeField({{15, 148}, {270, 40}}, "请输入身份证号");
  codeF_->setKeyboardType(ui::KeyboardType::ASCIICapable);
  auto detail = QNMakeTextButton({{15, 196}, {120, 22}}, "防沉迷系统详情", 12);
  detail->setTitleColor(ui::Color::hex(kQNAccentHex));
  closeBtn_ = ui::Button::make(ui::ButtonType::Custom, {{15, 246}, {127.5, 40}});
  closeBtn_->setTitle("暂不认证");
  closeBtn_->setTitleColor(ui::Color::hex("#999999"));
  closeBtn_->setBorderColor(ui::Color::hex("#999999"));
  closeBtn_->setBorderWidth(1);
  closeBtn_->setCornerRadius(20);
  // The button is first placed from rzBtnLeft_'s initial 157.5; setForced moves it later.
  commitBtn_ = QNMakeButton({{rzBtnLeft_, 246}, {127.5, 40}}, "立即认证");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{title, note, nameF_, codeF_, detail, closeBtn_,
                                                                  commitBtn_})
    addSubview(v);
  std::weak_ptr<QNLoginRzView> weak = std::static_pointer_cast<QNLoginRzView>(shared_from_this());
  QNOnTap(detail, [weak] {
    if (auto self = weak.lock()) self->showDetail();
  });
  QNOnTap(closeBtn_, [weak] {
    if (auto self = weak.lock()) self->doClose();
  });
  QNOnTap(commitBtn_, [weak] {
    if (auto self = weak.lock()) self->doCommit();
  });
  // The chain is stored in chain_ so that it stays alive as the fields' delegate.
  chain_ = QNReturnChain::make({nameF_, codeF_});
}

void QNLoginRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
  loginData_ = std::move(loginData);
  // A null loginData counts as not forced.
  setForced(loginData_ && loginData_->isMustRZ);
}

void QNLoginRzView::setForced(bool forced) {
  closeBtn_->setHidden(forced);
  // Forced gives left 15 and width 300−15−15 = 270. Not forced gives left 157.5 and width 127.5,
  // beside the close button.
  rzBtnLeft_ = forced ? 15 : 157.5;
  commitBtn_->setFrame({{rzBtnLeft_, 246}, {kWidth - 15 - rzBtnLeft_, 40}});
}

void QNLoginRzView::doCommit() {
  endEditing(true);
  auto self = shared_from_this();
  // The checks run in order and stop at the first failure, each showing its toast over the form.
  // Nothing is sent until the number passes QNCheckIdNumber.
  if (nameF_->text().empty()) return PyxMessage::showMessage("请输入姓名", self);
  if (codeF_->text().empty()) return PyxMessage::showMessage("请输入身份证号", self);
  if (auto refused = QNCheckIdNumber(codeF_->text())) return PyxMessage::showMessage(*refused, self);
  std::weak_ptr<QNLoginRzView> weak = std::static_pointer_cast<QNLoginRzView>(self);
  QNLoginAPI::postRealNameToServerWithRealName(
      nameF_->text(), codeF_->text(),
      [weak](const rzResult& r) {
        auto me = weak.lock();
        if (!me) return;
        // The global status is set before loginData is updated, so rzBlock sees both the global
        // status and the copied fields.
        ShareVale::sharedInstance().setIsRz(r.rzStatus);
        if (me->loginData_) {
          me->loginData_->isMustRZ = r.isMustRZ;
          me->loginData_->lmitTime = r.lmitTime;
          me->loginData_->rzStatus = r.rzStatus;
        }
        me->committed();
      },
      [weak](const std::string& message) {
        if (auto me = weak.lock()) PyxMessage::showMessage(message, me);
      });
}

void QNLoginRzView::committed() {
  // Holds the form because rzBlock or its removal may drop the form's last owner.
  auto keep = shared_from_this();
  if (rzBlock_) rzBlock_();
  clearFields();
  leave();
}

void QNLoginRzView::doClose() {
  auto keep = shared_from_this();
  clearFields();
  // Inside a cover, closing skips rzBlock. On the login card, skipping still runs rzBlock, which
  // carries the login on.
  if (!isShowCover_ && rzBlock_) rzBlock_();
  leave();
}

void QNLoginRzView::leave() {
  if (isShowCover_) {
    // The cover is the form's superview, so removing the cover also takes the form off screen; the
    // form is then detached from the cover.
    if (auto cover = superview()) cover->removeFromSuperview();
  }
  removeFromSuperview();
}

void QNLoginRzView::clearFields() {
  nameF_->setText("");
  codeF_->setText("");
  endEditing(true);
}

void QNLoginRzView::showDetail() {
  if (goToDetail_) goToDetail_();
}

void QNLoginRzView::doReceive() {
  // Opens the address only when one is stored and it is not empty.
  if (auto url = ShareVale::sharedInstance().iosWapBoxUrl(); url && !url->empty()) Application::shared().openURL(*url);
}

void QNLoginRzView::touchesBegan(const ui::Touches& touches) {
  endEditing(true);
  ui::View::touchesBegan(touches);
}

}  // namespace zentu
