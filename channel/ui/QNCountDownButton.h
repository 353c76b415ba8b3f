// QNCountDownButton: the "send SMS code" button of the phone-code, recovery and
// phone-binding forms. The primitives: startWithSecond(n) counts down once a
// second on the main queue's clock; each tick lowers `second` and sets the title
// from the change block (default "%d秒"); when the tick finds one second left the
// count stops, and stop() resets `second` and sets the title from the finish
// block (default "重新获取"). With n = 30 the title shows 29 down to 1 on the first
// 29 ticks and the finish title on the 30th.
//
// The SMS form most screens want is startSmsCountDown()/sendFailed(): idle is
// enabled with "获取验证码" (or "重新获取" after a count), counting is disabled with
// "剩余%d秒" and the seconds left.
//
// Owned by std::shared_ptr (its superview); the timer holds it weakly and is
// invalidated when the button goes. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace zentu {

class Timer;

class QNCountDownButton : public ui::Button {
 public:
  using ChangeBlock = std::function<std::string(QNCountDownButton& button, int second)>;
  using FinishedBlock = std::function<std::string(QNCountDownButton& button, int totalSecond)>;
  using TouchedBlock = std::function<void(QNCountDownButton& button, long tag)>;

  static constexpr const char* kIdleTitle = "获取验证码";
  static constexpr const char* kAgainTitle = "重新获取";
  static constexpr const char* kCountingFormat = "剩余%d秒";
  static constexpr int kSmsSeconds = 30;

  explicit QNCountDownButton(ui::Rect frame = {});
  static std::shared_ptr<QNCountDownButton> make(ui::Rect frame = {});
  ~QNCountDownButton() override;

  // ---- primitives ----
  void startWithSecond(int totalSecond);
  void stop();
  void didChange(ChangeBlock block) { didChangeBlock_ = std::move(block); }
  void didFinished(FinishedBlock block) { didFinishedBlock_ = std::move(block); }
  // Stores the block and calls it with (button, tag) on every touch-up inside.
  void addToucheHandler(TouchedBlock block);

  // ---- the SMS form ----
  // Disabled, "剩余<n>秒", counting down; at the end enabled again with "重新获取".
  void startSmsCountDown(int seconds = kSmsSeconds);
  // The code request failed: any count stops, enabled, "获取验证码".
  void sendFailed();

  int second() const { return second_; }
  int totalSecond() const { return totalSecond_; }
  bool isCounting() const;

 private:
  void tick();
  void setNormalTitle(const std::string& title);

  int second_ = 0;
  int totalSecond_ = 0;
  std::shared_ptr<Timer> timer_;
  ChangeBlock didChangeBlock_;
  FinishedBlock didFinishedBlock_;
  TouchedBlock touchedDownBlock_;
  bool touchTargetAdded_ = false;
};

// "剩余%d秒" filled with the seconds.
std::string smsCountingTitle(int second);

}  // namespace zentu
