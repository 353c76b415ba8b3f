// PyxHelperBtn: the floating assistant over the game after a channel login.
//
// A 60 x 90 button that rests half hidden against an edge of the game's window
// (docked right at first, centre (W, 75)). The player drags it anywhere; on
// release it snaps to the nearest edge, or stays where it was dropped when no
// edge is within 60 points. A tap opens the user centre in a full-screen window
// of the SDK's own level and tag. The button also owns the online-time
// heartbeat: a timer source that fires every 120 s (first fire at once, which
// only counts) and reports the online time; when the server answers that play
// must end, the play-time-end view is shown and leaving it logs the player out.
//
// One instance per world (shared(), never destroyed within it). Main-queue only:
// the heartbeat's timer source fires on a background thread and hands each fire
// to the main queue. Every callback given out (user centre, heartbeat replies,
// play-time-end view) holds the button weakly and does nothing once it is gone.
#pragma once

#include <memory>

#include "channel/ui/QNScreenLinks.h"
#include "platform/Value.h"
#include "platform/ui/Button.h"

namespace zentu {

template <class T>
class Singleton;
class TimerSource;
namespace ui {
class Window;
}

class PyxHelperBtn : public ui::Button {
 public:
  // Edges chosen at release (btnAnimations).
  enum Edge { kEdgeLeft = 0, kEdgeTop = 1, kEdgeRight = 2, kEdgeBottom = 3, kEdgeNone = 4 };
  static constexpr double kWidth = 60;
  static constexpr double kHeight = 90;
  // Distance within which a drop snaps to an edge, and a touch stays a tap below kTapSlop.
  static constexpr double kEdgeThreshold = 60;
  static constexpr double kTapSlop = 30;
  static constexpr double kMoveSpeed = 600;  // points per second
  static constexpr double kSnapDuration = 0.1;
  static constexpr double kWindowFadeDuration = 0.3;
  static constexpr double kHeartbeatInterval = 120;
  static constexpr const char* kViewDestroyedNotification = "kQNSDKNotiViewDestoryed";

  // The single instance (created on the first call).
  static std::shared_ptr<PyxHelperBtn> shared();
  // Shows the button and brings it to the front of its window. The first show
  // places it, docked right, in PyxWindowManager::topVisibleWindow().
  static void show();
  // Hides the button (nothing when it was never created).
  static void hide();
  // Cancels and clears the heartbeat (logout); nothing when it was never created.
  static void stopHeartbeat();

  // Logs "开启定时器" and starts the heartbeat; a heartbeat already running is
  // cancelled first, so online time is never reported twice.
  void startTimer();
  void requestTimer();
  // Cancels the heartbeat's timer source and clears it.
  void stopTimer();

  int status() const { return status_; }
  // Stores the status and runs the pull-in check.
  void setStatus(int status);
  int btnAnimations() const { return btnAnimations_; }
  int screenFlag() const { return screenFlag_; }
  bool isMoving() const { return isMoving_; }
  int touchCount() const { return touchCount_; }
  double keyWindowWidth() const { return keyWindowWidth_; }
  double keyWindowHeight() const { return keyWindowHeight_; }
  // The heartbeat's timer source while one is set.
  const std::shared_ptr<TimerSource>& timer() const { return timer_; }
  // The channel facade's failure callback; announces a logout ("注销", "-9").
  const QNFailedBlock& FailedBlock() const { return FailedBlock_; }
  void setFailedBlock(QNFailedBlock block) { FailedBlock_ = std::move(block); }
  // The last login reply, parked here for the login and real-name screens.
  const Value& loginData() const { return loginData_; }
  void setLoginData(Value data) { loginData_ = std::move(data); }
  // The user-centre window while it is open.
  const std::shared_ptr<ui::Window>& keyWindow() const { return keyWindow_; }

  // Touch-up inside: a tap opens the user centre, the end of a drag snaps.
  void endDo();
  // Drag handling; replaces the button's own move tracking.
  void touchesMoved(const ui::Touches& touches) override;
  // The edge to snap to (Edge).
  int checkingDirection() const;
  void startAnimation(int edge);
  // Moves the centre to the target at kMoveSpeed.
  void starMoveToCenter(ui::Point target);
  // With status 1, pulls a button resting on an edge fully into the window.
  void moveWhenTouchToChangesStatus();
  void recordScreenStatus();
  // Opens the user centre in a window of its own.
  void doShowHelperVC();
  // Fades the user-centre window out and releases it.
  void destoryWindow();

  void layoutSubviews() override;

 private:
  friend class Singleton<PyxHelperBtn>;
  PyxHelperBtn();
  std::shared_ptr<PyxHelperBtn> self();
  void place();
  void showButton();
  enum class Look { Left, Right, Free };
  void setLook(Look look);
  void heartbeatStopped(unsigned long heartbeat, const std::string& message);

  double keyWindowWidth_ = 0;
  double keyWindowHeight_ = 0;
  int status_ = 0;
  int btnAnimations_ = kEdgeNone;
  int screenFlag_ = 0;
  bool isMoving_ = false;
  int touchCount_ = 0;
  bool placed_ = false;
  std::shared_ptr<TimerSource> timer_;
  unsigned long heartbeat_ = 0;  // which heartbeat timer_ belongs to
  QNFailedBlock FailedBlock_;
  Value loginData_;
  std::shared_ptr<ui::Window> keyWindow_;
};

}  // namespace zentu
