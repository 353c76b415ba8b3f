// QNAccountKit: the small pieces the login road's screens share: the look of
// their fields and buttons, text lengths as the checks count them, Return
// moving the focus along a form, and the agreement row with its two links.
// Main-queue only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui
class QNCountDownButton;

inline constexpr const char* kQNAccentHex = "#6137E7";

// Length in UTF-16 code units (what the checks of the forms count).
std::size_t QNUtf16Length(const std::string& text);

// A 40-point input field with a light border and the placeholder.
std::shared_ptr<ui::TextField> QNMakeField(ui::Rect frame, const std::string& placeholder, bool secure = false);
// A filled accent button (the forms' main action).
std::shared_ptr<ui::Button> QNMakeButton(ui::Rect frame, const std::string& title);
// A text-only button (links, "忘记密码", tabs).
std::shared_ptr<ui::Button> QNMakeTextButton(ui::Rect frame, const std::string& title, double fontSize = 13);
// The SMS-code count-down button ("获取验证码", white on the accent colour).
std::shared_ptr<QNCountDownButton> QNMakeCodeButton(ui::Rect frame);
// A one-line label.
std::shared_ptr<ui::Label> QNMakeLabel(ui::Rect frame, const std::string& text, double fontSize = 14);
// Calls the action on touch-up inside.
void QNOnTap(const std::shared_ptr<ui::Button>& button, std::function<void()> action);

// Return in a field of the chain moves the focus to the next field; Return in
// the last one only closes the keyboard. The owner keeps the chain alive.
class QNReturnChain : public ui::TextFieldDelegate {
 public:
  static std::shared_ptr<QNReturnChain> make(std::vector<std::shared_ptr<ui::TextField>> fields);
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  std::vector<std::weak_ptr<ui::TextField>> fields_;
};

// The agreement address and title of a link button: tag 10 is the user
// agreement ("用户协议"), any other tag the privacy policy ("隐私协议").
std::pair<std::string, std::string> QNAgreementLink(long tag);

// A show/hide toggle for a password field: selected shows the text in clear.
void QNTogglePasswordButton(ui::Button& button, ui::TextField& field);

// The agreement checkbox look for its state.
void QNStyleCheckbox(ui::Button& box);

}  // namespace zentu

namespace zentu {
class QNCountDownButton;
// Asks for an SMS code of the type ("8" login, "5" password recovery): on
// success toasts the reply's message over the view and counts 30 seconds down
// on the button; on failure toasts the message and returns the button to idle.
// Posts coded params with the progress overlay over the view until the reply
// (or the transport failure) is back; the overlay goes before either callback runs.
void QNPostWithProgress(const std::string& path, const Value& params, const std::shared_ptr<ui::View>& over,
                        std::function<void(const std::optional<Value>& reply)> replied,
                        std::function<void()> failed = {});
void QNRequestSmsCode(const std::shared_ptr<QNCountDownButton>& button, const std::string& phone,
                      const std::string& type, const std::weak_ptr<ui::View>& toastView);
}  // namespace zentu
