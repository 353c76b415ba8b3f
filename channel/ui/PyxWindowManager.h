// PyxWindowManager: which window the channel layer draws into, and the level
// and tag of the channel layer's own full-screen windows (login, pay, user
// centre), so that topVisibleWindow() is the SDK's window while one is open and
// the game's window otherwise. Class operations, no state; main-queue only.
#pragma once

#include <memory>
#include <vector>

namespace zentu {
namespace ui {
class Window;
}

class PyxWindowManager {
 public:
  PyxWindowManager() = delete;

  // Normal level + 30.
  static double interfaceWindowLevel();
  // interfaceWindowLevel() truncated toward zero.
  static long interfaceWindowTag();
  // The windows of the first foreground-active scene (or, when there is none or it
  // has no windows, of the first connected scene); before OS 13 every window.
  static std::vector<std::shared_ptr<ui::Window>> allWindows();
  // The key window of the foreground-active scenes, else of the first scene, else
  // the application's key window; nullptr when none.
  static std::shared_ptr<ui::Window> keyWindow();
  // The first of allWindows() (nullptr when none).
  static std::shared_ptr<ui::Window> gameWindow();
  // The first of allWindows() with the interface level and tag (nullptr when none).
  static std::shared_ptr<ui::Window> interfaceWindow();
  // interfaceWindow() when it shows, else gameWindow() when it shows, else keyWindow().
  static std::shared_ptr<ui::Window> topVisibleWindow();
  // Gives a new full-screen window of the channel layer its level and tag.
  static void markInterfaceWindow(ui::Window& window);
};

}  // namespace zentu
