// TextField: one line of editable text with a placeholder, a border style,
// secure entry and a delegate. Typing is driven by tests (insertText, return)
// the way a keyboard would: the delegate may refuse changes and decides what
// Return does. Taking focus makes it the window's first responder.
// The delegate is held weakly. Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace zentu::ui {

class TextField;

enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class KeyboardType { Default, ASCIICapable, NumberPad, PhonePad, DecimalPad, EmailAddress };
enum class ReturnKeyType { Default, Go, Next, Done, Send, Search };

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // Range in bytes of the current text; replacement is what is typed (empty: deletion).
  virtual bool shouldChangeCharacters(TextField&, std::size_t location, std::size_t length, const std::string& replacement) {
    (void)location, (void)length, (void)replacement;
    return true;
  }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool textFieldShouldClear(TextField&) { return true; }
};

class TextField : public Control {
 public:
  TextField();
  explicit TextField(Rect frame);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color c) { placeholderColor_ = c; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = f; }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool on) { secure_ = on; }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

  bool isEditing() const { return isFirstResponder(); }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool takesKeyboardInput() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Keyboard input: inserts at the end (asks the delegate first). Returns whether it was taken.
  bool insertText(const std::string& typed);
  // Deletes the last character (UTF-8 aware).
  bool deleteBackward();
  // The Return key: asks the delegate, then sends editing-did-end-on-exit.
  void pressReturn();
  // What is drawn: the text, or one bullet per character when secure.
  std::string displayText() const;

  void touchesEnded(const Touches& touches) override;
  void draw(DrawContext& context) const override;
  std::vector<std::string> searchableTexts() const override { return {text_, placeholder_}; }

 private:
  std::string text_;
  std::string placeholder_;
  Color placeholderColor_ = Color::white(0.78);
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool secure_ = false;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  bool clearsOnBegin_ = false;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

// TextView: multi-line text, editable or read-only.
class TextView : public View {
 public:
  TextView();
  explicit TextView(Rect frame);
  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = f; }
  Color textColor() const { return color_; }
  void setTextColor(Color c) { color_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; if (!on) endEditing(true); }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets e) { inset_ = e; }
  // Typing (refused when not editable).
  bool insertText(const std::string& typed);
  bool canBecomeFirstResponder() const override { return editable_; }
  bool takesKeyboardInput() const override { return editable_; }
  void touchesEnded(const Touches& touches) override;
  void draw(DrawContext& context) const override;
  std::vector<std::string> searchableTexts() const override { return {text_}; }

 private:
  std::string text_;
  Font font_ = Font::system(12);
  Color color_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editable_ = true;
  bool selectable_ = true;
  EdgeInsets inset_{8, 5, 8, 5};
};

}  // namespace zentu::ui
