// The sample game's scripted player in the user centre, after the channel
// login: taps the floating assistant, reads the home page (account, balances,
// phone and real-name state), opens the message centre and reads its first
// rows, goes back to the home and taps "返回游戏"; once the assistant shows
// again over the game it is done. It acts through the UI driver as a finger
// would, looking at the screen every half second, and gives up after
// kMaxSteps looks (done(false)).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zentu {
class Timer;
}

namespace zentu::demo {

class ChannelCentrePlayer : public std::enable_shared_from_this<ChannelCentrePlayer> {
 public:
  static constexpr int kMaxSteps = 60;
  using Say = std::function<void(const std::string& line)>;
  using Done = std::function<void(bool visited)>;
  static std::shared_ptr<ChannelCentrePlayer> start(Say say, Done done);
  void stop();

 private:
  enum class Step { Assistant, Home, Messages, Home2, Game, Finished };
  void step();
  void finish(bool visited);
  Say say_;
  Done done_;
  std::shared_ptr<Timer> timer_;
  Step step_ = Step::Assistant;
  int looks_ = 0;
};

}  // namespace zentu::demo
