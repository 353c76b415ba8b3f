// Window: the root of a view tree on screen. Windows are ordered by level
// (then by when they were last shown); the application's window list and key
// window live in App. A new window is hidden; makeKeyAndVisible shows it.
// A visible window is kept alive by App; a hidden one only by its holders.
// The window delivers touches (hit testing, gesture recognisers) and holds
// the first responder. Main-queue only.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zentu::ui {

class WindowScene;

inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
 public:
  // A window registered in the application's list (frame: the main screen's bounds by default).
  static std::shared_ptr<Window> create();
  static std::shared_ptr<Window> create(Rect frame);
  Window();
  explicit Window(Rect frame);
  ~Window() override;

  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }
  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;
  // The screen's top and bottom safe-area insets (from the device profile).
  EdgeInsets safeAreaInsets() const;
  std::shared_ptr<WindowScene> windowScene() const { return scene_.lock(); }
  void setWindowScene(const std::shared_ptr<WindowScene>& scene) { scene_ = scene; }

  View* firstResponder() const { return firstResponder_.lock().get(); }
  // Also tells the keyboard, unless focus is in the middle of moving to another view.
  void setFirstResponder(View* view);
  void setResponderSwitching(bool on) { switching_ = on; }

  // Delivers one touch event at a point in window coordinates (tests drive this
  // through TestDriver). Began hit-tests; Moved and Ended go to the same view.
  void sendTouch(TouchPhase phase, Point location);
  // The same with the touch starting in a given view instead of the hit-tested one.
  void sendTouch(TouchPhase phase, Point location, const std::shared_ptr<View>& target);
  // The controller presented on top of everything in this window, or the root.
  std::shared_ptr<ViewController> topmostController() const;

  void layoutSubviews() override;

 private:
  friend class App;
  double level_ = kWindowLevelNormal;
  std::shared_ptr<ViewController> root_;
  std::weak_ptr<WindowScene> scene_;
  std::weak_ptr<View> firstResponder_;
  bool registered_ = false;
  bool switching_ = false;

  struct ActiveTouch {
    std::shared_ptr<View> target;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    Touch touch;
    bool cancelled = false;
  };
  std::optional<ActiveTouch> active_;
};

}  // namespace zentu::ui
