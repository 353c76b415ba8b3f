/*
 * Builds the real-name form on the base view's card and handles its two buttons. Submit checks the
 * id number on the device before sending the name and number to the publisher. Cancel reports
 * nothing and closes the view. The text fields are held weakly and read back through nameF() and
 * codeF(), so a field that is gone reads as empty text.
 */
#include "host/ZentuRealView.h"

#include "host/ZentuApi.h"
#include "host/ZentuIdCard.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

ZentuRealView::ZentuRealView(ui::Rect frame) : ZentuBaseView(frame) { setCardSize(kCardSide); }

void ZentuRealView::initUI() {
  auto card = subContentView();
  const ui::Font font = ui::Font::system(18);
  auto title = addLabel(*card, ui::Rect(0, 0, 300, 40), "实名认证", ui::Font::systemWithWeight(20, ui::FontWeight::Medium));
  title->setTextAlignment(ui::TextAlignment::Center);
  addLabel(*card, ui::Rect(10, 40, 280, 30), "姓名", font);
  nameF_ = addField(*card, ui::Rect(10, 70, 280, 40), "请输入姓名");
  addLabel(*card, ui::Rect(10, 120, 280, 30), "身份证号", font);
  auto code = addField(*card, ui::Rect(10, 150, 280, 40), "请输入身份证号");
  code->setKeyboardType(ui::KeyboardType::ASCIICapable);
  codeF_ = code;
  // Both buttons sit on one row at y 245, each 135 wide: x 10 to 145 and 155 to 290, a 10-point
  // gap with 10-point margins on the 300 card.
  addButton(*card, ui::Rect(10, 245, 135, 45), "取消", font, &ZentuRealView::doCancel);
  addButton(*card, ui::Rect(155, 245, 135, 45), "提交", font, &ZentuRealView::doCommit);
}

void ZentuRealView::doCommit() {
  auto name = nameF(), code = codeF();
  std::string number = code ? code->text() : "";
  auto check = ZentuIdCard::check(number);
  if (check != ZentuIdCard::Check::Ok) {
    ZentuSDKGameConfig::showWarningMsg(ZentuIdCard::message(check));
    return;
  }
  // The reply callback keeps only a weak reference, so a view closed before the reply arrives is
  // not kept alive and its block is not called.
  std::weak_ptr<ZentuRealView> weak = weakSelf<ZentuRealView>();
  ZentuApi::ZT_channelReal(name ? name->text() : "", number,
                           [weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
                             auto self = weak.lock();
                             if (!self || !self->completionBlock_) return;
                             // A missing or non-dictionary reply is passed on as an empty
                             // dictionary, so the block gets nothing only from cancel.
                             self->completionBlock_(reply && reply->is_object() ? *reply : Value::object());
                           });
}

void ZentuRealView::doCancel() {
  if (completionBlock_) completionBlock_(std::nullopt);
  removeFromSuperview();
}

void ZentuRealView::touchesBegan(const ui::Touches& touches) {
  endEditing(true);
  ZentuBaseView::touchesBegan(touches);
}

}  // namespace zentu
