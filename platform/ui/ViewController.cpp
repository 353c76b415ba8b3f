/*
 * Implements bar button items and the view controller's lazy root view, parent and child links,
 * modal presentation and dismissal, and the appearance lifecycle. Presentation is anchored at the
 * context root, the topmost parent: its presented_ holds the presented controller strongly, and
 * that controller points back weakly through presenting_. Appearance callbacks come in
 * beginAppearanceTransition/endAppearanceTransition pairs that cascade to children whose views lie
 * inside this controller's view. With animation, the end half and the completion run after
 * kTransitionDuration on the main queue.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <typeinfo>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace zentu::ui {

namespace detail {
std::string shortTypeName(const std::type_info& type);
}

// ---- BarButtonItem ----

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Action action) {
  auto i = std::make_shared<BarButtonItem>();
  i->title_ = std::move(title);
  i->action_ = std::move(action);
  return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, Action action) {
  auto i = std::make_shared<BarButtonItem>();
  i->image_ = std::move(image);
  i->action_ = std::move(action);
  return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto i = std::make_shared<BarButtonItem>();
  i->custom_ = std::move(view);
  return i;
}

void BarButtonItem::trigger() {
  if (!enabled_ || !action_) return;
  // Locking self keeps the item alive while the action runs, in case the action drops the last
  // shared pointer to it. Copying the action keeps the running function alive even if it is
  // replaced during the call.
  auto self = weak_from_this().lock();
  auto action = action_;
  action(*this);
}

// ---- ViewController ----

ViewController::ViewController() = default;

// The view and the children hold raw back pointers to this controller, so they are cleared here to
// leave no dangling pointer.
ViewController::~ViewController() {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  for (auto& c : children_) {
    if (c->parent_ == this) c->parent_ = nullptr;
  }
}

// The view is built once, on first use. If an overridden loadView sets no view, a screen-sized
// plain view is used. Since view_ is non-null afterwards, viewDidLoad runs once per load.
std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) view_ = std::make_shared<View>(Screen::bounds());
    view_->setViewController(this);
    viewDidLoad();
  }
  return view_;
}

// The old view is detached only if it still names this controller, so a view already taken over by
// another controller keeps its owner.
void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::bounds())); }

void ViewController::setTitle(std::string title) {
  // The parameter is copied into title_ before it is handed on, so both the navigation item and
  // the tab item get the same text.
  title_ = title;
  navItem_.setTitle(title);
  tabItem_.title = title_;
}

// A child that was not presented itself reports the presenter of its nearest presented ancestor.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  if (auto p = presenting_.lock()) return p;
  if (parent_) return parent_->presentingViewController();
  return nullptr;
}

NavigationController* ViewController::navigationController() const {
  // The walk starts at the parent and returns the first ancestor whose dynamic type is a
  // navigation controller.
  for (auto* p = parent_; p; p = p->parent_) {
    if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
  }
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (auto* p = parent_; p; p = p->parent_) {
    if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
  }
  return nullptr;
}

// Null, self and an existing child are ignored. A child of another parent is detached first, which
// calls its didMoveToParentViewController(nullptr). Only willMoveToParentViewController is called
// here.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = parent_;
  if (!parent) return;
  // Erasing from the parent's children_ may drop the last owner of this controller, so keep holds
  // it until the method returns.
  auto keep = weak_from_this().lock();
  parent_ = nullptr;
  std::erase_if(parent->children_, [&](const auto& c) { return c.get() == this; });
  didMoveToParentViewController(nullptr);
}

// The result is null when the root is not owned by a shared pointer.
std::shared_ptr<ViewController> ViewController::contextRoot() {
  ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c->weak_from_this().lock();
}

Window* ViewController::hostWindow() { return view_ ? view_->window() : nullptr; }

namespace {
// Only these two styles take the presenter's view out of the window and give the presenter
// disappear and appear calls. The other styles leave it in place.
bool coversPresenter(ModalPresentationStyle s) {
  return s == ModalPresentationStyle::FullScreen || s == ModalPresentationStyle::CurrentContext;
}
}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return;
  auto ctx = contextRoot();
  Window* w = ctx ? ctx->hostWindow() : nullptr;
  // static_pointer_cast turns the pointer from weak_from_this back into a Window pointer, so
  // finish can own the window until it runs.
  std::shared_ptr<Window> window = w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
  // The request is refused when there is no context, the context already presents, the context is
  // not in a window, or the controller is already presented elsewhere. No completion is called
  // then.
  if (!ctx || ctx->presented_ || !window || controller->presenting_.lock()) {
    logLine("Attempt to present " + controller->className() + " on " + className() +
            " which is already presenting or not in a window");
    return;
  }
  // The links are set before the view is loaded, so a second present on the same context made from
  // viewDidLoad is refused.
  ctx->presented_ = controller;
  controller->presenting_ = ctx;
  controller->beingPresented_ = true;
  auto qv = controller->view();
  qv->setFrame(window->bounds());
  window->addSubview(qv);
  // Appearance calls are made only for a visible window. View removal in finish happens either
  // way.
  bool visible = !window->isHidden();
  bool covers = coversPresenter(controller->modalPresentationStyle());
  if (visible) {
    controller->beginAppearanceTransition(true, animated);
    if (covers) ctx->beginAppearanceTransition(false, animated);
  }
  auto finish = [ctx, controller, window, covers, visible, completion = std::move(completion)] {
    // If the presentation was dismissed before the delayed finish runs, finish returns without
    // calling the completion.
    if (ctx->presented_ != controller) return;  // dismissed meanwhile
    if (covers && ctx->view_ && ctx->view_->superview().get() == window.get()) {
      const auto& subs = window->subviews();
      // The index records the context view's stacking position for dismissPresented to reinsert
      // it. Example: with window subviews [a, ctxView, qv], savedIndex_ becomes 1.
      ctx->savedIndex_ = std::find(subs.begin(), subs.end(), ctx->view_) - subs.begin();
      ctx->view_->removeFromSuperview();
      ctx->coveredByPresentation_ = true;
    }
    controller->beingPresented_ = false;
    if (visible) {
      controller->endAppearanceTransition();
      if (covers) ctx->endAppearanceTransition();
    }
    if (completion) completion();
  };
  if (animated) {
    MainQueue::main().postAfter(kTransitionDuration, finish);
  } else {
    finish();
  }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Dismissal goes to whoever actually presents: this controller, else its ancestors, else the
  // controller that presented it.
  if (presented_) return dismissPresented(animated, std::move(completion));
  if (parent_) return parent_->dismissViewController(animated, std::move(completion));
  if (auto pr = presenting_.lock()) return pr->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
  auto q = presented_;
  // With nothing presented, the completion runs at once.
  if (!q) {
    if (completion) completion();
    return;
  }
  // What the presented controller presents goes first, at once.
  if (q->presented_) q->dismissPresented(false, {});
  auto self = weak_from_this().lock();
  if (!self) return;  // only a controller owned by a shared pointer presents
  Window* w = q->hostWindow();
  std::shared_ptr<Window> window = w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
  bool visible = window && !window->isHidden();
  // The covered view is reinserted before the transitions begin, so it is back in the window when
  // its viewWillAppear runs.
  bool covered = coveredByPresentation_;
  if (covered && window && view_) {
    window->insertSubview(view_, savedIndex_);
    view_->setFrame(window->bounds());
    coveredByPresentation_ = false;
  }
  if (visible) {
    q->beginAppearanceTransition(false, animated);
    if (covered) beginAppearanceTransition(true, animated);
  }
  auto finish = [self, q, visible, covered, completion = std::move(completion)] {
    if (q->view_) q->view_->removeFromSuperview();
    // presented_ is cleared only if it still points at q.
    if (self->presented_ == q) self->presented_.reset();
    q->presenting_.reset();
    if (visible) {
      q->endAppearanceTransition();
      if (covered) self->endAppearanceTransition();
    }
    if (completion) completion();
  };
  if (animated) {
    MainQueue::main().postAfter(kTransitionDuration, finish);
  } else {
    finish();
  }
}

// Both orientation defaults defer to the app-wide settings.
unsigned ViewController::supportedInterfaceOrientations() const { return App::shared().supportedInterfaceOrientations(); }

int ViewController::preferredInterfaceOrientationForPresentation() const { return App::shared().statusBarOrientation(); }

void ViewController::touchesBegan(const Touches& t) {
  // Touches not handled by this controller go on to the superview of its root view. A controller
  // whose view has no superview drops them.
  if (view_ && view_->superview()) view_->superview()->touchesBegan(t);
}
void ViewController::touchesMoved(const Touches& t) {
  if (view_ && view_->superview()) view_->superview()->touchesMoved(t);
}
void ViewController::touchesEnded(const Touches& t) {
  if (view_ && view_->superview()) view_->superview()->touchesEnded(t);
}
void ViewController::touchesCancelled(const Touches& t) {
  if (view_ && view_->superview()) view_->superview()->touchesCancelled(t);
}

std::string ViewController::className() const { return detail::shortTypeName(typeid(*this)); }

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> out;
  for (const auto& c : children_) {
    // Only children with a loaded view inside this controller's view are included. Children of
    // unloaded controllers are skipped.
    if (c->isViewLoaded() && view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c);
  }
  return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing) {
    // A repeated begin in the same direction is ignored, so nested containers cannot call
    // viewWillAppear twice.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    loadViewIfNeeded();
    appearance_ = Appearance::Appearing;
    animatedTransition_ = animated;
    viewWillAppear(animated);
    // Appearing also runs one layout pass, wrapped in the will/did layout hooks, before the
    // children begin.
    viewWillLayoutSubviews();
    if (view_) view_->layoutIfNeeded();
    viewDidLayoutSubviews();
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    animatedTransition_ = animated;
    viewWillDisappear(animated);
  }
  // The child list is stored so that the matching end reaches the same children even if the
  // hierarchy changes in between.
  transitionChildren_ = appearanceChildren();
  for (auto& c : transitionChildren_) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  // Keeps this controller alive through the did-callbacks, which may release it.
  auto self = weak_from_this().lock();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(animatedTransition_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(animatedTransition_);
  }
  auto children = std::move(transitionChildren_);
  // clear leaves the member empty for sure after the move, so each child gets one end per begin.
  transitionChildren_.clear();
  for (auto& c : children) c->endAppearanceTransition();
}

}  // namespace zentu::ui
