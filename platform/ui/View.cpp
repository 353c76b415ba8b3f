/*
 * Keeps the view tree, its geometry and its input routing, and runs a clock-driven animation
 * model. Parents own subviews through shared_ptr, and each child keeps a raw superview_ pointer
 * that the parent clears when it is destroyed. Coordinates convert by walking superview_ up to the
 * root, whose space is the window's. Inside View::animate, setters store their final value at once
 * and also push a PropertyAnimation into the view. presentationOf then blends from and to by the
 * current clock time, while a completion posted on MainQueue counts the animation down.
 */
#include "platform/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu::ui {

namespace {

// Timing of one animate call. curve holds only the curve bits (16–19) of the options, and spring
// marks the damping overload.
struct AnimationContext {
  double duration = 0;
  double delay = 0;
  unsigned curve = 0;
  bool spring = false;
};

// The animation blocks being run (innermost last) and the count of pending completions.
struct AnimationState {
  // An entry pushed by performWithoutAnimation is nullopt, and it hides any outer animate block
  // until it is popped.
  std::vector<std::optional<AnimationContext>> stack;  // nullopt: animations disabled
  std::size_t running = 0;
};

// One shared instance; animate also takes its shared_ptr so that posted completions can find out
// whether it still exists.
AnimationState& animationState() { return Singleton<AnimationState>::instance(); }

// Returns null when no block is open, when the innermost block has animation turned off, or when
// its duration and delay are both zero. In those cases setters only assign and record nothing.
const AnimationContext* currentAnimation() {
  auto& st = animationState();
  if (st.stack.empty() || !st.stack.back()) return nullptr;
  if (st.stack.back()->duration <= 0 && st.stack.back()->delay <= 0) return nullptr;
  return &*st.stack.back();
}

double now() { return Runtime::clock().now(); }

// An absent colour counts as clear, so animating from no background fades from transparent.
std::vector<double> colorVec(const std::optional<Color>& c) {
  Color v = c.value_or(Color::clear());
  return {v.r, v.g, v.b, v.a};
}

}  // namespace

// ---- Touch ----

Point Touch::locationInView(const View* v) const {
  // A null view means window coordinates, which are kept as they are.
  if (!v) return windowLocation;
  return v->convertPointFromView(windowLocation, nullptr);
}

Point Touch::previousLocationInView(const View* v) const {
  if (!v) return previousWindowLocation;
  return v->convertPointFromView(previousWindowLocation, nullptr);
}

// ---- construction ----

View::View() = default;

View::View(Rect frame) { setFrame(frame); }

// Subviews and recognizers can outlive this view through other shared_ptrs, so their back pointers
// are cleared to keep them from dangling.
View::~View() {
  for (auto& g : gestures_) g->view_ = nullptr;
  for (auto& c : subviews_) {
    if (c->superview_ == this) c->superview_ = nullptr;
  }
}

// ---- geometry ----

Rect View::frame() const {
  // Frame is derived, not stored: origin = center − size/2. For example, center (50,40) with size
  // 100×80 gives origin (0,0).
  return Rect(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2, bounds_.size.width,
              bounds_.size.height);
}

// Each setter records the animation before it assigns, so recordAnimation can read the old value
// as its start.
void View::setFrame(Rect frame) {
  Rect oldFrame = this->frame();
  if (currentAnimation()) {
    recordAnimation(Prop::Center, {center_.x, center_.y}, {frame.midX(), frame.midY()});
    recordAnimation(Prop::Size, {bounds_.size.width, bounds_.size.height}, {frame.width(), frame.height()});
  }
  // A frame change moves center_ and resizes bounds_, but it leaves the bounds origin (the content
  // offset) alone.
  center_ = Point{frame.midX(), frame.midY()};
  bool resized = bounds_.size != frame.size;
  bounds_.size = frame.size;
  // Layout is needed only when the size changes, not when the view just moves.
  if (resized) needsLayout_ = true;
  (void)oldFrame;
}

void View::setBounds(Rect bounds) {
  // Only the size is animated here. A change to the bounds origin (the scroll offset) takes effect
  // at once.
  if (currentAnimation() && bounds.size != bounds_.size) {
    recordAnimation(Prop::Size, {bounds_.size.width, bounds_.size.height}, {bounds.width(), bounds.height()});
  }
  if (bounds.size != bounds_.size) needsLayout_ = true;
  bounds_ = bounds;
}

void View::setCenter(Point center) {
  if (currentAnimation()) recordAnimation(Prop::Center, {center_.x, center_.y}, {center.x, center.y});
  center_ = center;
}

// ---- appearance ----

void View::setAlpha(double alpha) {
  // The value is clamped before it is recorded, so an animation never aims outside 0…1.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (currentAnimation()) recordAnimation(Prop::Alpha, {alpha_}, {alpha});
  alpha_ = alpha;
}

void View::setHidden(bool hidden) {
  // Editing ends only when the view goes from shown to hidden. Hiding it again does nothing.
  if (hidden && !hidden_) {
    // A hidden view gives up the keyboard.
    endEditing(true);
  }
  hidden_ = hidden;
}

void View::setBackgroundColor(std::optional<Color> color) {
  if (currentAnimation()) recordAnimation(Prop::Background, colorVec(background_), colorVec(color));
  background_ = color;
}

std::optional<Color> View::tintColor() const {
  // The first tint found on this view or an ancestor wins, and system blue is the fallback.
  for (const View* v = this; v; v = v->superview_) {
    if (v->tint_) return v->tint_;
  }
  return Color::systemBlue();
}

// ---- hierarchy ----

void View::attach(const std::shared_ptr<View>& view, long index) {
  // Null, self and ancestors are refused. An ancestor is refused because adding it would make a
  // cycle.
  if (!view || view.get() == this) return;
  // A view cannot contain one of its ancestors.
  if (isDescendantOf(view.get())) return;
  // Holds a reference so the view is not destroyed while it is out of both its old and new
  // superview's lists.
  auto keep = view;
  Window* oldWindow = view->window();
  View* oldSuper = view->superview_;
  // When reordering inside the same parent, the view is first removed. The superview hooks are
  // skipped because the superview does not change.
  if (oldSuper == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(it);
  } else {
    view->willMoveToSuperview(this);
    if (oldSuper) oldSuper->detachChild(view.get());
  }
  // The index is clamped after the removal, so it counts positions among the other subviews.
  index = std::clamp<long>(index, 0, static_cast<long>(subviews_.size()));
  subviews_.insert(subviews_.begin() + index, view);
  bool moved = oldSuper != this;
  view->superview_ = this;
  if (moved) view->didMoveToSuperview();
  // Window notifications go out only when the root window really changed.
  if (view->window() != oldWindow) view->notifyMovedToWindow(oldWindow);
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, static_cast<long>(subviews_.size())); }

void View::insertSubview(const std::shared_ptr<View>& view, long index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  // If the view is already a sibling below the target, removing it shifts the target left. With
  // [A,B,C], moving A above C gives idx 2→1, and inserting at 2 gives [B,C,A].
  long idx = it - subviews_.begin();
  if (view->superview_ == this) {
    auto cur = std::find(subviews_.begin(), subviews_.end(), view) - subviews_.begin();
    if (cur < idx) --idx;
  }
  attach(view, idx + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // A sibling that is not found sends the view to the back, which mirrors how insertSubviewAbove
  // falls back to the front.
  if (it == subviews_.end()) return attach(view, 0);
  long idx = it - subviews_.begin();
  if (view->superview_ == this) {
    auto cur = std::find(subviews_.begin(), subviews_.end(), view) - subviews_.begin();
    if (cur < idx) --idx;
  }
  attach(view, idx);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (!view || view->superview_ != this) return;
  attach(view, static_cast<long>(subviews_.size()));
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (!view || view->superview_ != this) return;
  attach(view, 0);
}

void View::detachChild(View* child) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == child; });
  if (it != subviews_.end()) subviews_.erase(it);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // Keeps this view alive while the parent erases its owning pointer.
  auto keep = weak_from_this().lock();
  Window* oldWindow = window();
  // Editing must end first, while window() can still find the window that holds the first
  // responder.
  endEditing(true);
  willMoveToSuperview(nullptr);
  parent->detachChild(this);
  superview_ = nullptr;
  didMoveToSuperview();
  if (oldWindow) notifyMovedToWindow(oldWindow);
}

void View::notifyMovedToWindow(Window* oldWindow) {
  (void)oldWindow;
  didMoveToWindow();
  // The children are copied, so a didMoveToWindow hook that changes the tree cannot break the
  // loop.
  auto children = subviews_;
  for (auto& c : children) c->notifyMovedToWindow(oldWindow);
}

std::shared_ptr<View> View::viewWithTag(long tag) {
  // Depth first, with this view checked before its subviews.
  if (tag_ == tag) return weak_from_this().lock();
  for (auto& v : subviews_) {
    if (auto found = v->viewWithTag(tag)) return found;
  }
  return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
  for (auto v = this; v; v = v->superview_) {
    if (v == ancestor) return true;
  }
  return false;
}

// Only a root that is a Window counts. The root of a detached tree gives nullptr.
Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::windowPtr() const {
  Window* w = window();
  if (!w) return nullptr;
  return std::static_pointer_cast<Window>(w->weak_from_this().lock());
}

bool View::isVisibleOnScreen() const {
  if (!window()) return false;
  for (const View* v = this; v; v = v->superview_) {
    // An alpha of 0.01 or less counts as invisible, the same cutoff that hitTest uses.
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  }
  return true;
}

// ---- layout ----

void View::layoutIfNeeded() {
  // The flag is cleared before layoutSubviews, so the hook may set it again for the next pass.
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  auto children = subviews_;
  for (auto& c : children) c->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
  Size s = intrinsicContentSize();
  // A negative intrinsic size means there is none, so the current size is kept.
  if (s.width < 0 || s.height < 0) return bounds_.size;
  return s;
}

void View::sizeToFit() {
  Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  // Resizes in place: the frame's origin stays and only its size changes.
  setFrame(Rect(f.origin, s));
}

// ---- coordinates ----

namespace {
// Point in v's coordinates -> its superview's coordinates.
Point toSuper(const View* v, Point p) {
  // For a frame origin of (10,20) and a bounds origin of (0,30), the point (5,40) maps to (15,30)
  // in the superview.
  Rect f = v->frame();
  Rect b = v->bounds();
  return Point{p.x - b.origin.x + f.origin.x, p.y - b.origin.y + f.origin.y};
}
Point fromSuper(const View* v, Point p) {
  Rect f = v->frame();
  Rect b = v->bounds();
  return Point{p.x - f.origin.x + b.origin.x, p.y - f.origin.y + b.origin.y};
}
}  // namespace

// Each step adds the frame origin and takes away the bounds origin, until the view has no
// superview.
Point View::convertPointToView(Point p, const View* to) const {
  // Up to the root (window) coordinates, then down to the target.
  for (const View* v = this; v->superview_; v = v->superview_) p = toSuper(v, p);
  if (!to) return p;
  return to->convertPointFromView(p, nullptr);
}

// The point is brought into window space first, and then taken down the chain from the root to
// this view.
Point View::convertPointFromView(Point p, const View* from) const {
  if (from) p = from->convertPointToView(p, nullptr);
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  // chain.back() is the root; its coordinates are the window's.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) p = fromSuper(*it, p);
  return p;
}

// Only the origin is converted and the size is kept, so scaling or rotating transforms are not
// taken into account.
Rect View::convertRectToView(Rect r, const View* to) const {
  Point o = convertPointToView(r.origin, to);
  return Rect(o, r.size);
}

// ---- events ----

bool View::pointInside(Point p) const { return bounds_.contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
  // Hidden views, views without interaction and views that are nearly transparent hide their whole
  // subtree from touches.
  if (hidden_ || !interaction_ || alpha_ <= 0.01) return nullptr;
  if (!pointInside(p)) return nullptr;
  auto children = subviews_;
  // Walks from the last subview, which is drawn in front, so the topmost hit wins. p is in this
  // view's coordinates, and fromSuper maps it into the child's.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Point local = fromSuper(it->get(), p);
    if (auto hit = (*it)->hitTest(local)) return hit;
  }
  // No child took the point, so this view is the hit.
  return weak_from_this().lock();
}

void View::forwardTouches(TouchPhase phase, const Touches& touches) {
  // A controller ends the chain; the touches do not go on to the superview.
  if (controller_) {
    switch (phase) {
      case TouchPhase::Began: controller_->touchesBegan(touches); break;
      case TouchPhase::Moved: controller_->touchesMoved(touches); break;
      case TouchPhase::Ended: controller_->touchesEnded(touches); break;
      case TouchPhase::Cancelled: controller_->touchesCancelled(touches); break;
    }
    return;
  }
  auto up = superview();
  if (!up) return;
  switch (phase) {
    case TouchPhase::Began: up->touchesBegan(touches); break;
    case TouchPhase::Moved: up->touchesMoved(touches); break;
    case TouchPhase::Ended: up->touchesEnded(touches); break;
    case TouchPhase::Cancelled: up->touchesCancelled(touches); break;
  }
}

void View::touchesBegan(const Touches& touches) { forwardTouches(TouchPhase::Began, touches); }
void View::touchesMoved(const Touches& touches) { forwardTouches(TouchPhase::Moved, touches); }
void View::touchesEnded(const Touches& touches) { forwardTouches(TouchPhase::Ended, touches); }
void View::touchesCancelled(const Touches& touches) { forwardTouches(TouchPhase::Cancelled, touches); }

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time, so attaching it here removes it from its previous
  // view.
  if (recognizer->view_ && recognizer->view_ != this) recognizer->view_->removeGestureRecognizer(recognizer);
  if (std::find(gestures_.begin(), gestures_.end(), recognizer) == gestures_.end()) gestures_.push_back(recognizer);
  recognizer->view_ = this;
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(gestures_.begin(), gestures_.end(), recognizer);
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

// ---- responder ----

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder() == this;
}

bool View::becomeFirstResponder() {
  // A view in no window cannot take focus.
  if (!canBecomeFirstResponder()) return false;
  Window* w = window();
  if (!w) return false;
  if (w->firstResponder() == this) return true;
  if (auto* current = w->firstResponder()) {
    // Focus moving between views: the keyboard waits for the new first responder.
    w->setResponderSwitching(true);
    bool resigned = current->resignFirstResponder();
    w->setResponderSwitching(false);
    if (!resigned) return false;
  }
  w->setFirstResponder(this);
  return true;
}

bool View::resignFirstResponder() {
  Window* w = window();
  // Resigning always succeeds, even when this view was not the first responder.
  if (w && w->firstResponder() == this) w->setFirstResponder(nullptr);
  return true;
}

// The force flag is ignored. The method returns true as soon as a first responder inside this view
// was asked to resign, whatever its answer.
bool View::endEditing(bool) {
  Window* w = window();
  if (!w) return false;
  View* fr = w->firstResponder();
  if (!fr || !fr->isDescendantOf(this)) return false;
  fr->resignFirstResponder();
  return true;
}

// ---- drawing and lookup ----

void View::draw(DrawContext&) const {}

namespace detail {
std::string shortTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  auto angle = name.find('<');
  // Searches for the last "::" before any '<', so template arguments keep their namespaces.
  // "zentu::ui::Foo<zentu::Bar>" becomes "Foo<zentu::Bar>". When demangling fails, the mangled
  // name is used.
  auto colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}
}  // namespace detail

std::string View::className() const { return detail::shortTypeName(typeid(*this)); }

// ---- animation ----

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  // The curve bits of options 0 are ease-in-out.
  animate(duration, 0, kAnimationOptionCurveEaseInOut, animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  auto& st = animationState();
  // Negative times count as 0. The block runs while this context is on top, so each setter inside
  // it records its change.
  st.stack.push_back(AnimationContext{std::max(0.0, duration), std::max(0.0, delay), options & (0xFu << 16), false});
  if (animations) animations();
  animationState().stack.pop_back();
  auto& st2 = animationState();
  // The completion is counted and posted even when the block animated nothing. It waits for delay
  // + duration and always reports finished.
  ++st2.running;
  // The completion reaches the state through a weak pointer, so a completion that runs after the
  // singleton is gone only calls the user's callback.
  std::weak_ptr<AnimationState> alive = Singleton<AnimationState>::shared();
  MainQueue::main().postAfter(std::max(0.0, delay) + std::max(0.0, duration), [alive, completion = std::move(completion)] {
    if (auto s = alive.lock()) {
      if (s->running > 0) --s->running;
    }
    if (completion) completion(true);
  });
  (void)st;
}

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity, AnimationOptions options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
  (void)dampingRatio;
  (void)initialVelocity;
  auto& st = animationState();
  // The same as the plain overload except for spring, which switches to a cubic ease-out.
  st.stack.push_back(AnimationContext{std::max(0.0, duration), std::max(0.0, delay), options & (0xFu << 16), true});
  if (animations) animations();
  animationState().stack.pop_back();
  ++animationState().running;
  std::weak_ptr<AnimationState> alive = Singleton<AnimationState>::shared();
  MainQueue::main().postAfter(std::max(0.0, delay) + std::max(0.0, duration), [alive, completion = std::move(completion)] {
    if (auto s = alive.lock()) {
      if (s->running > 0) --s->running;
    }
    if (completion) completion(true);
  });
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  // A nullopt entry makes currentAnimation return null for everything inside.
  animationState().stack.push_back(std::nullopt);
  if (changes) changes();
  animationState().stack.pop_back();
}

std::size_t View::runningAnimationCount() { return animationState().running; }

void View::recordAnimation(Prop prop, const std::vector<double>& from, const std::vector<double>& to) {
  const AnimationContext* ctx = currentAnimation();
  // Does nothing outside an animation block or when the value does not change.
  if (!ctx || from == to) return;
  double t = now();
  // Start from what is drawn now, so a new animation picks up where a running one is.
  std::vector<double> start = presentationOf(prop, from);
  // Keeps at most one animation per property, and also drops every animation of this view that has
  // finished.
  std::erase_if(animations_, [&](const PropertyAnimation& a) { return a.prop == prop || t >= a.begin + a.duration; });
  // The delay shifts the start of the animation, not its length.
  animations_.push_back(PropertyAnimation{prop, start, to, t + ctx->delay, ctx->duration, ctx->curve, ctx->spring});
}

std::vector<double> View::presentationOf(Prop prop, std::vector<double> model) const {
  double t = now();
  for (const auto& a : animations_) {
    if (a.prop != prop) continue;
    // After the end, the model value is returned, which is already the target.
    if (t >= a.begin + a.duration) return model;
    double f = 0;
    // During the delay f stays 0, so the start value is shown. With begin 10, duration 2 and t =
    // 11, f = 0.5.
    if (t > a.begin && a.duration > 0) f = (t - a.begin) / a.duration;
    double e = f;
    // With f = 0.5, the curve gives spring 0.875, ease-in 0.25, ease-out 0.75 and ease-in-out 0.5.
    // The linear curve bits fall through to e = f.
    if (a.spring) {
      e = 1 - std::pow(1 - f, 3);
    } else if (a.curve == kAnimationOptionCurveEaseIn) {
      e = f * f;
    } else if (a.curve == kAnimationOptionCurveEaseOut) {
      e = 1 - (1 - f) * (1 - f);
    } else if (a.curve == kAnimationOptionCurveEaseInOut) {
      e = f * f * (3 - 2 * f);
    }
    std::vector<double> out(a.to.size());
    // Linear blend per component. Blending alpha from 0 to 1 at e = 0.5 gives 0.5.
    for (std::size_t i = 0; i < out.size() && i < a.from.size(); ++i) out[i] = a.from[i] + (a.to[i] - a.from[i]) * e;
    return out;
  }
  return model;
}

double View::presentationAlpha() const { return presentationOf(Prop::Alpha, {alpha_})[0]; }

Rect View::presentationFrame() const {
  auto c = presentationOf(Prop::Center, {center_.x, center_.y});
  auto s = presentationOf(Prop::Size, {bounds_.size.width, bounds_.size.height});
  // The frame is rebuilt from the animated center and size, the same way frame() is.
  return Rect(c[0] - s[0] / 2, c[1] - s[1] / 2, s[0], s[1]);
}

std::optional<Color> View::presentationBackgroundColor() const {
  if (!hasRunningAnimations()) return background_;
  auto v = presentationOf(Prop::Background, colorVec(background_));
  // When no background is set and the blend is still plain clear, absent is reported instead of a
  // clear colour.
  if (!background_ && v == colorVec(background_)) return std::nullopt;
  return Color{v[0], v[1], v[2], v[3]};
}

bool View::hasRunningAnimations() const {
  double t = now();
  for (const auto& a : animations_) {
    // An animation that is still in its delay also counts as running.
    if (t < a.begin + a.duration) return true;
  }
  return false;
}

}  // namespace zentu::ui
