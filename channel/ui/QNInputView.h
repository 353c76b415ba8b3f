// QNInputView: the text input bar at the bottom of the comment board and the
// reply page. A multi-line text area (emoji are typed and kept as text) with a
// placeholder, and a send button. The owner, its delegate, hears
// inputViewDidClickSendButton when the player sends something that is not only
// blank space, reads plainText(), calls clearText() and posts the text. The bar
// asks for a height that grows with the lines typed, from one line up to
// maxLines (the text area scrolls beyond); the delegate hears each change.
// Input is bounded to kMaxCharacters characters.
//
// Owned by std::shared_ptr (its superview); the delegate is held weakly.
// Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class Label;
class TextView;
}  // namespace ui

class QNInputView;

class QNInputViewDelegate {
 public:
  virtual ~QNInputViewDelegate() = default;
  virtual void inputViewDidClickSendButton(QNInputView& inputView) = 0;
  virtual void inputViewDidChangeHeight(QNInputView& inputView, double height) { (void)inputView, (void)height; }
};

class QNInputView : public ui::View {
 public:
  static constexpr std::size_t kMaxCharacters = 500;
  static constexpr int kDefaultMaxLines = 4;
  static constexpr const char* kPlaceholder = "说点什么吧...";
  static constexpr const char* kSendTitle = "发送";

  explicit QNInputView(ui::Rect frame = {});
  static std::shared_ptr<QNInputView> make(ui::Rect frame);

  // What was typed, as typed (emoji included).
  std::string plainText() const;
  void clearText();
  // Replaces the text (bounded as typing is).
  void setText(const std::string& text);
  // Keyboard input into the text area: appends (up to the bound) / deletes the last character.
  // False when nothing changed.
  bool insertText(const std::string& typed);
  bool deleteBackward();

  // The bar's preferred height for its width and text.
  double heightThatFits() const;
  int maxLines() const { return maxLines_; }
  void setMaxLines(int lines);
  void setPlaceholder(const std::string& text);

  std::shared_ptr<QNInputViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QNInputViewDelegate> delegate) { delegate_ = std::move(delegate); }

  std::shared_ptr<ui::TextView> textView() const { return textView_; }
  std::shared_ptr<ui::Button> sendButton() const { return sendBtn_; }
  void layoutSubviews() override;

 private:
  void textChanged();
  void send();
  double lineHeight() const;
  double textWidth() const;

  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> placeholder_;
  std::shared_ptr<ui::Button> sendBtn_;
  std::shared_ptr<ui::View> line_;
  std::weak_ptr<QNInputViewDelegate> delegate_;
  int maxLines_ = kDefaultMaxLines;
  double lastHeight_ = 0;
};

}  // namespace zentu
