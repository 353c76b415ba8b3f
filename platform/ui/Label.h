// Label: read-only text, plain or attributed, drawn with real font metrics.
// Sizes come from Pango (sizeThatFits / sizeToFit wrap at the current width
// when more than one line is allowed). Main-queue only.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace zentu::ui {

class Label : public View {
 public:
  Label();
  explicit Label(Rect frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = font; }
  const Color& textColor() const { return color_; }
  void setTextColor(Color c) { color_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // 0: as many lines as needed.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; }
  LineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(LineBreakMode m) { breakMode_ = m; }
  double preferredMaxLayoutWidth() const { return preferredMax_; }
  void setPreferredMaxLayoutWidth(double w) { preferredMax_ = w; }

  // Laid-out text size for a box: wraps at size.width when lines != 1.
  Size sizeThatFits(Size size) const override;
  void sizeToFit() override;
  Size intrinsicContentSize() const override;
  // The textStyle drawing and measuring use.
  TextStyle textStyleFor(double wrapWidth) const;

  void draw(DrawContext& context) const override;
  std::vector<std::string> searchableTexts() const override { return {displayText()}; }
  std::string displayText() const { return attributed_ ? attributed_->string() : text_; }

 private:
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::system(17);
  Color color_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode breakMode_ = LineBreakMode::TruncateTail;
  double preferredMax_ = 0;
};

}  // namespace zentu::ui
