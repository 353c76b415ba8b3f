// ZentuFloatView: the outer layer's small round button floating over the game.
// It can be dragged, snaps to the nearest side when let go, and one second
// after it came to rest slides half out of the screen and fades a little. A
// tap on a half-hidden button brings it fully back; a tap on a fully shown one
// calls the click callback. One per process (shareInstance), placed on the key
// window's root view; dropped with the world in tests. Main-queue only; the
// rest timer runs on the main queue's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class GestureRecognizer;
class PanGestureRecognizer;
}  // namespace ui

class ZentuFloatView : public ui::View {
 public:
  static constexpr long kTag = 1008611;
  static constexpr double kSize = 40;
  static constexpr double kRestDelay = 1.0;
  static constexpr double kSnapDuration = 0.1;
  static constexpr double kRestMoveDuration = 0.5;
  static constexpr double kRestFadeDuration = 1.0;
  static constexpr double kRestAlpha = 0.8;

  // The process-wide button, built and placed on first use.
  static std::shared_ptr<ZentuFloatView> shareInstance();

  void showFloat();
  void hideFloat();
  double ZT_width() const { return width(); }
  double ZT_height() const { return height(); }

  bool isLeft() const { return isLeft_; }
  void setIsLeft(bool on) { isLeft_ = on; }
  bool isRight() const { return isRight_; }
  void setIsRight(bool on) { isRight_ = on; }
  bool isShowAll() const { return isShowAll_; }
  void setIsShowAll(bool on) { isShowAll_ = on; }
  void setClickBlock(std::function<void()> block) { clickBlock_ = std::move(block); }

  std::shared_ptr<ui::PanGestureRecognizer> panGesture();
  std::shared_ptr<ui::Button> mainBtn();

  // Handlers: the button's tap, the pan gesture, the release point (window
  // coordinates) and the rest timer.
  void mainBtnClick();
  void ZT_locationChange(ui::GestureRecognizer& pan);
  void stateEndedStatus(ui::Point location);
  void ZT_changeStatus();

  explicit ZentuFloatView(ui::Rect frame);

 private:
  void setupControls();
  void scheduleRest();
  void cancelRest();

  bool isLeft_ = false;
  bool isRight_ = false;
  bool isShowAll_ = false;
  std::function<void()> clickBlock_;
  std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
  std::shared_ptr<ui::Button> mainBtn_;
  std::uint64_t restTask_ = 0;
};

}  // namespace zentu
