/*
 * Draws a navigation bar and runs a stack of view controllers under it. NavigationBar rebuilds its
 * buttons and title from a NavigationItem in showItem and lays them out from both edges in
 * layoutSubviews. NavigationController keeps stack_ with the root first and the top last; loadView
 * builds a root view holding a status-strip background and the bar, and every push, pop or
 * replacement goes through transition, which puts the new top view in place, refreshes the bar and
 * runs appearance calls. Each controller's navigationItem onChange is pointed at refreshBar so
 * item edits redraw the bar.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu::ui {

// ---- NavigationBar ----

NavigationBar::NavigationBar() {
  // The bar starts with its default tint as background; the title label is its first subview.
  setBackgroundColor(barTint_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemWithWeight(17, FontWeight::Semibold));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(titleLabel_);
}

void NavigationBar::setBarTintColor(Color c) {
  barTint_ = c;
  setBackgroundColor(c);
  if (auto up = superview()) {
    // The status-bar strip behind the bar takes the same colour.
    for (auto& v : up->subviews()) {
      // -44001 is the tag loadView gives barBackground_, so recolouring the bar also recolours the
      // strip above it.
      if (v->tag() == -44001) v->setBackgroundColor(c);
    }
  }
}

void NavigationBar::setTitleTextAttributes(Font font, Color color) {
  titleColor_ = color;
  titleLabel_->setFont(font);
  titleLabel_->setTextColor(color);
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item) {
  // A custom view is used as is; otherwise a system button shows the image if there is one, else
  // the title.
  if (item->customView()) return item->customView();
  auto b = Button::make(ButtonType::System);
  if (item->image()) {
    b->setImage(item->image());
  } else {
    b->setTitle(item->title());
  }
  b->setTag(item->tag());
  b->setEnabled(item->isEnabled());
  // The button holds the item weakly, so it never keeps the item alive; a tap after the item is
  // gone does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  b->addTarget(
      [weak](Control&) {
        if (auto i = weak.lock()) i->trigger();
      },
      kControlEventTouchUpInside);
  // Sized now because layoutSubviews places each view by its current frame.
  b->sizeToFit();
  return b;
}

void NavigationBar::showItem(NavigationItem* item, bool back, const std::string& backTitle) {
  // Every view from the previous item is removed first, so calling this again never stacks
  // duplicates.
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  if (titleView_) titleView_->removeFromSuperview();
  titleView_.reset();
  if (back_) back_->removeFromSuperview();
  back_.reset();
  titleLabel_->setText(item ? item->title() : "");
  // A null item leaves an empty bar with only the blank title label.
  if (!item) return;
  if (item->titleView()) {
    titleView_ = item->titleView();
    addSubview(titleView_);
  }
  // A custom title view hides the text title.
  titleLabel_->setHidden(titleView_ != nullptr);
  for (auto& i : item->leftBarButtonItems()) {
    auto v = viewFor(i);
    leftViews_.push_back(v);
    addSubview(v);
  }
  // The back button appears only when there are no left items, there is something to go back to
  // and the item does not hide it; an empty back title falls back to a fixed default.
  if (leftViews_.empty() && back && !item->hidesBackButton()) {
    back_ = Button::make(ButtonType::System);
    back_->setTitle("‹ " + (backTitle.empty() ? std::string("返回") : backTitle));
    back_->sizeToFit();
    back_->addTarget(
        [this](Control&) {
          if (onBack) onBack();
        },
        kControlEventTouchUpInside);
    addSubview(back_);
  }
  for (auto& i : item->rightBarButtonItems()) {
    auto v = viewFor(i);
    rightViews_.push_back(v);
    addSubview(v);
  }
  setNeedsLayout();
  // Lays out at once so the new buttons have frames before the next draw.
  layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
  double x = 8;
  std::vector<std::shared_ptr<View>> left = leftViews_;
  // The back button goes first on the left, before any left items.
  if (back_) left.insert(left.begin(), back_);
  for (auto& v : left) {
    Rect f = v->frame();
    // Views are centred vertically and placed left to right with 8 points of gap.
    v->setFrame(Rect(x, (height() - f.height()) / 2, f.width(), f.height()));
    x += f.width() + 8;
  }
  // Right items are placed from the right edge inwards in list order.
  double r = width() - 8;
  for (auto& v : rightViews_) {
    Rect f = v->frame();
    r -= f.width();
    v->setFrame(Rect(r, (height() - f.height()) / 2, f.width(), f.height()));
    r -= 8;
  }
  // Taking the larger side keeps the title centred: width 375, one 50-wide left button (x 66) and
  // one 40-wide right one (r 319, leaving 56) give side 66 and a 243-wide label.
  double side = std::max(x, width() - r);
  if (titleView_) {
    Rect f = titleView_->frame();
    titleView_->setCenter(Point{width() / 2, height() / 2});
    (void)f;
  }
  titleLabel_->setFrame(Rect(side, 0, std::max(0.0, width() - 2 * side), height()));
}

// ---- NavigationController ----

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) {
    stack_.push_back(root);
    // The root becomes the first stack entry and a child controller.
    addChildViewController(root);
  }
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  // Loads the view first so bar_ exists before it is returned.
  loadViewIfNeeded();
  return bar_;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  // A presented controller counts as visible over the top of the stack.
  if (presentedViewController()) return presentedViewController();
  return top;
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  v->setBackgroundColor(Color::whiteColor());
  barBackground_ = std::make_shared<View>();
  // Non-interactive strip behind the status bar and the bar; setBarTintColor finds it by this tag.
  barBackground_->setTag(-44001);
  barBackground_->setUserInteractionEnabled(false);
  bar_ = std::make_shared<NavigationBar>();
  barBackground_->setBackgroundColor(bar_->barTintColor());
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Held weakly so the bar never keeps its controller alive; the back button pops animated.
  bar_->onBack = [weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
  };
  v->addSubview(barBackground_);
  v->addSubview(bar_);
  setView(v);
  std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(weak.lock());
  // Controllers pushed before the view loaded get their onChange hook here; later ones get it in
  // transition.
  for (auto& c : stack_) {
    c->navigationItem().onChange = [weakSelf] {
      if (auto s = weakSelf.lock()) s->refreshBar();
    };
  }
  layoutContent();
  refreshBar();
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  auto v = view();
  double top = Screen::safeAreaInsets().top;
  // The strip covers the top safe-area inset plus the bar, and the bar sits just under the inset.
  barBackground_->setFrame(Rect(0, 0, v->width(), top + NavigationBar::kHeight));
  bar_->setFrame(Rect(0, top, v->width(), NavigationBar::kHeight));
  barBackground_->setHidden(barHidden_);
  bar_->setHidden(barHidden_);
  if (auto t = topViewController()) {
    auto tv = t->view();
    // The content view goes below the strip so the bar stays on top; it fills the whole bounds,
    // under the bar.
    if (tv->superview() != v) v->insertSubviewBelow(tv, barBackground_);
    tv->setFrame(v->bounds());
  }
}

void NavigationController::refreshBar() {
  if (!bar_) return;
  auto top = topViewController();
  if (!top) {
    bar_->showItem(nullptr, false, "");
    return;
  }
  std::string backTitle;
  // The back title is the title of the controller just beneath the top one.
  if (stack_.size() > 1) backTitle = stack_[stack_.size() - 2]->title();
  bar_->showItem(&top->navigationItem(), stack_.size() > 1, backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  // The flag is kept so layoutContent applies it once the view loads.
  barHidden_ = hidden;
  if (isViewLoaded()) {
    barBackground_->setHidden(hidden);
    bar_->setHidden(hidden);
  }
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto t = topViewController()) {
    // Only the top controller with a loaded view takes part in appearance forwarding.
    if (t->isViewLoaded()) return {t};
  }
  return {};
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, std::vector<std::shared_ptr<ViewController>> removed) {
  std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
  if (to) {
    to->navigationItem().onChange = [weakSelf] {
      if (auto s = weakSelf.lock()) s->refreshBar();
    };
  }
  // Before the view loads there is nothing on screen, so removed controllers are only detached.
  if (!isViewLoaded()) {
    for (auto& r : removed) r->removeFromParentViewController();
    return;
  }
  bool visible = isAppeared();
  auto v = view();
  if (to) {
    auto tv = to->view();
    v->insertSubviewBelow(tv, barBackground_);
    tv->setFrame(v->bounds());
  }
  refreshBar();
  // Appearance calls are only made while this controller is itself on screen, and never when from
  // and to are the same controller.
  if (visible) {
    if (to && to != from) to->beginAppearanceTransition(true, animated);
    if (from && from != to) from->beginAppearanceTransition(false, animated);
  }
  // Captures from, to and removed by value so they stay alive until finish runs.
  auto finish = [weakSelf, from, to, visible, removed] {
    auto self = weakSelf.lock();
    if (from && from != to && from->isViewLoaded()) {
      // The old view is removed unless it became the top again before a delayed finish ran, or the
      // controller is already gone.
      if (!self || self->topViewController() != from) from->view()->removeFromSuperview();
    }
    for (auto& r : removed) r->removeFromParentViewController();
    if (visible) {
      if (to && to != from) to->endAppearanceTransition();
      if (from && from != to) from->endAppearanceTransition();
    }
  };
  if (animated) {
    // An animated change finishes after kTransitionDuration on the main queue; otherwise at once.
    MainQueue::main().postAfter(kTransitionDuration, finish);
  } else {
    finish();
  }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  // A null controller or one already on the stack is ignored.
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  transition(from, controller, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped: with one or no controller this returns nullptr.
  if (stack_.size() <= 1) return nullptr;
  auto from = stack_.back();
  stack_.pop_back();
  transition(from, topViewController(), animated, {from});
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  // Returns nothing when the controller is not on the stack or is already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Everything above the target is removed, in stack order; the old top animates out.
  std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  transition(from, topViewController(), animated, removed);
  return removed;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& c : stack_) {
    // Controllers missing from the new list are removed after the transition finishes.
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
  }
  // Each controller in the new list is passed to addChildViewController.
  for (auto& c : controllers) addChildViewController(c);
  stack_ = std::move(controllers);
  transition(from, topViewController(), animated, removed);
}

}  // namespace zentu::ui
