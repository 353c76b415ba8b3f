// ViewController: owns a root view (loaded on first use), hears the
// appearance lifecycle, presents and dismisses other controllers, and holds
// child controllers. Controllers are owned by std::shared_ptr (a window owns
// its root, a presenter its presented controller, a parent its children).
//
// Transitions: without animation every call (will/did appear and disappear,
// completion) happens before present/dismiss/push/pop returns; with animation
// the will-calls happen at once and the did-calls and the completion after
// kTransitionDuration on the main queue's clock. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace zentu::ui {

class Image;
class NavigationController;
class TabBarController;
class Window;

inline constexpr double kTransitionDuration = 0.3;

enum class ModalPresentationStyle {
  FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3, Custom = 4, OverFullScreen = 5,
  OverCurrentContext = 6, Automatic = -2
};
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

// A button of a navigation bar: a title, an image or a custom view, with an action.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, Action action);
  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, Action action);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

  const std::string& title() const { return title_; }
  std::shared_ptr<Image> image() const { return image_; }
  std::shared_ptr<View> customView() const { return custom_; }
  long tag() const { return tag_; }
  void setTag(long t) { tag_ = t; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  void trigger();

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<View> custom_;
  Action action_;
  long tag_ = 0;
  bool enabled_ = true;
};

class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); changed(); }
  std::shared_ptr<View> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v); changed(); }
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> i) { left_.clear(); if (i) left_.push_back(i); changed(); }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> i) { right_.clear(); if (i) right_.push_back(i); changed(); }
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> v) { left_ = std::move(v); changed(); }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> v) { right_ = std::move(v); changed(); }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool on) { hidesBack_ = on; changed(); }
  // Called on every change (the navigation controller refreshes its bar).
  std::function<void()> onChange;

 private:
  void changed() { if (onChange) onChange(); }
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
  bool hidesBack_ = false;
};

struct TabBarItem {
  std::string title;
  std::shared_ptr<Image> image;
  std::shared_ptr<Image> selectedImage;
  long tag = 0;
  std::string badgeValue;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // ---- view ----
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  void loadViewIfNeeded() { (void)view(); }

  // ---- lifecycle hooks ----
  // Builds the root view (default: a plain view of the main screen's size).
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }

  // ---- titles and items ----
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NavigationItem& navigationItem() { return navItem_; }
  TabBarItem& tabBarItem() { return tabItem_; }

  // ---- relations ----
  std::shared_ptr<ViewController> parentViewController() const { return parent_ ? parent_->weak_from_this().lock() : nullptr; }
  std::shared_ptr<ViewController> presentingViewController() const;
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  // The nearest navigation / tab bar controller among the ancestors (self included for containers).
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

  // ---- presentation ----
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
  // Presents over this controller's context (its root ancestor). Refused (logged,
  // completion not called) when the context already presents a controller or is not in a window.
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presents; without one, asks its parent,
  // then the controller that presented it. Overridable (containers may drop requests).
  virtual void dismissViewController(bool animated, std::function<void()> completion = {});
  bool isBeingPresented() const { return beingPresented_; }

  // ---- rotation ----
  virtual bool shouldAutorotate() const { return true; }
  virtual unsigned supportedInterfaceOrientations() const;
  virtual int preferredInterfaceOrientationForPresentation() const;

  // ---- responder chain (touches not handled by the root view's subviews) ----
  virtual void touchesBegan(const Touches& touches);
  virtual void touchesMoved(const Touches& touches);
  virtual void touchesEnded(const Touches& touches);
  virtual void touchesCancelled(const Touches& touches);

  std::string className() const;

  // ---- for containers and the toolkit ----
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // Children that appear and disappear with this controller.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
  // Carries out the dismissal of the presented controller.
  void dismissPresented(bool animated, std::function<void()> completion);

 protected:
  friend class Window;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::shared_ptr<ViewController> contextRoot();
  Window* hostWindow();

 private:
  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navItem_;
  TabBarItem tabItem_;
  ViewController* parent_ = nullptr;  // the parent owns its children; it clears this when it goes
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::weak_ptr<Window> window_;  // for a window's root
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  Appearance appearance_ = Appearance::Disappeared;
  bool animatedTransition_ = false;
  bool beingPresented_ = false;
  bool coveredByPresentation_ = false;
  long savedIndex_ = 0;
  std::vector<std::shared_ptr<ViewController>> transitionChildren_;
};

}  // namespace zentu::ui
