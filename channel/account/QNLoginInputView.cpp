/*
 * Base class for the login card's input pages. It fixes the page size and white background, and
 * gives subclasses an agreement row whose checkbox drives agreed(), links that hand an agreement
 * address to protocolBlock, a Return chain kept alive in chain_, and toasts over the page.
 * addAgreementRow uses shared_from_this, so it must run only once the page is owned by a
 * shared_ptr.
 */
#include "channel/account/QNLoginInputView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/ui/PyxMessage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

QNLoginInputView::QNLoginInputView() : ui::View(ui::Rect{{0, 0}, {kWidth, kHeight}}) {
  setBackgroundColor(ui::Color::white(1));
}

void QNLoginInputView::addAgreementRow(double y) {
  protocolBtn_ = ui::Button::make(ui::ButtonType::Custom, {{18, y + 3}, {14, 14}});
  // The checkbox starts ticked, so agreed() is true until the player unticks it.
  protocolBtn_->setSelected(true);
  QNStyleCheckbox(*protocolBtn_);
  std::weak_ptr<QNLoginInputView> weak = weakAs<QNLoginInputView>();
  QNOnTap(protocolBtn_, [weak] {
    if (auto self = weak.lock()) self->doProtocalBtnClick();
  });
  addSubview(protocolBtn_);
  addSubview(QNMakeLabel({{36, y}, {86, 20}}, "我已阅读并同意", 12));
  // The links sit side by side from x 122, each 78 wide, so the second one starts at 200.
  double x = 122;
  for (auto [tag, title] : {std::pair<long, const char*>{10, "《用户协议》"}, {11, "《隐私协议》"}}) {
    auto link = QNMakeTextButton({{x, y}, {78, 20}}, title, 12);
    link->setTitleColor(ui::Color::hex(kQNAccentHex));
    link->setTag(tag);
    link->addTarget(
        [weak](ui::Control& sender) {
          if (auto self = weak.lock()) self->goToWebVc(static_cast<ui::Button&>(sender));
        },
        ui::kControlEventTouchUpInside);
    addSubview(link);
    x += 78;
  }
}

void QNLoginInputView::doProtocalBtnClick() {
  protocolBtn_->setSelected(!protocolBtn_->isSelected());
  QNStyleCheckbox(*protocolBtn_);
}

void QNLoginInputView::goToWebVc(const ui::Button& button) {
  auto [url, title] = QNAgreementLink(button.tag());
  if (protocolBlock_) protocolBlock_(url, title);
}

// Also returns false when no agreement row was ever added.
bool QNLoginInputView::agreed() const { return protocolBtn_ && protocolBtn_->isSelected(); }

void QNLoginInputView::chainReturn(std::vector<std::shared_ptr<ui::TextField>> fields) {
  chain_ = QNReturnChain::make(std::move(fields));
}

void QNLoginInputView::toast(const std::string& text) { PyxMessage::showMessage(text, shared_from_this()); }

void QNLoginInputView::touchesBegan(const ui::Touches& touches) {
  endEditing(true);
  ui::View::touchesBegan(touches);
}

}  // namespace zentu
