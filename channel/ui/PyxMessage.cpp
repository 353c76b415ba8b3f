/*
 * Shows a toast: a black rounded box holding a white label, sized from the measured text width
 * capped at the view width minus 40 and placed two thirds down the view. A delayed main-queue task
 * fades the box out and then removes it. Both hold the box weakly, so a box removed earlier is
 * skipped.
 */
#include "channel/ui/PyxMessage.h"

#include <algorithm>

#include "channel/ui/PyxWindowManager.h"
#include "common/BoundedText.h"
#include "platform/MainQueue.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace zentu {

void PyxMessage::showMessage(const std::optional<std::string>& text) {
  showMessage(text, PyxWindowManager::topVisibleWindow());
}

void PyxMessage::showMessage(const std::optional<std::string>& text, const std::shared_ptr<ui::View>& superView) {
  // Without text or a view to show it in, nothing happens.
  if (!text || !superView) return;
  const std::string shown = boundedText(*text);
  const ui::Font font = ui::Font::boldSystem(kFontSize);
  const double viewWidth = superView->width();
  const double viewHeight = superView->height();

  auto box = std::make_shared<ui::View>();
  box->setBackgroundColor(ui::Color::black());
  box->setAlpha(1);
  box->setCornerRadius(5);
  box->setClipsToBounds(true);
  superView->addSubview(box);

  auto label = std::make_shared<ui::Label>();
  label->setFont(font);
  label->setTextColor(ui::Color::whiteColor());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::clear());
  label->setText(shown);
  double width = getWidthWithText(shown, font.lineHeight(), kFontSize);
  // Text wider than the view minus 40 wraps instead. For example, a 400-point text in a 375-point
  // view gets a 335-point label.
  if (width > viewWidth - 40) {
    width = viewWidth - 40;
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
  }
  label->setFrame(ui::Rect(10, 10, width, font.lineHeight()));
  // sizeToFit sets the label's final size, from which the box is sized.
  label->sizeToFit();
  box->addSubview(label);

  const double labelWidth = label->width();
  const double labelHeight = label->height();
  // Adds 10 points of padding on each side, centres the box horizontally and puts it two thirds
  // down the free height. A 100×20 label in a 375×667 view gives a 120×40 box at (127.5, 418).
  box->setFrame(ui::Rect((viewWidth - labelWidth - 20) * 0.5, 2 * (viewHeight - labelHeight - 20) / 3,
                         labelWidth + 20, labelHeight + 20));

  std::weak_ptr<ui::View> weak = box;
  MainQueue::main().postAfter(kFadeDelay, [weak] {
    auto fading = weak.lock();
    if (!fading) return;
    ui::View::animate(
        kFadeDuration, 0, ui::kAnimationOptionAllowUserInteraction, [&fading] { fading->setAlpha(0); },
        [weak](bool) {
          // Removal runs only after the fade completes, and only if the box still exists.
          if (auto done = weak.lock()) done->removeFromSuperview();
        });
  });
}

double PyxMessage::getWidthWithText(const std::optional<std::string>& text, double height, double fontSize) {
  // Absent or empty text is measured with a one-character fallback, so the width is never zero.
  const std::string measured = text && !text->empty() ? *text : std::string("无");
  const ui::Font font = ui::Font::system(fontSize > 0 ? fontSize : 13);
  return ui::text::boundingRect(measured, ui::Size{0, std::max(0.0, height)}, font).width();
}

}  // namespace zentu
