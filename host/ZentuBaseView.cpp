/*
 * Implements the card layout declared in the header. setUp records the orientation, registers a
 * weak rotation observer, then lays out the card and asks the subclass for content. Each handled
 * rotation repeats that on a new card. The static helpers return labels and fields already added
 * to their parent.
 */
#include "host/ZentuBaseView.h"

#include "common/ValueHelpers.h"
#include "platform/ui/App.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

ZentuBaseView::ZentuBaseView(ui::Rect frame) : ui::View(frame) {}

ui::Size ZentuBaseView::cardSize(double w, double h, ui::Size screen) {
  // Exact (1, 1) is checked first and returns the screen size itself, so initContentView can see
  // card == screen and pin the card at the origin.
  if (w == 1.0 && h == 1.0) return screen;
  // Example: (0.8, 0.5) on a 400 x 800 screen gives 320 x 400; a mixed pair such as (0.5, 300)
  // falls through and is taken as points.
  if (w <= 1.0 && h <= 1.0) return {screen.width * w, screen.height * h};
  return {w, h};
}

std::optional<std::string> ZentuBaseView::replyText(const Value& reply, const char* key) {
  if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
  return normalized(reply, key);
}

std::shared_ptr<ui::Label> ZentuBaseView::addLabel(ui::View& parent, ui::Rect frame, const std::string& text,
                                                   ui::Font font) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(ui::Color::black());
  parent.addSubview(label);
  return label;
}

std::shared_ptr<ui::TextField> ZentuBaseView::addField(ui::View& parent, ui::Rect frame,
                                                       const std::string& placeholder) {
  auto field = std::make_shared<ui::TextField>(frame);
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::system(18));
  parent.addSubview(field);
  return field;
}

void ZentuBaseView::setCardSize(double side) {
  subViewW_h_ = subViewH_h_ = subViewW_v_ = subViewH_v_ = side;
}

void ZentuBaseView::setUp() {
  // Stored before the observer exists, so a first notification that reports the same orientation
  // is ignored.
  currentOrientation_ = ui::App::shared().statusBarOrientation();
  std::weak_ptr<ZentuBaseView> weak = weakSelf<ZentuBaseView>();
  orientationObserver_ = ScopedObserver(ui::kStatusBarOrientationDidChangeNotification, [weak](const Notification&) {
    if (auto self = weak.lock()) self->orientationChanged();
  });
  initContentView();
  initSubContentViews();
}

void ZentuBaseView::initContentView() {
  // The shape of this view, not of the screen, picks the landscape or portrait pair; on a rotation
  // setFrame has already resized the view to the screen.
  const bool landscape = width() > height();
  curDirection_ = landscape ? 0 : 1;
  ui::Size screen = ui::Screen::bounds().size;
  ui::Size card = landscape ? cardSize(subViewW_h_, subViewH_h_, screen) : cardSize(subViewW_v_, subViewH_v_, screen);
  ui::Point origin{(screen.width - card.width) / 2, (screen.height - card.height) / 2};
  if (card == screen) origin = {0, 0};
  subContentView_ = std::make_shared<ui::View>(ui::Rect(origin, card));
  subContentView_->setBackgroundColor(ui::Color::whiteColor());
  subContentView_->setCornerRadius(5);
  subContentView_->setClipsToBounds(true);
  addSubview(subContentView_);
  ++layoutCount_;
}

void ZentuBaseView::orientationChanged() {
  int orientation = ui::App::shared().statusBarOrientation();
  if (orientation < 1 || orientation > 4 || orientation == currentOrientation_) return;
  currentOrientation_ = orientation;
  setFrame(ui::Screen::bounds());
  // The old card goes first, so the view holds one card at a time, and everything the subclass
  // built in it goes with it.
  if (subContentView_) subContentView_->removeFromSuperview();
  initContentView();
  initSubContentViews();
}

}  // namespace zentu
