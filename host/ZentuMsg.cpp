/*
 * Shows a toast: the text is shortened by boundedText, measured to at most the superview width
 * less 40, placed in a label inset 10 points inside a black box, and positioned on the superview.
 * The box is then animated to transparent and removed when the animation completes. The returned
 * box is the same view that is animating.
 */
#include "host/ZentuMsg.h"

#include "common/BoundedText.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<ui::View> ZentuMsg::showMessage(const std::string& text,
                                                const std::shared_ptr<ui::View>& superView) {
  if (!superView) return nullptr;
  // A server message of any length costs the same to lay out.
  const std::string message = boundedText(text);
  const ui::Font font = ui::Font::boldSystem(16);
  // Clamped at zero, so a view narrower than 40 points never passes a negative width to measure.
  const double maxWidth = std::max(0.0, superView->width() - 40);
  ui::Size textSize = ui::text::measure(message, font, maxWidth, 0);

  auto label = std::make_shared<ui::Label>(ui::Rect{{10, 10}, textSize});
  label->setText(message);
  label->setFont(font);
  label->setTextColor(ui::Color::whiteColor());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::WordWrap);

  const ui::Size boxSize{textSize.width + 20, textSize.height + 20};
  // Example: a 400 x 800 view and 200 x 20 text give a 220 x 40 box at x = 90, y = (800 − 40) ×
  // 2/3 ≈ 506.7.
  const double x = (superView->width() - boxSize.width) / 2;
  const double y = (superView->height() - boxSize.height) * 2 / 3;
  auto box = std::make_shared<ui::View>(ui::Rect{{x, y}, boxSize});
  box->setBackgroundColor(ui::Color::black());
  box->setCornerRadius(5);
  box->setClipsToBounds(true);
  box->addSubview(label);
  superView->addSubview(box);

  ui::View::animate(
      kFadeDuration, kFadeDelay, ui::kAnimationOptionNone, [box] { box->setAlpha(0); },
      [box](bool) { box->removeFromSuperview(); });
  return box;
}

}  // namespace zentu
