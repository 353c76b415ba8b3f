// Control: a view that turns touches into control events and sends each
// event's actions. Actions are closures (they capture their target, weakly
// when the target owns the control). Main-queue only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/ui/View.h"

namespace zentu::ui {

enum ControlEvent : unsigned {
  kControlEventTouchDown = 1u << 0,
  kControlEventTouchDownRepeat = 1u << 1,
  kControlEventTouchDragInside = 1u << 2,
  kControlEventTouchDragOutside = 1u << 3,
  kControlEventTouchDragEnter = 1u << 4,
  kControlEventTouchDragExit = 1u << 5,
  kControlEventTouchUpInside = 1u << 6,
  kControlEventTouchUpOutside = 1u << 7,
  kControlEventTouchCancel = 1u << 8,
  kControlEventValueChanged = 1u << 12,
  kControlEventPrimaryActionTriggered = 1u << 13,
  kControlEventEditingDidBegin = 1u << 16,
  kControlEventEditingChanged = 1u << 17,
  kControlEventEditingDidEnd = 1u << 18,
  kControlEventEditingDidEndOnExit = 1u << 19,
  kControlEventAllTouchEvents = 0x00000FFFu,
  kControlEventAllEditingEvents = 0x000F0000u,
  kControlEventAllEvents = 0xFFFFFFFFu,
};
using ControlEvents = unsigned;

enum ControlState : unsigned {
  kControlStateNormal = 0,
  kControlStateHighlighted = 1u << 0,
  kControlStateDisabled = 1u << 1,
  kControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;

  // Adds an action for the events; returns an id for removeTarget.
  std::uint64_t addTarget(Action action, ControlEvents events);
  void removeTarget(std::uint64_t id);
  void removeAllTargets(ControlEvents events = kControlEventAllEvents);
  bool hasActions(ControlEvents events) const;
  // Runs the actions registered for any of the events, in the order they were added.
  void sendActionsForControlEvents(ControlEvents events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool on) { selected_ = on; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool on) { highlighted_ = on; }
  unsigned state() const;
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

  void touchesBegan(const Touches& touches) override;
  void touchesMoved(const Touches& touches) override;
  void touchesEnded(const Touches& touches) override;
  void touchesCancelled(const Touches& touches) override;

 protected:
  // Called on touch-up inside before the actions (switches toggle here).
  virtual void didTouchUpInside() {}
  // The touch slack: a touch that ends this far outside still counts as inside.
  static constexpr double kTouchSlack = 70;

 private:
  struct Target {
    Action action;
    ControlEvents events;
  };
  std::map<std::uint64_t, Target> targets_;
  std::uint64_t nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace zentu::ui
