// QNWebProgressLayer: the loading line across the top of a web page, a
// 2-point orange line as wide as the screen. Once started its visible length
// grows by 1 % every 0.03 s, by 0.1 % once past 80 %, and waits at 97 % until
// the page has loaded; then it jumps to 100 % and disappears 0.25 s later.
// QNWebPayVC attaches it under its navigation bar.
// Main-queue only; the timer holds the line weakly.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zentu {
class Timer;

class QNWebProgressLayer : public ui::View {
 public:
  static constexpr double kHeight = 2;
  static constexpr double kStep = 0.03;       // seconds between two growths
  static constexpr double kHideDelay = 0.25;  // seconds the full line stays

  // A line across the screen's width at the given top.
  static std::shared_ptr<QNWebProgressLayer> make(double top);
  ~QNWebProgressLayer() override;

  // Loading started: the line shows from 0 and grows.
  void startLoad();
  // Loading ended (finished or failed): full length, then gone.
  void finishedLoad();
  // The visible share of the width, 0 to 1.
  double progress() const { return progress_; }
  bool isLoading() const { return loading_; }

 private:
  void grow();
  void setProgress(double progress);
  void stopTimer();

  double progress_ = 0;
  bool loading_ = false;
  std::shared_ptr<ui::View> bar_;
  std::shared_ptr<Timer> timer_;
  unsigned generation_ = 0;  // a new load makes an old hide do nothing
};

}  // namespace zentu
