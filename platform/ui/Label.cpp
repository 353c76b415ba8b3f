/*
 * Holds plain or attributed text with font, colour, alignment, line count and break mode, and
 * builds one TextStyle from them that both measuring and drawing use. Setting either text keeps
 * the two in step.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

Label::Label() { setUserInteractionEnabled(false); setOpaque(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); setOpaque(false); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  // Plain text replaces any attributed text.
  attributed_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Clearing the attributed text also empties the plain text.
  text_ = attributed_ ? attributed_->string() : std::string();
}

TextStyle Label::textStyleFor(double wrapWidth) const {
  TextStyle textStyle;
  textStyle.text = text_;
  textStyle.attributed = attributed_;
  textStyle.font = font_;
  textStyle.color = color_;
  textStyle.alignment = alignment_;
  textStyle.maxLines = lines_;
  textStyle.lineBreakMode = breakMode_;
  textStyle.maxWidth = wrapWidth;
  return textStyle;
}

Size Label::sizeThatFits(Size size) const {
  double wrap = 0;
  // A single-line label measures unwrapped; a multi-line one wraps at the given width, or at
  // preferredMax_ when that width is zero or less.
  if (lines_ != 1) wrap = size.width > 0 ? size.width : preferredMax_;
  TextStyle textStyle = textStyleFor(wrap);
  // Truncation needs no width when measuring what the text wants.
  if (lines_ == 1) textStyle.lineBreakMode = LineBreakMode::Clip;
  Size s = text::measure(textStyle);
  // Rounded up so the text is never clipped: a measured 12.3 becomes 13.
  return Size{std::ceil(s.width), std::ceil(s.height)};
}

void Label::sizeToFit() {
  Size s = sizeThatFits(Size{lines_ != 1 ? bounds().size.width : 0, 0});
  Rect f = frame();
  // Keeps the origin and changes only the size.
  setFrame(Rect(f.origin, s));
}

Size Label::intrinsicContentSize() const { return sizeThatFits(Size{preferredMax_, 0}); }

void Label::draw(DrawContext& context) const {
  if (displayText().empty()) return;
  TextStyle textStyle = textStyleFor(bounds().size.width);
  // Text is centred vertically in the bounds and wrapped at the bounds' width.
  context.drawText(textStyle, Rect(0, 0, bounds().size.width, bounds().size.height), VerticalAlignment::Center);
}

}  // namespace zentu::ui
