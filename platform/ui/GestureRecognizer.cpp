/*
 * Recognisers receive per-touch callbacks, keep the latest touch and move through GestureState.
 * setState stores the state, and only Began, Changed, Ended and Cancelled run the actions, so
 * Possible and Failed are silent. A tap ends if the touch lifts within 10 points of where it
 * began, and fails once it moves farther. A pan begins once movement reaches kHysteresis, reports
 * Changed on each later move, and ends or is cancelled only from an active state.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Window.h"

namespace zentu::ui {

GestureRecognizer::GestureRecognizer(Action action) { actions_.push_back(std::move(action)); }

Point GestureRecognizer::locationInView(const View* v) const { return touch_.locationInView(v); }

void GestureRecognizer::setState(GestureState state) {
  state_ = state;
  if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended ||
      state == GestureState::Cancelled) {
    // The strong reference keeps the recogniser alive while actions run. Copying the list keeps
    // the loop stable if an action changes the actions.
    auto self = weak_from_this().lock();  // an action may remove the recogniser
    auto actions = actions_;
    for (auto& a : actions) {
      if (a) a(*this);
    }
  }
}

void GestureRecognizer::touchesCancelled(const Touch& touch) {
  touch_ = touch;
  // Only an active gesture reports Cancelled. A possible or failed one just records the touch.
  if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
}

void GestureRecognizer::reset() { state_ = GestureState::Possible; }

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
  touch_ = touch;
  start_ = touch.windowLocation;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
  touch_ = touch;
  // Failure sticks for the rest of the touch, because touchesEnded only ends a gesture still in
  // Possible.
  if (distance(start_, touch.windowLocation) > 10) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
  touch_ = touch;
  if (state() == GestureState::Possible && distance(start_, touch.windowLocation) <= 10) setState(GestureState::Ended);
}

// Without a view the translation is in window coordinates. With a view, both points are converted
// into it first, so a scaled view reads scaled values.
Point PanGestureRecognizer::translationInView(const View* v) const {
  Point now = touch_.windowLocation;
  if (!v) return Point{now.x - start_.x, now.y - start_.y};
  Point a = v->convertPointFromView(start_, nullptr);
  Point b = v->convertPointFromView(now, nullptr);
  return Point{b.x - a.x, b.y - a.y};
}

// If the current touch is at (50,50) and the translation is (10,0) with no view, start_ becomes
// (40,50). A translation of (0,0) makes the current point the new reference.
void PanGestureRecognizer::setTranslation(Point translation, const View* v) {
  // Moves the reference point so that the translation now reads as given.
  Point now = touch_.windowLocation;
  if (v) {
    Point local = v->convertPointFromView(now, nullptr);
    start_ = v->convertPointToView(Point{local.x - translation.x, local.y - translation.y}, nullptr);
  } else {
    start_ = Point{now.x - translation.x, now.y - translation.y};
  }
}

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
  touch_ = touch;
  start_ = touch.windowLocation;
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
  touch_ = touch;
  if (state() == GestureState::Possible) {
    // The move that reaches kHysteresis fires Began itself; the following moves fire Changed.
    if (distance(start_, touch.windowLocation) >= kHysteresis) setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
  touch_ = touch;
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
}

}  // namespace zentu::ui
