/*
 * A bottom input bar: a bordered text view with a placeholder label over it and a send button,
 * positioned by layoutSubviews(). Every text change passes through bounded() and then
 * textChanged(). textChanged() shows or hides the placeholder and asks for layout. It reports the
 * preferred height to the delegate only when heightThatFits() differs from the last value
 * reported. The send button calls send(), which ignores text made only of spaces, tabs and line
 * breaks and leaves clearing to the delegate.
 */
#include "channel/ui/QNInputView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

namespace {

constexpr double kPadding = 7;
constexpr double kSendWidth = 56;
constexpr double kSendHeight = 34;
constexpr double kTextInsetV = 8;
constexpr double kTextInsetH = 5;
const ui::Font kTextFont = ui::Font::system(15);

bool isBlank(const std::string& text) {
  // Only ASCII space, tab, CR and LF count as blank. Empty text is blank too, since all_of holds
  // on an empty range.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

// The text cut to at most `limit` characters (never inside a character).
std::string bounded(const std::string& text, std::size_t limit) {
  // This counts UTF-8 lead bytes, meaning any byte not of the form 10xxxxxx. On reaching the lead
  // byte of character limit + 1, the text is cut before it. Example: with limit 2, "a国b" is cut at
  // byte 4, giving "a国".
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

QNInputView::QNInputView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::hex("#F7F7F7"));
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(ui::Color::hex("#E5E5E5"));
  addSubview(line_);
  textView_ = std::make_shared<ui::TextView>();
  textView_->setFont(kTextFont);
  textView_->setTextColor(ui::Color::hex("#333333"));
  textView_->setTextContainerInset(ui::EdgeInsets{kTextInsetV, kTextInsetH, kTextInsetV, kTextInsetH});
  textView_->setCornerRadius(5);
  textView_->setBorderColor(ui::Color::hex("#E5E5E5"));
  textView_->setBorderWidth(1);
  addSubview(textView_);
  placeholder_ = std::make_shared<ui::Label>();
  placeholder_->setText(kPlaceholder);
  placeholder_->setFont(kTextFont);
  placeholder_->setTextColor(ui::Color::hex("#BBBBBB"));
  placeholder_->setUserInteractionEnabled(false);
  addSubview(placeholder_);
  sendBtn_ = ui::Button::make(ui::ButtonType::Custom);
  sendBtn_->setTitle(std::string(kSendTitle));
  sendBtn_->setTitleColor(ui::Color::whiteColor());
  sendBtn_->titleLabel()->setFont(ui::Font::system(15));
  sendBtn_->setBackgroundColor(ui::Color::hex("#FF8A00"));
  sendBtn_->setCornerRadius(5);
  // The button lives inside the bar, so it never outlives it.
  sendBtn_->addTarget([this](ui::Control&) { send(); }, ui::kControlEventTouchUpInside);
  addSubview(sendBtn_);
  // The height is seeded here so the first textChanged() reports only a real change of height.
  lastHeight_ = heightThatFits();
}

std::shared_ptr<QNInputView> QNInputView::make(ui::Rect frame) {
  return std::make_shared<QNInputView>(frame);
}

std::string QNInputView::plainText() const { return textView_->text(); }

void QNInputView::clearText() { setText(""); }

void QNInputView::setText(const std::string& text) {
  textView_->setText(bounded(text, kMaxCharacters));
  textChanged();
}

bool QNInputView::insertText(const std::string& typed) {
  std::string before = textView_->text();
  // Typing at the bound leaves the text unchanged and returns false; a text view that is not
  // editable also returns false.
  std::string after = bounded(before + typed, kMaxCharacters);
  if (after == before || !textView_->isEditable()) return false;
  textView_->setText(after);
  textChanged();
  return true;
}

bool QNInputView::deleteBackward() {
  std::string text = textView_->text();
  if (text.empty()) return false;
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  textView_->setText(text.substr(0, cut));
  textChanged();
  return true;
}

void QNInputView::setMaxLines(int lines) {
  // At least one line is kept, and the height is recomputed at once.
  maxLines_ = std::max(1, lines);
  textChanged();
}

void QNInputView::setPlaceholder(const std::string& text) { placeholder_->setText(text); }

double QNInputView::lineHeight() const { return ui::text::measure("国", kTextFont).height; }

double QNInputView::textWidth() const {
  // This is the space inside the text view left of the send button, never below 1. Example: a
  // 375-wide bar gives 375 - 21 - 56 - 10 = 288.
  return std::max(1.0, width() - 3 * kPadding - kSendWidth - 2 * kTextInsetH);
}

double QNInputView::heightThatFits() const {
  const std::string& text = textView_->text();
  int lines = text.empty() ? 1 : ui::text::lineCount(text, kTextFont, textWidth());
  // A text ending in a line break already shows the next, empty line.
  if (!text.empty() && text.back() == '\n') ++lines;
  lines = std::clamp(lines, 1, maxLines_);
  // Example with a line height of 18: one line gives 18 + 16 = 34, matching the button, so the bar
  // wants 48. Four lines want 102, and more lines still cap at four.
  double textHeight = lines * lineHeight() + 2 * kTextInsetV;
  return std::max(textHeight, kSendHeight) + 2 * kPadding;
}

void QNInputView::textChanged() {
  placeholder_->setHidden(!textView_->text().empty());
  setNeedsLayout();
  double h = heightThatFits();
  // If the height is unchanged, the delegate is not told.
  if (h == lastHeight_) return;
  lastHeight_ = h;
  if (auto d = delegate()) d->inputViewDidChangeHeight(*this, h);
}

void QNInputView::send() {
  if (isBlank(plainText())) return;
  // The bar does not clear the text; the delegate reads and clears it.
  if (auto d = delegate()) d->inputViewDidClickSendButton(*this);
}

void QNInputView::layoutSubviews() {
  line_->setFrame(ui::Rect(0, 0, width(), 0.5));
  double textW = std::max(0.0, width() - 3 * kPadding - kSendWidth);
  textView_->setFrame(ui::Rect(kPadding, kPadding, textW, std::max(0.0, height() - 2 * kPadding)));
  placeholder_->setFrame(ui::Rect(kPadding + kTextInsetH, kPadding + kTextInsetV, textW - 2 * kTextInsetH, lineHeight()));
  // The button is pinned to the bottom right, so it stays at the bottom as the bar grows. The
  // placeholder sits where the first line of text starts.
  sendBtn_->setFrame(ui::Rect(width() - kPadding - kSendWidth, height() - kPadding - kSendHeight, kSendWidth, kSendHeight));
}

}  // namespace zentu
