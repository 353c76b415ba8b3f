// The sample game's two payments on the channel's pay sheet, after sign-in:
// the game buys 6 yuan of diamonds through ZentuSDK's payOrderInfo and the
// scripted player pays in the (simulated) Alipay app, then taps "返回游戏" on
// the result box; then the game buys again and the player pays with platform
// coins, after checking on the sheet that the balance covers the price. Each
// payment ends with the game's recharge notification (printed by the game);
// the player goes on only after it. The simulated payment apps of the device
// talk to the sandbox at the given address and return to the game through
// ZentuSDK's openURL, as a game's URL hand-off does.
// Main-queue only; it looks at the screen every half second until stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"

namespace zentu {
class Timer;
namespace sandbox::apps {
class SimulatedPaymentApps;
}
}  // namespace zentu

namespace zentu::demo {

class ChannelPayPlayer : public std::enable_shared_from_this<ChannelPayPlayer> {
 public:
  using Say = std::function<void(const std::string& line)>;
  // done(ok, why): both payments ended with "Pay success" (ok), or why not.
  using Done = std::function<void(bool ok, const std::string& why)>;
  static std::shared_ptr<ChannelPayPlayer> start(const std::string& sandboxUrl, Say say, Done done);
  void stop();

 private:
  enum class Step { Order, PickWay, Paying, Waiting, Finished };
  void pay();
  void step();
  void heard(const Notification& n);
  bool pickWay();
  void finish(bool ok, const std::string& why);

  Say say_;
  Done done_;
  std::shared_ptr<sandbox::apps::SimulatedPaymentApps> apps_;
  std::shared_ptr<Timer> timer_;
  std::vector<ScopedObserver> observers_;
  std::size_t payment_ = 0;  // index into the payments
  Step step_ = Step::Order;
};

}  // namespace zentu::demo
