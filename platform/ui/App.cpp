/*
 * Keeps an OS-like list of windows. Each registered window has an entry with a weak reference, a
 * strong one while it is shown, and an order stamp that windows() sorts by within each window
 * level. keyHistory_ is a stack of windows made key: keyWindow walks it from the top to the first
 * visible one, and hiding a window removes it from the stack. topWindow combines both lists, while
 * the orientation methods change the device profile and post the change notification.
 */
#include "platform/ui/App.h"

#include <algorithm>

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "platform/ui/Window.h"

namespace zentu::ui {

Rect Screen::bounds() {
  const auto& p = Device::current().profile();
  return Rect(0, 0, p.screenWidth, p.screenHeight);
}

double Screen::scale() { return Device::current().profile().screenScale; }

EdgeInsets Screen::safeAreaInsets() {
  const auto& p = Device::current().profile();
  return EdgeInsets{p.safeAreaTop, 0, p.safeAreaBottom, 0};
}

std::vector<std::shared_ptr<Window>> WindowScene::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : App::shared().windows()) {
    if (w->windowScene().get() == this) out.push_back(w);
  }
  return out;
}

App& App::shared() { return Singleton<App>::instance(); }

App::App() { scenes_.push_back(std::make_shared<WindowScene>(SceneActivationState::ForegroundActive)); }

std::shared_ptr<WindowScene> App::addScene(SceneActivationState state) {
  scenes_.push_back(std::make_shared<WindowScene>(state));
  return scenes_.back();
}

void App::registerWindow(const std::shared_ptr<Window>& window) {
  // registered_ turns repeat calls into no-ops, so each window gets exactly one entry.
  if (!window || window->registered_) return;
  window->registered_ = true;
  if (!window->windowScene()) window->setWindowScene(scenes_.front());
  // Expired entries are pruned here, and only on registration.
  std::erase_if(entries_, [](const Entry& e) { return e.weak.expired(); });
  entries_.push_back(Entry{window, nullptr, nextOrder_++});
}

void App::windowDidShow(const std::shared_ptr<Window>& window) {
  registerWindow(window);
  for (auto& e : entries_) {
    if (e.weak.lock() == window) {
      // The strong reference keeps a shown window alive even without other owners, and the fresh
      // stamp puts it in front of the other windows of its level.
      e.strong = window;
      e.order = nextOrder_++;
    }
  }
}

void App::windowDidHide(Window* window) {
  // keep holds the window until this function returns, so dropping the entry's strong reference
  // cannot destroy it mid-call.
  std::shared_ptr<Window> keep;
  for (auto& e : entries_) {
    if (e.strong.get() == window) keep = std::move(e.strong);
  }
  // The key window passes back to the last key window still visible.
  std::erase_if(keyHistory_, [&](const std::weak_ptr<Window>& w) {
    auto s = w.lock();
    return !s || s.get() == window;
  });
}

void App::makeKey(const std::shared_ptr<Window>& window) {
  registerWindow(window);
  // Removing any earlier copy first means each window appears in the history once, at its latest
  // position.
  std::erase_if(keyHistory_, [&](const std::weak_ptr<Window>& w) {
    auto s = w.lock();
    return !s || s == window;
  });
  keyHistory_.push_back(window);
}

std::vector<std::shared_ptr<Window>> App::windows() const {
  std::vector<std::pair<std::shared_ptr<Window>, std::uint64_t>> live;
  for (const auto& e : entries_) {
    if (auto w = e.weak.lock()) live.emplace_back(w, e.order);
  }
  // Lower levels come first; windows of equal level are ordered by stamp, oldest to newest.
  std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    if (a.first->windowLevel() != b.first->windowLevel()) return a.first->windowLevel() < b.first->windowLevel();
    return a.second < b.second;
  });
  std::vector<std::shared_ptr<Window>> out;
  for (auto& p : live) out.push_back(p.first);
  return out;
}

std::shared_ptr<Window> App::keyWindow() const {
  for (auto it = keyHistory_.rbegin(); it != keyHistory_.rend(); ++it) {
    auto w = it->lock();
    if (w && !w->isHidden()) return w;
  }
  return nullptr;
}

std::shared_ptr<Window> App::topWindow() const {
  const Rect screen = Screen::bounds();
  auto key = keyWindow();
  // keyWindow already excludes hidden windows; here the key window must also match the screen
  // bounds exactly and have non-zero alpha.
  if (key && key->bounds() == screen && key->alpha() > 0) return key;
  auto all = windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const auto& w = *it;
    // Walks front to back; unlike the key-window check, this fallback requires opaqueness and
    // ignores alpha.
    if (!w->isHidden() && w->isOpaque() && w->bounds() == screen) return w;
  }
  return key;
}

std::shared_ptr<Window> App::windowWithTag(long tag) const {
  auto all = windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // Walking in reverse makes the front-most match win when tags repeat.
    if ((*it)->tag() == tag) return *it;
  }
  return nullptr;
}

void App::setStatusBarOrientation(int orientation) {
  // Setting the current orientation again posts nothing.
  if (orientation == orientation_) return;
  int old = orientation_;
  orientation_ = orientation;
  Value info = Value::object();
  info[kStatusBarOrientationUserInfoKey] = old;
  NotificationCenter::defaultCenter().post(kStatusBarOrientationDidChangeNotification, info);
}

void App::rotateTo(int orientation) {
  auto& p = Device::current().mutableProfile();
  bool landscape = orientation == kInterfaceOrientationLandscapeLeft || orientation == kInterfaceOrientationLandscapeRight;
  bool wide = p.screenWidth > p.screenHeight;
  // Example: a 390×844 profile rotated to landscape left becomes 844×390, while rotating it to
  // upside down leaves it as is; Unknown counts as portrait-shaped.
  if (landscape != wide) std::swap(p.screenWidth, p.screenHeight);
  setStatusBarOrientation(orientation);
}

unsigned App::supportedInterfaceOrientations() const {
  auto value = Bundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
  if (!value || !value->is_array() || value->empty()) return kOrientationMaskAllButUpsideDown;
  unsigned mask = 0;
  for (const auto& v : *value) {
    if (!v.is_string()) continue;
    auto s = v.get<std::string>();
    if (s == "UIInterfaceOrientationPortrait") mask |= kOrientationMaskPortrait;
    if (s == "UIInterfaceOrientationPortraitUpsideDown") mask |= kOrientationMaskPortraitUpsideDown;
    if (s == "UIInterfaceOrientationLandscapeLeft") mask |= kOrientationMaskLandscapeLeft;
    // Unrecognised strings are skipped; ["UIInterfaceOrientationPortrait",
    // "UIInterfaceOrientationLandscapeLeft"] gives 0x2 | 0x10 = 0x12.
    if (s == "UIInterfaceOrientationLandscapeRight") mask |= kOrientationMaskLandscapeRight;
  }
  // A list with no recognised entry falls back just like an absent one.
  return mask ? mask : kOrientationMaskAllButUpsideDown;
}

}  // namespace zentu::ui
