#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

Label::Label() { setUserInteractionEnabled(false); setOpaque(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); setOpaque(false); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  text_ = attributed_ ? attributed_->string() : std::string();
}

TextSpec Label::textSpec(double wrapWidth) const {
  TextSpec spec;
  spec.text = text_;
  spec.attributed = attributed_;
  spec.font = font_;
  spec.color = color_;
  spec.alignment = alignment_;
  spec.maxLines = lines_;
  spec.lineBreakMode = breakMode_;
  spec.maxWidth = wrapWidth;
  return spec;
}

Size Label::sizeThatFits(Size size) const {
  double wrap = 0;
  if (lines_ != 1) wrap = size.width > 0 ? size.width : preferredMax_;
  TextSpec spec = textSpec(wrap);
  // Truncation needs no width when measuring what the text wants.
  if (lines_ == 1) spec.lineBreakMode = LineBreakMode::Clip;
  Size s = text::measure(spec);
  return Size{std::ceil(s.width), std::ceil(s.height)};
}

void Label::sizeToFit() {
  Size s = sizeThatFits(Size{lines_ != 1 ? bounds().size.width : 0, 0});
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

Size Label::intrinsicContentSize() const { return sizeThatFits(Size{preferredMax_, 0}); }

void Label::draw(DrawContext& context) const {
  if (displayText().empty()) return;
  TextSpec spec = textSpec(bounds().size.width);
  context.drawText(spec, Rect(0, 0, bounds().size.width, bounds().size.height), VerticalAlignment::Center);
}

}  // namespace zentu::ui
