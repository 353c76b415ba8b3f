/*
 * Finds the windows the channel layer draws into and marks its own full-screen windows so they can
 * be found again. On OS 13 and later, windows come from connected scenes, with a foreground-active
 * scene preferred. Earlier systems use the application's window list. topVisibleWindow() combines
 * interfaceWindow(), gameWindow() and keyWindow(), and the first two scan allWindows(). A window
 * counts as the interface window only after markInterfaceWindow() has set both its level and its
 * tag.
 */
#include "channel/ui/PyxWindowManager.h"

#include <cstdlib>

#include "platform/Device.h"
#include "platform/ui/App.h"
#include "platform/ui/Window.h"

namespace zentu {
namespace {

// Only the leading integer of the version string is read, so "12.4" gives 12 and the result is
// false.
bool atLeastOS13() { return std::atoi(Device::current().systemVersion().c_str()) >= 13; }

std::shared_ptr<ui::Window> firstKey(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  for (const auto& w : windows)
    if (w && w->isKeyWindow()) return w;
  return nullptr;
}

}  // namespace

double PyxWindowManager::interfaceWindowLevel() { return ui::kWindowLevelNormal + 30; }

long PyxWindowManager::interfaceWindowTag() { return static_cast<long>(interfaceWindowLevel()); }

std::vector<std::shared_ptr<ui::Window>> PyxWindowManager::allWindows() {
  auto& app = ui::App::shared();
  if (!atLeastOS13()) return app.windows();
  auto scenes = app.connectedScenes();
  for (const auto& scene : scenes) {
    if (scene->activationState() != ui::SceneActivationState::ForegroundActive) continue;
    auto windows = scene->windows();
    if (!windows.empty()) return windows;
    // Only the first foreground-active scene is tried. When it has no windows, the loop ends and
    // the first connected scene is used instead.
    break;
  }
  if (!scenes.empty()) return scenes.front()->windows();
  return {};
}

std::shared_ptr<ui::Window> PyxWindowManager::keyWindow() {
  auto& app = ui::App::shared();
  if (atLeastOS13()) {
    auto scenes = app.connectedScenes();
    for (const auto& scene : scenes) {
      if (scene->activationState() != ui::SceneActivationState::ForegroundActive) continue;
      // Unlike allWindows(), this checks every foreground-active scene for a key window.
      if (auto key = firstKey(scene->windows())) return key;
    }
    if (!scenes.empty())
      if (auto key = firstKey(scenes.front()->windows())) return key;
  }
  // This is reached on any system when no scene gave a key window.
  return firstKey(app.windows());
}

std::shared_ptr<ui::Window> PyxWindowManager::gameWindow() {
  auto windows = allWindows();
  return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<ui::Window> PyxWindowManager::interfaceWindow() {
  for (const auto& w : allWindows())
    if (w->windowLevel() == interfaceWindowLevel() && w->tag() == interfaceWindowTag()) return w;
  return nullptr;
}

std::shared_ptr<ui::Window> PyxWindowManager::topVisibleWindow() {
  if (auto w = interfaceWindow(); w && !w->isHidden()) return w;
  if (auto w = gameWindow(); w && !w->isHidden()) return w;
  return keyWindow();
}

void PyxWindowManager::markInterfaceWindow(ui::Window& window) {
  window.setWindowLevel(interfaceWindowLevel());
  window.setTag(interfaceWindowTag());
}

}  // namespace zentu
