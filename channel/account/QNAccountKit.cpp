/*
 * Builds the styled fields, buttons and labels that the account screens share, and wires small
 * behaviours onto them: taps, Return moving the focus, password show/hide, checkbox looks and
 * agreement links. QNReturnChain becomes the delegate of each field it is made from but holds the
 * fields only weakly, so the screen that owns the fields and the chain decides how long they live.
 * The network helpers wrap a request with the progress overlay, or an SMS code request with the
 * count-down button's states. Both hold the views weakly.
 */
#include "channel/account/QNAccountKit.h"

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNServerConfig.h"
#include "channel/ui/QNCountDownButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

// Counts UTF-16 units from UTF-8 bytes. Continuation bytes (10xxxxxx) add nothing, a lead byte of
// 0xF0 or above adds two, and any other byte adds one. For example, "中a😀" is 3+1+4 bytes and gives
// 1+1+2 = 4. An empty string gives 0, and malformed input is counted by the same byte rules
// without being checked.
std::size_t QNUtf16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences are surrogate pairs
  }
  return units;
}

// The outline comes from the border colour, width and radius set here, because the platform border
// style is turned off.
std::shared_ptr<ui::TextField> QNMakeField(ui::Rect frame, const std::string& placeholder, bool secure) {
  auto field = std::make_shared<ui::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::system(14));
  field->setBorderStyle(ui::TextBorderStyle::None);
  field->setBorderColor(ui::Color::hex("#DDDDDD"));
  field->setBorderWidth(1);
  field->setCornerRadius(4);
  field->setBackgroundColor(ui::Color::hex("#F7F7F7"));
  field->setSecureTextEntry(secure);
  return field;
}

std::shared_ptr<ui::Button> QNMakeButton(ui::Rect frame, const std::string& title) {
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::white(1));
  button->setBackgroundColor(ui::Color::hex(kQNAccentHex));
  // Half the height rounds the ends fully, so a 40-point button gets radius 20.
  button->setCornerRadius(frame.size.height / 2);
  if (auto label = button->titleLabel()) label->setFont(ui::Font::boldSystem(15));
  return button;
}

std::shared_ptr<ui::Button> QNMakeTextButton(ui::Rect frame, const std::string& title, double fontSize) {
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::hex("#666666"));
  // The accent colour in the selected state is what marks the current tab on the login card;
  // unselected titles stay grey.
  button->setTitleColor(ui::Color::hex(kQNAccentHex), ui::kControlStateSelected);
  if (auto label = button->titleLabel()) label->setFont(ui::Font::system(fontSize));
  return button;
}

std::shared_ptr<QNCountDownButton> QNMakeCodeButton(ui::Rect frame) {
  auto button = QNCountDownButton::make(frame);
  // The button starts on the idle title. White text in the disabled state keeps the title readable
  // while a request has the button disabled.
  button->setTitle(QNCountDownButton::kIdleTitle);
  button->setTitleColor(ui::Color::white(1));
  button->setTitleColor(ui::Color::white(1), ui::kControlStateDisabled);
  button->setBackgroundColor(ui::Color::hex(kQNAccentHex));
  button->setCornerRadius(4);
  if (auto label = button->titleLabel()) label->setFont(ui::Font::system(13));
  return button;
}

std::shared_ptr<ui::Label> QNMakeLabel(ui::Rect frame, const std::string& text, double fontSize) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(ui::Color::hex("#333333"));
  return label;
}

void QNOnTap(const std::shared_ptr<ui::Button>& button, std::function<void()> action) {
  // The action is moved into the target closure, so anything it captures lives as long as the
  // button's target.
  button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::kControlEventTouchUpInside);
}

std::shared_ptr<QNReturnChain> QNReturnChain::make(std::vector<std::shared_ptr<ui::TextField>> fields) {
  auto chain = std::make_shared<QNReturnChain>();
  // Each field gets Next except the last, which gets Done, so three fields give Next, Next, Done.
  // The chain sets itself as each field's delegate.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    chain->fields_.push_back(fields[i]);
    fields[i]->setReturnKeyType(i + 1 < fields.size() ? ui::ReturnKeyType::Next : ui::ReturnKeyType::Done);
    fields[i]->setDelegate(chain);
  }
  return chain;
}

// Finds the field by address. If a next field is still alive, the focus moves there. The last
// field, a next field that is already gone, or a field not in the chain all fall through to
// closing the keyboard. It returns false in every case.
bool QNReturnChain::textFieldShouldReturn(ui::TextField& field) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].lock().get() != &field) continue;
    if (i + 1 < fields_.size()) {
      if (auto next = fields_[i + 1].lock()) {
        next->becomeFirstResponder();
        return false;
      }
    }
    break;
  }
  field.resignFirstResponder();
  return false;
}

std::pair<std::string, std::string> QNAgreementLink(long tag) {
  // Both addresses are the server base from SerVerURL() with the page's path appended.
  if (tag == 10) return {SerVerURL() + HTMLFORUSERAGREE, "用户协议"};
  return {SerVerURL() + HTMLPrivacyURL, "隐私协议"};
}

// Selection and secure entry are kept opposite: selecting shows the text, and deselecting hides it
// again.
void QNTogglePasswordButton(ui::Button& button, ui::TextField& field) {
  button.setSelected(!button.isSelected());
  field.setSecureTextEntry(!button.isSelected());
}

// Styles the box from its current selection, so callers change the selection first and then call
// this. Selected gets the accent fill and a check mark; unselected gets a grey border, a white
// fill and no title.
void QNStyleCheckbox(ui::Button& box) {
  box.setBorderWidth(1);
  box.setCornerRadius(2);
  box.setBorderColor(ui::Color::hex(box.isSelected() ? kQNAccentHex : "#999999"));
  box.setBackgroundColor(box.isSelected() ? ui::Color::hex(kQNAccentHex) : ui::Color::white(1));
  box.setTitle(box.isSelected() ? std::optional<std::string>("✓") : std::nullopt);
  box.setTitleColor(ui::Color::white(1));
}

}  // namespace zentu

#include "channel/core/QNLoginAPI.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNCountDownButton.h"
#include "channel/ui/QNProgressHUD.h"

namespace zentu {

void QNPostWithProgress(const std::string& path, const Value& params, const std::shared_ptr<ui::View>& over,
                        std::function<void(const std::optional<Value>& reply)> replied, std::function<void()> failed) {
  QNProgressHUD::show(over);
  // The view is captured weakly so a pending request does not keep it alive. Both paths hide the
  // overlay, then call the caller's callback only if one was given.
  std::weak_ptr<ui::View> weak = over;
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params,
      [weak, replied](const std::optional<Value>& reply) {
        QNProgressHUD::hide(weak.lock());
        if (replied) replied(reply);
      },
      [weak, failed](const QNNetError&) {
        QNProgressHUD::hide(weak.lock());
        if (failed) failed();
      });
}

void QNRequestSmsCode(const std::shared_ptr<QNCountDownButton>& button, const std::string& phone,
                      const std::string& type, const std::weak_ptr<ui::View>& toastView) {
  button->setEnabled(false);  // one request at a time
  // Both callbacks hold the button strongly until the reply. The reply then takes it out of the
  // disabled state, either through startSmsCountDown or through sendFailed. The toast is skipped
  // if the view is already gone.
  QNLoginAPI::getSdkCodeWithNumber(
      phone, std::string(), type,
      [button, toastView](const QNBaseResponse& reply) {
        if (auto view = toastView.lock()) PyxMessage::showMessage(reply.mesage, view);
        button->startSmsCountDown();
      },
      [button, toastView](const std::string& message) {
        if (auto view = toastView.lock()) PyxMessage::showMessage(message, view);
        button->sendFailed();
      });
}

}  // namespace zentu
