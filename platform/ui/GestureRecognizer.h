// Gesture recognisers: tap and pan. A recogniser is attached to a view and
// hears the touches the window delivers to that view or its subviews; its
// actions run on the main queue as its state changes. Owned by the view.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace zentu::ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer& recognizer)>;

  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer() = default;

  void addTarget(Action action) { actions_.push_back(std::move(action)); }
  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // A recognised gesture cancels the touches of the view it happened in.
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool on) { cancelsTouches_ = on; }
  // Kept for compatibility; touches are never delayed in this toolkit.
  bool delaysTouchesBegan() const { return delaysBegan_; }
  void setDelaysTouchesBegan(bool on) { delaysBegan_ = on; }
  // Where the (last) touch is, in a view's coordinates (nullptr: the window's).
  Point locationInView(const View* v) const;

  // Driven by the window.
  virtual void touchesBegan(const Touch& touch) = 0;
  virtual void touchesMoved(const Touch& touch) = 0;
  virtual void touchesEnded(const Touch& touch) = 0;
  virtual void touchesCancelled(const Touch& touch);
  virtual void reset();

 protected:
  void setState(GestureState state);
  Touch touch_;

 private:
  friend class View;
  View* view_ = nullptr;
  std::vector<Action> actions_;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  bool delaysBegan_ = false;
};

// Recognised when a touch ends within 10 points of where it began.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;

 private:
  Point start_;
  int taps_ = 1;
};

// Begins once a touch has moved 10 points, then reports every move, then the end.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kHysteresis = 10;
  Point translationInView(const View* v) const;
  void setTranslation(Point translation, const View* v);
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;

 private:
  Point start_;  // window coordinates
};

}  // namespace zentu::ui
