/*
 * Tracks whether the on-screen keyboard is up and which typing view owns it, and posts will/did
 * notifications on each change. Frames come from the screen bounds and a fixed height share; the
 * did-notification runs later on the main queue and checks a generation counter so only the latest
 * change is reported.
 */
#include "platform/ui/Keyboard.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "platform/ui/App.h"
#include "platform/ui/View.h"

namespace zentu::ui {

namespace {
Value rectValue(Rect r) {
  Value v = Value::object();
  v["x"] = r.minX();
  v["y"] = r.minY();
  v["width"] = r.width();
  v["height"] = r.height();
  return v;
}
}  // namespace

Keyboard& Keyboard::shared() { return Singleton<Keyboard>::instance(); }

Rect Keyboard::shownFrame() {
  Rect screen = Screen::bounds();
  // On an 800-point-high screen the keyboard is 320 high and starts at y 480; hidden, it starts at
  // y 800.
  double h = screen.height() * kHeightFraction;
  return Rect(0, screen.height() - h, screen.width(), h);
}

Rect Keyboard::hiddenFrame() {
  Rect screen = Screen::bounds();
  return Rect(0, screen.height(), screen.width(), screen.height() * kHeightFraction);
}

Rect Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

std::optional<Rect> Keyboard::frameFromUserInfo(const Value& userInfo, const std::string& key) {
  if (!userInfo.is_object()) return std::nullopt;
  auto it = userInfo.find(key);
  if (it == userInfo.end() || !it->is_object()) return std::nullopt;
  double parts[4];
  const char* names[4] = {"x", "y", "width", "height"};
  // All four keys must be present and numeric, otherwise nothing is returned.
  for (int i = 0; i < 4; ++i) {
    auto p = it->find(names[i]);
    if (p == it->end() || !p->is_number()) return std::nullopt;
    parts[i] = p->get<double>();
  }
  return Rect(parts[0], parts[1], parts[2], parts[3]);
}

void Keyboard::responderChanged(View* next) {
  if (next && next->takesKeyboardInput()) {
    owner_ = next->weak_from_this();
    // Moving focus between typing views only swaps the owner; nothing is posted while the keyboard
    // is already up.
    if (!visible_) post(true);
    return;
  }
  auto owner = owner_.lock();
  // Hides only when the keyboard is up and its owner is gone or no longer first responder.
  if (visible_ && !(owner && owner->isFirstResponder())) {
    owner_.reset();
    post(false);
  }
}

void Keyboard::post(bool show) {
  visible_ = show;
  Value info = Value::object();
  // Begin and end frames swap with direction: a show moves from hidden to shown, a hide the other
  // way.
  info[kKeyboardFrameBeginUserInfoKey] = rectValue(show ? hiddenFrame() : shownFrame());
  info[kKeyboardFrameEndUserInfoKey] = rectValue(show ? shownFrame() : hiddenFrame());
  info[kKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
  // Each post bumps the generation, so a did-notification whose id no longer matches is skipped.
  std::uint64_t id = ++generation_;
  NotificationCenter::defaultCenter().post(show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, info);
  // The did-call is dropped when the keyboard turned round before it came.
  MainQueue::main().postAfter(kAnimationDuration, [id, show, info] {
    if (Keyboard::shared().generation_ != id) return;
    NotificationCenter::defaultCenter().post(show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, info);
  });
}

}  // namespace zentu::ui
