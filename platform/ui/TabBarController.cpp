/*
 * Shows one child controller's view at a time above a bottom bar that has one button per child.
 * TabBarController owns the children and the selected index. refreshTabBar gathers each child's
 * tab item and passes them to TabBar::setItems, which grows or shrinks the button list and has
 * every button show its item. A button tap calls TabBar::onSelect with that button's index, and
 * loadView wires this callback to shouldSelect, setSelectedIndex and didSelect. Switching tabs
 * swaps the child views under the bar and, while the controller is on screen, sends appearance
 * transitions to the outgoing and incoming children.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu::ui {

// ---- TabBarButton ----

TabBarButton::TabBarButton() {
  // Not opaque, so the bar's own background shows behind the icon and title.
  setOpaque(false);
  image_ = std::make_shared<ImageView>();
  image_->setContentMode(ContentMode::ScaleAspectFit);
  title_ = std::make_shared<Label>();
  title_->setFont(Font::system(10));
  title_->setTextAlignment(TextAlignment::Center);
  addSubview(image_);
  addSubview(title_);
}

void TabBarButton::show(const TabBarItem& item, bool selected, Color tint, Color unselectedTint) {
  setSelected(selected);
  // The selected image is used only while the button is selected and the item has one; in every
  // other case the plain image is shown.
  image_->setImage(selected && item.selectedImage ? item.selectedImage : item.image);
  title_->setText(item.title);
  // Only the title is recolored for selection; the image is not tinted here.
  title_->setTextColor(selected ? tint : unselectedTint);
  setNeedsLayout();
}

void TabBarButton::layoutSubviews() {
  double imgH = 28;
  // Fixed 28-point icon centred horizontally. For an 80-wide button the icon sits at x 26, y 5 and
  // the title at y 34, 12 tall, so both fit in the 49-point bar height.
  image_->setFrame(Rect((width() - imgH) / 2, 5, imgH, imgH));
  title_->setFrame(Rect(0, 5 + imgH + 1, width(), 12));
}

// Lets text searches over the view tree find a tab by its title.
std::vector<std::string> TabBarButton::searchableTexts() const { return {title_->text()}; }

// ---- TabBar ----

TabBar::TabBar() {
  setBackgroundColor(Color::white(0.97));
  setBorderWidth(0);
}

// Buttons are reused by position. Surplus buttons are removed from the end, missing ones are
// appended, and then every button is shown again with its item.
void TabBar::setItems(const std::vector<TabBarItem*>& items, std::size_t selected) {
  while (buttons_.size() > items.size()) {
    buttons_.back()->removeFromSuperview();
    buttons_.pop_back();
  }
  while (buttons_.size() < items.size()) {
    auto b = std::make_shared<TabBarButton>();
    std::size_t index = buttons_.size();
    // The captured index is the button's position when it was made. Buttons are only ever removed
    // from the end, so the index stays correct while the button exists.
    b->addTarget(
        [this, index](Control&) {
          if (onSelect) onSelect(index);
        },
        kControlEventTouchUpInside);
    buttons_.push_back(b);
    addSubview(b);
  }
  // A selected index outside the item range leaves every button unselected.
  for (std::size_t i = 0; i < items.size(); ++i) buttons_[i]->show(*items[i], i == selected, selectedTint_, unselectedTint_);
  setNeedsLayout();
  // Lays out at once, so the buttons have frames as soon as this returns.
  layoutIfNeeded();
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  // Equal widths: a 375-wide bar with 3 buttons gives 125 each, at x 0, 125 and 250. Buttons use
  // kHeight, so the extra bottom inset area of the bar stays empty.
  double w = width() / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame(Rect(w * i, 0, w, kHeight));
}

// ---- TabBarController ----

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
  // bar_ is only created in loadView, so the view is loaded first to make the returned bar exist.
  loadViewIfNeeded();
  return bar_;
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  v->setBackgroundColor(Color::whiteColor());
  bar_ = std::make_shared<TabBar>();
  double bottom = Screen::safeAreaInsets().bottom;
  // Pinned to the bottom and grown by the bottom safe-area inset. On an 812-tall screen with a 34
  // inset, the frame starts at y 729 and is 83 tall.
  bar_->setFrame(Rect(0, v->height() - TabBar::kHeight - bottom, v->width(), TabBar::kHeight + bottom));
  // Held weakly so the bar's callback does not keep its own controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  bar_->onSelect = [weak](std::size_t index) {
    auto self = std::static_pointer_cast<TabBarController>(weak.lock());
    if (!self) return;
    // shouldSelect is asked only for taps; calling setSelectedIndex directly skips it. didSelect
    // fires even when the tapped tab is already selected.
    if (self->shouldSelect && !self->shouldSelect(index)) return;
    self->setSelectedIndex(index);
    if (self->didSelect) self->didSelect(index);
  };
  v->addSubview(bar_);
  setView(v);
  // Children set before the view existed get their view placed now, and the bar gets its items.
  showSelected();
  refreshTabBar();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  // Captured before tabs_ is replaced, so the outgoing child can still be told it disappears.
  auto old = selectedViewController();
  for (auto& c : tabs_) {
    // Checking isViewLoaded first avoids touching a view that was never built.
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
    c->removeFromParentViewController();
  }
  tabs_ = std::move(controllers);
  for (auto& c : tabs_) addChildViewController(c);
  // The index is kept when it is still in range and otherwise reset to 0. With an empty list there
  // is then no selected controller.
  if (selected_ >= tabs_.size()) selected_ = 0;
  if (isViewLoaded()) {
    bool visible = isAppeared();
    // The transitions are not animated, so each begin is followed at once by its end.
    if (visible && old) {
      old->beginAppearanceTransition(false, false);
      old->endAppearanceTransition();
    }
    showSelected();
    if (visible) {
      if (auto now = selectedViewController()) {
        now->beginAppearanceTransition(true, false);
        now->endAppearanceTransition();
      }
    }
  }
  refreshTabBar();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  // Null when there are no tabs.
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::showSelected() {
  if (!isViewLoaded()) return;
  auto sel = selectedViewController();
  if (!sel) return;
  auto v = view();
  auto sv = sel->view();
  // Fills the area above the bar. The bar's height already includes the safe-area inset.
  sv->setFrame(Rect(0, 0, v->width(), v->height() - bar_->height()));
  // Inserted below the bar so the bar stays on top. A view that is already in place only gets its
  // frame updated.
  if (sv->superview() != v) v->insertSubviewBelow(sv, bar_);
}

void TabBarController::setSelectedIndex(std::size_t index) {
  // An out-of-range or unchanged index does nothing, not even a bar refresh.
  if (index >= tabs_.size() || index == selected_) return;
  auto old = selectedViewController();
  selected_ = index;
  auto now = selectedViewController();
  if (isViewLoaded()) {
    bool visible = isAppeared();
    if (visible) {
      // Both children get begin before the views are swapped and end after, so the will and did
      // calls bracket the actual change.
      now->beginAppearanceTransition(true, false);
      old->beginAppearanceTransition(false, false);
    }
    showSelected();
    // showSelected only adds the new view, so the old one is taken out here.
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    if (visible) {
      now->endAppearanceTransition();
      old->endAppearanceTransition();
    }
  }
  refreshTabBar();
}

void TabBarController::refreshTabBar() {
  // Before the view loads there is no bar yet; loadView calls this once the bar exists.
  if (!bar_) return;
  std::vector<TabBarItem*> items;
  for (auto& c : tabs_) {
    TabBarItem* item = &c->tabBarItem();
    // A navigation tab without an item of its own shows its root controller's.
    auto* nav = dynamic_cast<NavigationController*>(c.get());
    // The root's item is used only when the navigation controller's own item has neither a title
    // nor an image.
    if (nav && item->title.empty() && !item->image && !nav->viewControllers().empty()) {
      item = &nav->viewControllers().front()->tabBarItem();
    }
    items.push_back(item);
  }
  bar_->setItems(items, selected_);
}

// Only the selected child receives forwarded appearance calls.
std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto s = selectedViewController()) return {s};
  return {};
}

}  // namespace zentu::ui
