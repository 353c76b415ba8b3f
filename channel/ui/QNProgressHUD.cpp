/*
 * Builds the overlay as a full-size, faintly tinted view holding a dark rounded box with a spinner
 * and a hidden two-line label. show, hide and forView find an existing overlay among the covered
 * view's direct subviews by its dynamic type. That lets show reuse one overlay per view instead of
 * stacking a second. setText toggles the label and marks layout dirty, and layoutSubviews sizes
 * the box to the text and centres it.
 */
#include "channel/ui/QNProgressHUD.h"

#include <algorithm>

#include "common/BoundedText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace zentu {

namespace {

constexpr double kPadding = 12;
constexpr double kMaxTextWidth = 220;
// Shown text is first passed through boundedText with this limit before it reaches the label.
constexpr std::size_t kTextLimit = 60;

}  // namespace

QNProgressHUD::QNProgressHUD() {
  setTag(kTag);
  setBackgroundColor(ui::Color::black().withAlpha(0.05));
  box_ = std::make_shared<ui::View>(ui::Rect(0, 0, kBoxSide, kBoxSide));
  box_->setBackgroundColor(ui::Color::black().withAlpha(0.75));
  box_->setCornerRadius(10);
  box_->setClipsToBounds(true);
  addSubview(box_);
  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large);
  spinner_->setColor(ui::Color::whiteColor());
  // The spinner starts animating at construction and nothing here stops it, so it spins for the
  // overlay's whole life.
  spinner_->setHidesWhenStopped(false);
  spinner_->startAnimating();
  box_->addSubview(spinner_);
  label_ = std::make_shared<ui::Label>();
  label_->setFont(ui::Font::system(14));
  label_->setTextColor(ui::Color::whiteColor());
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setNumberOfLines(2);
  label_->setHidden(true);
  box_->addSubview(label_);
}

std::shared_ptr<QNProgressHUD> QNProgressHUD::forView(const std::shared_ptr<ui::View>& view) {
  if (!view) return nullptr;
  // Only direct subviews are searched, and the match is by type, not by kTag; an overlay nested
  // deeper is not found.
  for (const auto& sub : view->subviews())
    if (auto hud = std::dynamic_pointer_cast<QNProgressHUD>(sub)) return hud;
  return nullptr;
}

std::shared_ptr<QNProgressHUD> QNProgressHUD::show(const std::shared_ptr<ui::View>& view,
                                                   const std::optional<std::string>& text) {
  if (!view) return nullptr;
  auto hud = forView(view);
  if (!hud) hud = std::make_shared<QNProgressHUD>();
  // The frame is reset on every show, so a reused overlay follows a view resized since the last
  // show.
  hud->setFrame(ui::Rect(0, 0, view->width(), view->height()));
  hud->setText(text);
  view->addSubview(hud);  // (again) in front of everything the view holds
  // Applies the layout that setText marked as needed now, so the box is sized before the caller
  // sees it.
  hud->layoutIfNeeded();
  return hud;
}

bool QNProgressHUD::hide(const std::shared_ptr<ui::View>& view) {
  auto hud = forView(view);
  if (!hud) return false;
  hud->removeFromSuperview();
  return true;
}

void QNProgressHUD::setText(const std::optional<std::string>& text) {
  // Both nullopt and an empty string hide the label, leaving the spinner-only square box.
  bool shown = text && !text->empty();
  label_->setText(shown ? boundedText(*text, kTextLimit) : "");
  label_->setHidden(!shown);
  setNeedsLayout();
}

std::string QNProgressHUD::text() const { return label_->text(); }

void QNProgressHUD::layoutSubviews() {
  double boxWidth = kBoxSide;
  double boxHeight = kBoxSide;
  ui::Size textSize;
  if (!label_->isHidden()) {
    textSize = label_->sizeThatFits(ui::Size{kMaxTextWidth, 1000});
    // The width is the text width plus padding, kept between 100 and 244. Example: text 50 wide
    // gives 74, raised to 100; text 220 wide gives 244. The height is 88 plus the text height,
    // e.g. 17 gives 105.
    boxWidth = std::clamp(textSize.width + 2 * kPadding, kBoxSide, kMaxTextWidth + 2 * kPadding);
    boxHeight = kBoxSide - kPadding + textSize.height;
  }
  box_->setFrame(ui::Rect((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight));
  double spinnerSide = 37;
  // Without text the 37-point spinner is centred, (100-37)/2 = 31.5. With text it sits 20 from the
  // top and the label starts at 20+37+12 = 69.
  double spinnerTop = label_->isHidden() ? (boxHeight - spinnerSide) / 2 : kPadding + 8;
  spinner_->setFrame(ui::Rect((boxWidth - spinnerSide) / 2, spinnerTop, spinnerSide, spinnerSide));
  label_->setFrame(ui::Rect(kPadding, spinnerTop + spinnerSide + kPadding, boxWidth - 2 * kPadding, textSize.height));
}

}  // namespace zentu
