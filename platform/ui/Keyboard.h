// Keyboard: the on-screen keyboard as screens see it. It shows when a view that
// takes typing (a text field, an editable text view) becomes first responder and
// hides when that view resigns without another typing view taking over. Moving
// focus from one field to the next keeps it up and posts nothing.
//
// Each change posts on the default notification centre: will-show / will-hide
// at once, did-show / did-hide kAnimationDuration later on the main queue's
// clock. The user info holds the keyboard's begin and end frames (screen
// coordinates, see frameFromUserInfo) and the animation duration.
// Keyboard::shared() lives in the current world. Main-queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "platform/ui/Geometry.h"

namespace zentu::ui {

class View;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// User-info keys: frames as {"x", "y", "width", "height"}, the duration in seconds.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class Keyboard {
 public:
  static constexpr double kAnimationDuration = 0.25;
  // Share of the screen's height the keyboard covers, from the bottom.
  static constexpr double kHeightFraction = 0.4;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // The keyboard's frame on the current screen when it is up (the bottom 40%),
  // else the same size just below the screen.
  Rect frame() const;
  static Rect shownFrame();
  static Rect hiddenFrame();
  // A frame stored under the key of a keyboard notification's user info.
  static std::optional<Rect> frameFromUserInfo(const Value& userInfo, const std::string& key);

  // For Window: the first responder of some window changed (next may be null).
  void responderChanged(View* next);

 private:
  void post(bool show);
  bool visible_ = false;
  std::weak_ptr<View> owner_;
  std::uint64_t generation_ = 0;
};

}  // namespace zentu::ui
