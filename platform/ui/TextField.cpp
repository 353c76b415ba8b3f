/*
 * Single-line text field and multi-line text view that keep their text as a UTF-8 string and draw
 * it themselves. TextField routes focus changes, typed text, backspace and return through its
 * delegate, which can refuse each one, and then fires the matching control event. A tap on an
 * enabled field makes it first responder. Its draw paints the border, the text or placeholder
 * (bullets when secure) and, while focused, a caret. TextView only appends typed text when
 * editable, and draws word-wrapped text inside its insets.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

namespace {
// Counts code points by skipping UTF-8 continuation bytes; for example "aé" is 3 bytes but counts
// 2.
std::size_t utf8Count(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}
}  // namespace

TextField::TextField() { setOpaque(false); }
TextField::TextField(Rect frame) : Control(frame) { setOpaque(false); }

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // Keeps the field alive through delegate callbacks that could drop the last reference to it.
  auto keep = weak_from_this().lock();
  auto d = delegate();
  // A refusing delegate leaves focus and text untouched.
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  // Clearing happens only once focus is granted, and sends no EditingChanged event.
  if (clearsOnBegin_) text_.clear();
  // The delegate is read again, since the callbacks above may have changed it.
  if ((d = delegate())) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  // The base result is not checked; the field goes on to report that editing ended.
  Control::resignFirstResponder();
  if ((d = delegate())) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidEnd);
  return true;
}

bool TextField::insertText(const std::string& typed) {
  if (!isEnabled()) return false;
  auto d = delegate();
  // Text is only ever appended, so the range starts at the byte length with length 0. Offsets are
  // in bytes, not characters.
  if (d && !d->shouldChangeCharacters(*this, text_.size(), 0, typed)) return false;
  text_ += typed;
  sendActionsForControlEvents(kControlEventEditingChanged);
  return true;
}

bool TextField::deleteBackward() {
  // Empty text returns false without asking the delegate.
  if (text_.empty()) return false;
  // Steps back over continuation bytes to the lead byte so a whole character goes. For "aé" (3
  // bytes) cut ends at 1, and the range passed is offset 1, length 2.
  std::size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  auto d = delegate();
  if (d && !d->shouldChangeCharacters(*this, cut, text_.size() - cut, "")) return false;
  text_.resize(cut);
  sendActionsForControlEvents(kControlEventEditingChanged);
  return true;
}

void TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  auto d = delegate();
  bool go = d ? d->textFieldShouldReturn(*this) : true;
  // Only fires the event; leaving first responder is up to the event's targets.
  if (go) sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
}

std::string TextField::displayText() const {
  if (!secure_) return text_;
  std::string out;
  // One bullet per code point, so the dots match the number of characters, not bytes.
  for (std::size_t i = 0, n = utf8Count(text_); i < n; ++i) out += "•";
  return out;
}

void TextField::touchesEnded(const Touches& touches) {
  // The base control's touch handling runs before focus is taken.
  Control::touchesEnded(touches);
  if (isEnabled()) becomeFirstResponder();
}

void TextField::draw(DrawContext& context) const {
  Rect r(0, 0, width(), height());
  switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: context.strokeRoundedRect(r, 0, 1, Color::black()); break;
    case TextBorderStyle::Bezel: context.strokeRoundedRect(r, 0, 1, Color::gray()); break;
    case TextBorderStyle::RoundedRect:
      // The white fill is painted only when no background colour is set.
      if (!backgroundColor()) context.fillRoundedRect(r, 5, Color::whiteColor());
      context.strokeRoundedRect(r, 5, 1, Color::white(0.8));
      break;
  }
  // Bordered styles inset the text 7 points on each side.
  double pad = borderStyle_ == TextBorderStyle::None ? 0 : 7;
  Rect inner(pad, 0, std::max(0.0, width() - 2 * pad), height());
  TextStyle textStyle;
  textStyle.font = font_;
  textStyle.alignment = alignment_;
  textStyle.maxLines = 1;
  textStyle.lineBreakMode = LineBreakMode::Clip;
  if (text_.empty()) {
    textStyle.text = placeholder_;
    textStyle.color = placeholderColor_;
  } else {
    textStyle.text = displayText();
    textStyle.color = textColor_;
  }
  if (!textStyle.text.empty()) context.drawText(textStyle, inner, VerticalAlignment::Center);
  if (isFirstResponder()) {
    // The caret after the text.
    TextStyle measure = textStyle;
    measure.maxWidth = 0;
    // The caret sits 1 point past the measured width of the shown string (bullets when secure), or
    // at the inner left edge when empty.
    double x = inner.minX() + (text_.empty() ? 0 : text::measure(measure).width) + 1;
    double h = font_.lineHeight();
    // Without a tint colour the caret falls back to system blue.
    context.strokeLine(Point{x, (height() - h) / 2}, Point{x, (height() + h) / 2}, 2, tintColor().value_or(Color::systemBlue()));
  }
}

// ---- TextView ----

TextView::TextView() { setBackgroundColor(Color::whiteColor()); }
TextView::TextView(Rect frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

bool TextView::insertText(const std::string& typed) {
  // A non-editable view rejects input; there is no delegate or event here.
  if (!editable_) return false;
  text_ += typed;
  return true;
}

void TextView::touchesEnded(const Touches& touches) {
  // An editable view takes focus and does not pass the touch on.
  if (editable_) {
    becomeFirstResponder();
    return;
  }
  View::touchesEnded(touches);
}

void TextView::draw(DrawContext& context) const {
  if (text_.empty()) return;
  TextStyle textStyle;
  textStyle.text = text_;
  textStyle.font = font_;
  textStyle.color = color_;
  textStyle.alignment = alignment_;
  textStyle.lineBreakMode = LineBreakMode::WordWrap;
  Rect inner = Rect(0, 0, width(), height()).inset(inset_);
  // The wrap width is the width left after the insets.
  textStyle.maxWidth = inner.width();
  // Scrolled content starts at the bounds origin.
  context.drawText(textStyle, Rect(inner.minX(), inner.minY(), inner.width(), inner.height()), VerticalAlignment::Top);
}

}  // namespace zentu::ui
