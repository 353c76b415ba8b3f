// The sample game's scripted player at the channel login card: it does what a
// player does with a finger and a keyboard (through the UI driver): picks the
// password page, types the account and its password, taps "登录", closes the
// notice and picks the first sub-account. It looks at the screen every half
// second until stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zentu {
class Timer;
}

namespace zentu::demo {

class ChannelLoginPlayer : public std::enable_shared_from_this<ChannelLoginPlayer> {
 public:
  using Say = std::function<void(const std::string& line)>;
  static std::shared_ptr<ChannelLoginPlayer> start(std::string user, std::string password, Say say);
  void stop();

 private:
  void step();
  std::string user_;
  std::string password_;
  Say say_;
  std::shared_ptr<Timer> timer_;
  bool typed_ = false;
  bool picked_ = false;
};

}  // namespace zentu::demo
