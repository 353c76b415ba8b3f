// Switch: an on/off control; a tap flips it and sends value-changed.
// ActivityIndicatorView: a spinner that can be started and stopped.
#pragma once

#include "platform/ui/Control.h"

namespace zentu::ui {

class Switch : public Control {
 public:
  // Every frame the switch is given is reset to this size.
  static constexpr double kWidth = 51;
  static constexpr double kHeight = 31;
  Switch();
  explicit Switch(Rect frame);
  bool isOn() const { return on_; }
  // animated is ignored: the state changes at once and no value-changed is sent.
  void setOn(bool on, bool animated = false) { (void)animated; on_ = on; }
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(Color c) { onTint_ = c; }
  void setFrame(Rect frame) override;
  void draw(DrawContext& context) const override;

 protected:
  void didTouchUpInside() override;

 private:
  bool on_ = false;
  Color onTint_ = Color::rgba(0.204, 0.78, 0.349);
};

// Large and WhiteLarge get the bigger frame and longer spokes; White and WhiteLarge draw white,
// the rest gray.
enum class ActivityIndicatorStyle { Medium, Large, White, WhiteLarge, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::Medium);
  ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style = ActivityIndicatorStyle::Medium);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  ActivityIndicatorStyle style() const { return style_; }
  void draw(DrawContext& context) const override;

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false;
  // By default the spinner hides whenever it is stopped.
  bool hidesWhenStopped_ = true;
  Color color_ = Color::gray();
};

}  // namespace zentu::ui
