// Text of any length costs the same to measure and draw: only the first
// kLayoutCharacterLimit characters are laid out, ended by an ellipsis.
#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace zentu::ui {
namespace {

std::string repeated(const std::string& unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(TextLimit, TextPastTheLimitMeasuresAsItsCutWithAnEllipsis) {
  const std::size_t limit = text::kLayoutCharacterLimit;
  const Font font = Font::boldSystem(16);
  struct Case {
    const char* name;
    std::string text;
    std::string laidOut;  // what the text must measure like
  };
  const std::vector<Case> cases = {
      {"a million characters without a break", std::string(1000000, 'x'), std::string(limit, 'x') + "…"},
      {"one character past the limit", repeated("ab ", limit / 3) + "cd", repeated("ab ", limit / 3) + "c…"},
      {"characters, not bytes", repeated("中", limit + 1), repeated("中", limit) + "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::measure(c.text, font, 300), text::measure(c.laidOut, font, 300)) << c.name;
    EXPECT_EQ(text::lineCount(c.text, font, 300), text::lineCount(c.laidOut, font, 300)) << c.name;
  }
  // On one line: a text at the limit is laid out whole, one more character is not.
  const double atLimit = text::measure(std::string(limit, 'i'), font).width;
  EXPECT_GT(atLimit, text::measure(std::string(limit - 1, 'i'), font).width);
  EXPECT_EQ(text::measure(std::string(limit + 1, 'i'), font).width,
            text::measure(std::string(limit, 'i') + "…", font).width);

  // Labels measure through the same layout, attributed text included.
  auto label = std::make_shared<Label>(Rect(0, 0, 300, 10));
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setAttributedText(AttributedString(std::string(1000000, 'x'), TextAttributes{font}));
  Size longSize = label->sizeThatFits(Size{300, 0});
  label->setText(std::string(limit, 'x') + "…");
  EXPECT_EQ(longSize, label->sizeThatFits(Size{300, 0}));
}

}  // namespace
}  // namespace zentu::ui
