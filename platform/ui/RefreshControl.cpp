/*
 * Holds what header and footer share: a title per state, a label showing the current state's
 * title, and a spinner that animates only while refreshing. setRefreshState is the one path that
 * changes the state; it updates label and spinner, lays them out at once, then tells the owning
 * scroll view. beginRefreshing adds the value-changed send on top of it.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"

namespace zentu::ui {

namespace {
constexpr double kSpinnerGap = 8;
}

RefreshControl::RefreshControl(double height) : Control(Rect(0, 0, 0, height)) {
  setOpaque(false);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::system(14));
  label_->setTextColor(Color::white(0.45));
  addSubview(label_);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
  addSubview(spinner_);
}

const std::string& RefreshControl::titleForState(RefreshState state) const {
  // A static empty string keeps the returned reference valid for states that have no title.
  static const std::string empty;
  auto it = titles_.find(state);
  return it == titles_.end() ? empty : it->second;
}

void RefreshControl::setTitle(const std::string& title, RefreshState state) {
  titles_[state] = title;
  // The label takes the title of the current state, not of the one just set, which may belong to
  // another state.
  label_->setText(titleForState(state_));
  setNeedsLayout();
}

std::string RefreshControl::currentTitle() const { return label_->text(); }

void RefreshControl::addRefreshAction(std::function<void()> action) {
  // An empty function adds nothing; the wrapper drops the Control argument.
  if (action) addTarget([f = std::move(action)](Control&) { f(); }, kControlEventValueChanged);
}

std::shared_ptr<ScrollView> RefreshControl::scrollView() const {
  // Null when the superview is not a ScrollView.
  return std::dynamic_pointer_cast<ScrollView>(superview());
}

void RefreshControl::setRefreshState(RefreshState state) {
  if (state == state_) return;
  state_ = state;
  label_->setText(titleForState(state));
  if (state == RefreshState::Refreshing) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  setNeedsLayout();
  // Layout runs before the scroll view is told, so label and spinner frames already match the new
  // title.
  layoutIfNeeded();
  if (auto s = scrollView()) s->refreshControlDidChange(*this);
}

void RefreshControl::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  // Holds a reference across the state change and the actions, so the control outlives an action
  // that removes it.
  auto keep = weak_from_this().lock();
  setRefreshState(RefreshState::Refreshing);
  sendActionsForControlEvents(kControlEventValueChanged);
}

void RefreshControl::endRefreshing() {
  if (state_ == RefreshState::Refreshing) setRefreshState(RefreshState::Idle);
}

Rect RefreshControl::titleFrame() const { return label_->frame(); }

void RefreshControl::layoutSubviews() {
  // The title centred, the spinner just before it.
  label_->sizeToFit();
  Size s = label_->bounds().size;
  Rect title((width() - s.width) / 2, (height() - s.height) / 2, s.width, s.height);
  label_->setFrame(title);
  Rect spin = spinner_->frame();
  // The spinner keeps its own size and ends 8 points left of the title, vertically centred.
  spinner_->setFrame(Rect(title.minX() - kSpinnerGap - spin.width(), (height() - spin.height()) / 2, spin.width(), spin.height()));
}

}  // namespace zentu::ui
