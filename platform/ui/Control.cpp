/*
 * Each action is kept in a map under an increasing id together with an event mask, so map order is
 * the order actions were added. The touch handlers turn raw touches into control events.
 * touchesBegan starts tracking and highlights the control. touchesMoved and touchesEnded test the
 * touch point against the bounds grown by kTouchSlack, then send drag or touch-up events.
 * touchesCancelled sends the cancel event. Every event goes through sendActionsForControlEvents,
 * which runs the actions whose masks match.
 */
#include "platform/ui/Control.h"

namespace zentu::ui {

std::uint64_t Control::addTarget(Action action, ControlEvents events) {
  std::uint64_t id = nextId_++;
  // Ids start at 1 and only grow, so iterating the map yields actions in the order they were
  // added.
  targets_[id] = Target{std::move(action), events};
  return id;
}

void Control::removeTarget(std::uint64_t id) { targets_.erase(id); }

void Control::removeAllTargets(ControlEvents events) {
  for (auto it = targets_.begin(); it != targets_.end();) {
    // Only the given bits are cleared. A target for TouchDown|TouchUpInside survives
    // removeAllTargets(TouchDown) and keeps TouchUpInside.
    it->second.events &= ~events;
    if (it->second.events == 0) {
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Control::hasActions(ControlEvents events) const {
  for (const auto& [id, t] : targets_) {
    if (t.events & events) return true;
  }
  return false;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  // The strong reference keeps the control alive until the actions finish.
  auto self = weak_from_this().lock();  // an action may remove the control from its screen
  // Matching actions are copied first, so an action that adds or removes targets does not disturb
  // this loop. Targets it adds do not run in this round.
  std::vector<Action> run;
  for (const auto& [id, t] : targets_) {
    if ((t.events & events) && t.action) run.push_back(t.action);
  }
  for (auto& a : run) a(*this);
}

unsigned Control::state() const {
  // The flags combine: a disabled, selected control reports 2|4 = 6.
  unsigned s = kControlStateNormal;
  if (!enabled_) s |= kControlStateDisabled;
  if (selected_) s |= kControlStateSelected;
  if (highlighted_) s |= kControlStateHighlighted;
  return s;
}

void Control::touchesBegan(const Touches& touches) {
  // A disabled control never starts tracking, so its later move, end and cancel calls return
  // early.
  if (!enabled_) return;
  tracking_ = true;
  setHighlighted(true);
  (void)touches;
  sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesMoved(const Touches& touches) {
  if (!tracking_ || touches.empty()) return;
  Point p = touches.front().locationInView(this);
  // Negative insets grow the bounds by 70 on every side. Bounds (0,0,100,40) become
  // (-70,-70,240,180).
  Rect slack = bounds().inset(EdgeInsets{-kTouchSlack, -kTouchSlack, -kTouchSlack, -kTouchSlack});
  bool inside = slack.contains(p);
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside);
}

void Control::touchesEnded(const Touches& touches) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  // Disabling the control mid-touch still clears the highlight but sends no touch-up event.
  if (!enabled_) return;
  // An end with no touches counts as inside.
  bool inside = true;
  if (!touches.empty()) {
    Point p = touches.front().locationInView(this);
    Rect slack = bounds().inset(EdgeInsets{-kTouchSlack, -kTouchSlack, -kTouchSlack, -kTouchSlack});
    inside = slack.contains(p);
  }
  auto self = weak_from_this().lock();
  if (inside) {
    // The hook runs before the actions, so they see state it changed.
    didTouchUpInside();
    sendActionsForControlEvents(kControlEventTouchUpInside | kControlEventPrimaryActionTriggered);
  } else {
    sendActionsForControlEvents(kControlEventTouchUpOutside);
  }
}

void Control::touchesCancelled(const Touches&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(kControlEventTouchCancel);
}

}  // namespace zentu::ui
