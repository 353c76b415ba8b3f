/*
 * Draws and toggles the on/off switch and draws the spinner. The switch forces its size to kWidth
 * by kHeight in the constructor and in setFrame, and a touch-up inside flips it and sends
 * value-changed. The spinner sizes itself by style when given an empty frame and starts hidden.
 * Its visibility follows animating_ and hidesWhenStopped_.
 */
#include "platform/ui/Switch.h"

#include <cmath>

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

Switch::Switch() : Switch(Rect(0, 0, kWidth, kHeight)) {}

Switch::Switch(Rect frame) : Control(Rect(frame.origin, Size{kWidth, kHeight})) { setOpaque(false); }

void Switch::setFrame(Rect frame) {
  // A switch keeps its own size, as on the phone.
  Control::setFrame(Rect(frame.origin, Size{kWidth, kHeight}));
}

void Switch::didTouchUpInside() {
  on_ = !on_;
  sendActionsForControlEvents(kControlEventValueChanged);
}

void Switch::draw(DrawContext& context) const {
  Rect r(0, 0, kWidth, kHeight);
  double alpha = isEnabled() ? 1 : 0.5;
  if (on_) {
    context.fillRoundedRect(r, kHeight / 2, onTint_.withAlpha(alpha));
  } else {
    context.fillRoundedRect(r, kHeight / 2, Color::white(0.9, alpha));
    context.strokeRoundedRect(r, kHeight / 2, 1.5, Color::white(0.85, alpha));
  }
  double knob = kHeight - 4;
  // The knob is 27 across with a 2-point margin, so on it sits at x = 51 - 27 - 2 = 22. The shadow
  // under it is offset half a point down.
  double x = on_ ? kWidth - knob - 2 : 2;
  context.fillEllipse(Rect(x, 2.5, knob, knob), Color::black().withAlpha(0.15));
  context.fillEllipse(Rect(x, 2, knob, knob), Color::whiteColor());
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : ActivityIndicatorView(Rect(), style) {}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style) : View(frame), style_(style) {
  if (frame.isEmpty()) {
    // Large styles get a 37-point square, the others 20.
    double s = (style == ActivityIndicatorStyle::Large || style == ActivityIndicatorStyle::WhiteLarge) ? 37 : 20;
    setFrame(Rect(frame.origin, Size{s, s}));
  }
  if (style == ActivityIndicatorStyle::White || style == ActivityIndicatorStyle::WhiteLarge) color_ = Color::whiteColor();
  setOpaque(false);
  setUserInteractionEnabled(false);
  // It starts hidden; startAnimating shows it.
  View::setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // While stopped, visibility follows the flag at once.
  if (!animating_) setHidden(on);
}

void ActivityIndicatorView::draw(DrawContext& context) const {
  // Twelve spokes fading round the circle.
  double cx = width() / 2, cy = height() / 2;
  double radius = std::min(width(), height()) / 2;
  // The spoke length is capped by half the smaller side, so a small frame keeps the spokes inside.
  double size = std::min(radius, (style_ == ActivityIndicatorStyle::Large || style_ == ActivityIndicatorStyle::WhiteLarge) ? 18.5 : 10.0);
  for (int i = 0; i < 12; ++i) {
    double a = i * M_PI / 6;
    Point p1{cx + std::cos(a) * size * 0.45, cy + std::sin(a) * size * 0.45};
    Point p2{cx + std::cos(a) * size, cy + std::sin(a) * size};
    // Spokes are 30 degrees apart, with alpha rising from 0.25 at i = 0 to 1.0 at i = 11.
    context.strokeLine(p1, p2, std::max(1.5, size / 6), color_.withAlpha(0.25 + 0.75 * i / 11.0));
  }
}

}  // namespace zentu::ui
