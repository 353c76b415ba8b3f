// NavigationController: a stack of controllers under a navigation bar. The
// bar shows the top controller's navigation item (title or title view, left
// and right buttons; a back button when nothing is on the left and the stack
// is deeper than one). Screens may add their own subviews to the bar and
// find them by tag. Main-queue only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"

namespace zentu::ui {

class Button;
class Label;

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  NavigationBar();
  // Shows an item; back: whether to offer the back button (with its title).
  void showItem(NavigationItem* item, bool back, const std::string& backTitle);
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<Button> backButton() const { return back_; }
  // The views made for the item's left and right buttons.
  const std::vector<std::shared_ptr<View>>& leftViews() const { return leftViews_; }
  const std::vector<std::shared_ptr<View>>& rightViews() const { return rightViews_; }
  Color barTintColor() const { return barTint_; }
  void setBarTintColor(Color c);
  Color titleColor() const { return titleColor_; }
  void setTitleTextAttributes(Font font, Color color);
  std::function<void()> onBack;
  void layoutSubviews() override;

 private:
  std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<Button> back_;
  std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
  Color barTint_ = Color::white(0.97);
  Color titleColor_ = Color::black();
};

class NavigationController : public ViewController {
 public:
  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;
  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // nullptr when only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                  std::vector<std::shared_ptr<ViewController>> removed);
  void refreshBar();
  void layoutContent();
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<View> barBackground_;
  bool barHidden_ = false;
};

}  // namespace zentu::ui
