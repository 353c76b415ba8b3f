/*
 * Installs the root controller's view as the bottom subview, sized to the window. Reports showing
 * and hiding to App, with the root and its presented chain getting appearance transitions around
 * the change. Routes one touch at a time. A Began touch hit-tests (or takes a given view) and
 * records the target and the enabled gesture recognisers of it and its ancestors in active_. Later
 * phases go to those recognisers first, then to the target, until a recogniser that cancels
 * touches reaches Began, Changed or Ended. From then on the target gets a single Cancelled and
 * nothing more.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/App.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewController.h"

namespace zentu::ui {

std::shared_ptr<Window> Window::create() { return create(Screen::bounds()); }

std::shared_ptr<Window> Window::create(Rect frame) {
  auto w = std::make_shared<Window>(frame);
  App::shared().registerWindow(w);
  return w;
}

Window::Window() : Window(Screen::bounds()) {}

// View::setHidden skips the override, so a new window starts hidden without App being told and
// without appearance transitions.
Window::Window(Rect frame) : View(frame) { View::setHidden(true); }

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Setting the same controller again does nothing, so its view is not removed and reinserted.
  if (controller == root_) return;
  bool visible = !isHidden();
  auto old = root_;
  if (old) {
    if (visible) old->beginAppearanceTransition(false, false);
    // The old root's view is removed only while it is still a direct subview here; a view already
    // moved elsewhere is left where it is.
    if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
    old->window_ = {};
  }
  root_ = std::move(controller);
  if (root_) {
    auto v = root_->view();
    v->setFrame(bounds());
    root_->window_ = std::static_pointer_cast<Window>(weak_from_this().lock());
    // Index 0 keeps the root view behind any other subviews of the window.
    insertSubview(v, 0);
    // A hidden window skips the appear transition; setHidden(false) later runs it, because the
    // root heads its chain.
    if (visible) {
      root_->beginAppearanceTransition(true, false);
      root_->endAppearanceTransition();
    }
  }
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  // weak_from_this is empty when no shared_ptr owns the window, and then nothing is made key.
  if (auto self = std::static_pointer_cast<Window>(weak_from_this().lock())) App::shared().makeKey(self);
}

bool Window::isKeyWindow() const { return App::shared().keyWindow().get() == this; }

void Window::setHidden(bool hidden) {
  bool was = isHidden();
  // Showing an already visible window still tells App it was shown, without transitions; hiding a
  // hidden one does nothing.
  if (was == hidden) {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (!hidden && self) App::shared().windowDidShow(self);
    return;
  }
  // The top of the presentation chain and the root appear or disappear with the window.
  std::vector<std::shared_ptr<ViewController>> chain;
  if (root_) {
    chain.push_back(root_);
    for (auto p = root_->presentedViewController(); p; p = p->presentedViewController()) chain.push_back(p);
  }
  // Transitions begin before the visibility flips and end after App is told, so each controller's
  // transition spans the change.
  for (auto& c : chain) c->beginAppearanceTransition(!hidden, false);
  View::setHidden(hidden);
  if (hidden) {
    App::shared().windowDidHide(this);
  } else if (auto self = std::static_pointer_cast<Window>(weak_from_this().lock())) {
    App::shared().windowDidShow(self);
  }
  for (auto& c : chain) c->endAppearanceTransition();
}

EdgeInsets Window::safeAreaInsets() const { return Screen::safeAreaInsets(); }

void Window::setFirstResponder(View* view) {
  if (view) {
    firstResponder_ = view->weak_from_this();
  } else {
    firstResponder_.reset();
  }
  // While switching_ is set, focus is moving between views, and the keyboard is told only once the
  // move settles.
  if (!switching_) Keyboard::shared().responderChanged(view);
}

std::shared_ptr<ViewController> Window::topmostController() const {
  auto c = root_;
  while (c && c->presentedViewController()) c = c->presentedViewController();
  return c;
}

void Window::layoutSubviews() {
  if (root_ && root_->isViewLoaded()) {
    auto v = root_->view();
    // The root view is resized only while it is still a direct subview; its view is not loaded
    // here.
    if (v->superview().get() == this) v->setFrame(bounds());
  }
}

namespace {
void deliver(View* v, TouchPhase phase, const Touches& t) {
  switch (phase) {
    case TouchPhase::Began: v->touchesBegan(t); break;
    case TouchPhase::Moved: v->touchesMoved(t); break;
    case TouchPhase::Ended: v->touchesEnded(t); break;
    case TouchPhase::Cancelled: v->touchesCancelled(t); break;
  }
}
}  // namespace

void Window::sendTouch(TouchPhase phase, Point location) { sendTouch(phase, location, nullptr); }

void Window::sendTouch(TouchPhase phase, Point location, const std::shared_ptr<View>& forced) {
  // Holds the window alive for the whole call, in case a delivered action drops the last other
  // reference.
  auto self = weak_from_this().lock();
  if (phase == TouchPhase::Began) {
    // Only one touch is tracked: a new Began first cancels the current one at its last location.
    if (active_) sendTouch(TouchPhase::Cancelled, active_->touch.windowLocation);
    // Pending layout is done before a touch lands, as before a frame is drawn.
    layoutIfNeeded();
    auto target = forced ? forced : hitTest(location);
    if (!target) return;
    ActiveTouch at;
    at.target = target;
    at.touch.windowLocation = at.touch.previousWindowLocation = location;
    at.touch.phase = TouchPhase::Began;
    at.touch.view = target;
    at.touch.window = std::static_pointer_cast<Window>(weak_from_this().lock());
    // Recognisers of the target and its ancestors; a control keeps its own taps
    // (a tap recogniser above a button does not steal the button's tap).
    bool control = dynamic_cast<Control*>(target.get()) != nullptr;
    for (View* v = target.get(); v; v = v->superview().get()) {
      for (auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        // Example: a button inside a view with a tap recogniser. That recogniser is skipped and
        // the button gets Began and Ended itself; recognisers on the control are kept.
        if (control && v != target.get() && dynamic_cast<TapGestureRecognizer*>(g.get())) continue;
        at.recognizers.push_back(g);
      }
    }
    // Recorded before any recogniser or view runs, so a nested sendTouch from their callbacks sees
    // this touch as active.
    active_ = at;
    for (auto& g : at.recognizers) {
      g->reset();
      g->touchesBegan(at.touch);
    }
    deliver(target.get(), TouchPhase::Began, {at.touch});
    return;
  }
  if (!active_) return;
  ActiveTouch& at = *active_;
  at.touch.previousWindowLocation = at.touch.windowLocation;
  at.touch.windowLocation = location;
  at.touch.phase = phase;
  // Copies, because a callback may replace or reset active_ and leave `at` pointing at other or
  // destroyed data.
  auto target = at.target;
  auto recognizers = at.recognizers;
  auto recognised = [&] {
    for (auto& g : recognizers) {
      auto s = g->state();
      if (g->cancelsTouchesInView() && (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended))
        return true;
    }
    return false;
  };
  for (auto& g : recognizers) {
    switch (phase) {
      case TouchPhase::Moved: g->touchesMoved(at.touch); break;
      case TouchPhase::Ended: g->touchesEnded(at.touch); break;
      // Only Cancelled reaches this branch; Began returned earlier.
      default: g->touchesCancelled(at.touch); break;
    }
  }
  if (!active_) return;  // an action may have started a new touch
  ActiveTouch& cur = *active_;
  Touches touches{cur.touch};
  // Once recognised, the view gets one Cancelled at the current location; the flag keeps every
  // later phase of this touch from it.
  if (!cur.cancelled && recognised()) {
    cur.cancelled = true;
    Touch t = cur.touch;
    t.phase = TouchPhase::Cancelled;
    deliver(target.get(), TouchPhase::Cancelled, {t});
  } else if (!cur.cancelled) {
    deliver(target.get(), phase, touches);
  }
  // On Ended or Cancelled the recognisers are reset and the touch forgotten, so the next event
  // must be a Began.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    for (auto& g : recognizers) g->reset();
    active_.reset();
  }
}

}  // namespace zentu::ui
