// The application's windows as the OS keeps them, the main screen, window
// scenes and the status-bar orientation. App::shared() lives in the current
// world (dropped by a test reset). Main-queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace zentu::ui {

class Window;

// Interface orientations (the status-bar orientation takes one of these).
inline constexpr int kInterfaceOrientationUnknown = 0;
inline constexpr int kInterfaceOrientationPortrait = 1;
inline constexpr int kInterfaceOrientationPortraitUpsideDown = 2;
inline constexpr int kInterfaceOrientationLandscapeRight = 3;
inline constexpr int kInterfaceOrientationLandscapeLeft = 4;
// Orientation masks.
inline constexpr unsigned kOrientationMaskPortrait = 1u << 1;
inline constexpr unsigned kOrientationMaskPortraitUpsideDown = 1u << 2;
inline constexpr unsigned kOrientationMaskLandscapeRight = 1u << 3;
inline constexpr unsigned kOrientationMaskLandscapeLeft = 1u << 4;
inline constexpr unsigned kOrientationMaskLandscape = kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight;
inline constexpr unsigned kOrientationMaskAll = 0x1E;
inline constexpr unsigned kOrientationMaskAllButUpsideDown = 0x1A;

// Posted (synchronously) when the status-bar orientation changes; user info
// "UIApplicationStatusBarOrientationUserInfoKey" holds the old orientation.
inline constexpr const char* kStatusBarOrientationDidChangeNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* kStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";

// The main screen, as the device profile describes it.
class Screen {
 public:
  static Rect bounds();
  static double scale();
  // Top and bottom insets of the device's safe area (left and right are 0).
  static EdgeInsets safeAreaInsets();
};

enum class SceneActivationState { Unattached = -1, ForegroundActive = 0, ForegroundInactive = 1, Background = 2 };

class WindowScene : public std::enable_shared_from_this<WindowScene> {
 public:
  explicit WindowScene(SceneActivationState state) : state_(state) {}
  SceneActivationState activationState() const { return state_; }
  void setActivationState(SceneActivationState s) { state_ = s; }
  // The scene's windows, back to front.
  std::vector<std::shared_ptr<Window>> windows() const;

 private:
  SceneActivationState state_;
};

class App {
 public:
  static App& shared();

  // Every window, back to front (by level, then by when it was last shown).
  std::vector<std::shared_ptr<Window>> windows() const;
  // The visible window that was made key last (nullptr when none).
  std::shared_ptr<Window> keyWindow() const;
  // The full-screen visible window screens and toasts go on: the key window when it
  // covers the screen and shows, else the front-most visible opaque full-screen
  // window, else the key window (nullptr when there is none).
  std::shared_ptr<Window> topWindow() const;
  // The front-most window (visible or not) with this tag, or nullptr.
  std::shared_ptr<Window> windowWithTag(long tag) const;
  // Connected scenes; the first one (foreground-active) exists from the start
  // and new windows join it.
  std::vector<std::shared_ptr<WindowScene>> connectedScenes() const { return scenes_; }
  std::shared_ptr<WindowScene> mainScene() const { return scenes_.front(); }
  std::shared_ptr<WindowScene> addScene(SceneActivationState state);

  int statusBarOrientation() const { return orientation_; }
  // Stores the orientation and posts the change notification when it differs.
  void setStatusBarOrientation(int orientation);
  // Rotates the interface: swaps the profile's screen width and height when the
  // orientation's shape differs from the screen's, then sets the orientation.
  void rotateTo(int orientation);
  // From the information dictionary's "UISupportedInterfaceOrientations"
  // (all but upside down when absent).
  unsigned supportedInterfaceOrientations() const;

  App();

  // For Window.
  void registerWindow(const std::shared_ptr<Window>& window);
  void windowDidShow(const std::shared_ptr<Window>& window);
  void windowDidHide(Window* window);
  void makeKey(const std::shared_ptr<Window>& window);

 private:
  struct Entry {
    std::weak_ptr<Window> weak;
    std::shared_ptr<Window> strong;  // while visible
    std::uint64_t order = 0;
  };
  std::vector<Entry> entries_;
  std::vector<std::weak_ptr<Window>> keyHistory_;
  std::vector<std::shared_ptr<WindowScene>> scenes_;
  std::uint64_t nextOrder_ = 1;
  int orientation_ = 1;
};

}  // namespace zentu::ui
