// RefreshControl: what the pull-down refresh header and the pull-up load-more
// footer of a scroll view share: a state, a title for each state, a spinner
// while refreshing, and value-changed actions sent when refreshing starts.
// A control belongs to the scroll view it is installed in
// (ScrollView::setRefreshHeader / setRefreshFooter), which places it, moves
// it through its states as the user drags, and makes room for it.
// Main-queue only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace zentu::ui {

class ActivityIndicatorView;
class Label;
class ScrollView;

// Pulling: the header is pulled past its height (letting go starts refreshing).
// Refreshing: the header refreshes or the footer loads.
// NoMoreData: the footer has loaded everything there is.
enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

class RefreshControl : public Control {
 public:
  RefreshState refreshState() const { return state_; }
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  const std::string& titleForState(RefreshState state) const;
  void setTitle(const std::string& title, RefreshState state);
  // The text shown now.
  std::string currentTitle() const;
  // Adds an action run (without arguments) on value-changed, when refreshing starts.
  void addRefreshAction(std::function<void()> action);
  // Starts refreshing as if the user had pulled (the scroll view shows the
  // control) and sends value-changed. Nothing when already refreshing.
  void beginRefreshing();
  // Back to idle; the scroll view gives the room back.
  void endRefreshing();

  std::shared_ptr<ScrollView> scrollView() const;
  void layoutSubviews() override;

  // For ScrollView: the state changes the user's drag makes (no actions sent).
  void setRefreshState(RefreshState state);

 protected:
  explicit RefreshControl(double height);
  // Where the title starts (room for a mark before it), for subclasses drawing one.
  Rect titleFrame() const;

 private:
  std::shared_ptr<Label> label_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::map<RefreshState, std::string> titles_;
  RefreshState state_ = RefreshState::Idle;
};

}  // namespace zentu::ui
