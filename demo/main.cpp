// zentu-demo: the sample game. It plays what a game does with the SDK: start
// it (here first offline, so the start-up probe has to wait for the network),
// print every notification as it arrives, sign a player in through the channel
// login card (a scripted player types and taps, demo/ChannelLoginPlayer.h), visit
// the user centre from the floating assistant (demo/ChannelCentrePlayer.h), pay
// twice on the channel's pay sheet (demo/ChannelPayPlayer.h), and talk to the
// publisher server's account service. It ends by itself.
//
//   zentu-demo [--publisher URL] [--offline SECONDS] [--bundle PATH] [--data PATH] [--timeout SECONDS]
//   zentu-demo --publisher-accounts [--publisher URL] [--mini-password TEXT] [--data PATH] [--timeout SECONDS]
// The second form plays the publisher's own accounts through the SDK's built-in
// views instead (demo/PublisherAccountsDemo.h).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/ValueHelpers.h"
#include "demo/ChannelCentrePlayer.h"
#include "demo/ChannelLoginPlayer.h"
#include "demo/ChannelPayPlayer.h"
#include "demo/PublisherAccountsDemo.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDK.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace zentu;

namespace {

struct Options {
  std::string publisher;
  double offlineSeconds = 3;
  std::string bundle = ZENTU_DEMO_BUNDLE;
  std::string data;
  double timeoutSeconds = 60;
  // --publisher-accounts: the built-in views' mode, signing in as the sandbox's mini01.
  bool publisherAccounts = false;
  std::string miniPassword = "sandbox123";  // the sandbox's published seed password
};

void say(const std::string& text) { std::cout << "[game] " << text << std::endl; }

bool parse(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--publisher-accounts") {
      o.publisherAccounts = true;
    } else if (a == "--mini-password" && value(v)) {
      o.miniPassword = v;
    } else if (a == "--publisher" && value(v)) {
      o.publisher = v;
    } else if (a == "--bundle" && value(v)) {
      o.bundle = v;
    } else if (a == "--data" && value(v)) {
      o.data = v;
    } else if ((a == "--offline" || a == "--timeout") && value(v)) {
      char* end = nullptr;
      double d = std::strtod(v.c_str(), &end);
      if (end == v.c_str() || *end != '\0' || d < 0) return false;
      (a == "--offline" ? o.offlineSeconds : o.timeoutSeconds) = d;
    } else {
      return false;
    }
  }
  return true;
}

// The game's part: a few steps, each started by what the SDK announced.
class Game : public std::enable_shared_from_this<Game> {
 public:
  explicit Game(Options options) : options_(std::move(options)) {}

  void start() {
    // The game's own screen: the floating assistant sits on it after the login.
    gameWindow_ = ui::Window::create();
    gameWindow_->setRootViewController(std::make_shared<ui::ViewController>());
    gameWindow_->makeKeyAndVisible();
    for (const char* name : {kZentuSDKNotiInitDidFinished, kZentuSDKNotiLogin, kZentuSDKNotiLogout,
                             kZentuSDKNotiRecharge, kZentuSDKNotiRealAuth}) {
      observers_.emplace_back(name, [this](const Notification& n) { onNotification(n); });
    }
    auto& sdk = ZentuSDK::defaultInstance();
    if (!options_.publisher.empty()) {
      // The sandbox serves the publisher's and the channel's paths on one address.
      ZentuSDK::setPublisherBaseURL(options_.publisher);
      ZentuSDK::setChannelServerURL(options_.publisher + "/sdkapiv3/");
    }
    say("publisher server " + ZentuSDKGameConfig::publisherBaseURL() + ", probe host " +
        ZentuSDKGameConfig::probeHostName() + ", channel " + sdk.channelType());
    say("device " + ZentuSDKGameConfig::getPhoneName() + ", system " + ZentuSDKGameConfig::getSysVersion() +
        ", landscape \"" + ZentuSDKGameConfig::defaultInstance().getIsLandscape() + "\"");
    say("login before start-up returns " + std::to_string(sdk.login()));

    offline_ = options_.offlineSeconds > 0;
    if (offline_) {
      Device::current().mutableProfile().forcedReachability = 0;
      say("the network is down for " + seconds(options_.offlineSeconds));
    }
    auto config = std::make_shared<ZentuSDKInitConfig>();
    config->gameid = "1001";
    say("initWithConfig returns " + std::to_string(sdk.initWithConfig(config, nullptr, Value::object())));

    std::weak_ptr<Game> weak = weak_from_this();
    waitTimer_ = Timer::scheduled(1.0, true, [weak](Timer&) {
      if (auto self = weak.lock()) self->tick();
    });
    MainQueue::main().postAfter(options_.timeoutSeconds, [weak] {
      if (auto self = weak.lock()) self->finish(false, "the demo timed out");
    });
  }

  int exitCode() const { return ok_ ? 0 : 1; }

 private:
  static std::string seconds(double s) { return std::to_string(static_cast<long long>(s)) + " s"; }

  void tick() {
    ++elapsed_;
    if (initialised_) return;
    if (offline_ && elapsed_ >= options_.offlineSeconds) {
      offline_ = false;
      Device::current().mutableProfile().forcedReachability = -1;
      say("t=" + std::to_string(elapsed_) + " s: the network is back; the SDK's next probe will find it");
    } else if (offline_) {
      say("t=" + std::to_string(elapsed_) + " s: no init notification yet, the SDK probes again every second");
    }
  }

  void onNotification(const Notification& n) {
    Value shown = n.userInfo;
    if (shown.is_object() && shown.contains("user_token")) shown["user_token"] = "***";  // a secret: never printed
    say("<- " + n.name + " " + shown.dump(-1, ' ', false, Value::error_handler_t::replace));
    if (n.name == kZentuSDKNotiLogin && player_ && valueInt(n.userInfo, kZentuSDKKeyError) != 0) {
      return finish(false, "the channel login failed");
    }
    if (n.name == kZentuSDKNotiRealAuth && player_) {
      // Signed in through the login card: a visit to the user centre, then on.
      player_->stop();
      player_.reset();
      say("signed in through the login card as publisher user " + ZentuSDK::defaultInstance().userId());
      visitCentre();
      return;
    }
    if (n.name != kZentuSDKNotiInitDidFinished || initialised_) return;
    initialised_ = true;
    if (waitTimer_) waitTimer_->invalidate();
    auto& sdk = ZentuSDK::defaultInstance();
    if (find(n.userInfo, kZentuSDKKeyError) && valueInt(n.userInfo, kZentuSDKKeyError) == 0) {
      say("login returns " + std::to_string(sdk.login()) + "; the login card opens for the scripted player");
      player_ = demo::ChannelLoginPlayer::start("adult01", "sandbox123", [](const std::string& line) { say(line); });
      return;
    } else {
      say("start-up failed: this build links no channel layer, so account and payment calls stay refused");
      say("login returns " + std::to_string(sdk.login()) + ", logout " + std::to_string(sdk.logout()) +
          ", realAuth " + std::to_string(sdk.realAuth()));
    }
    registerAccount();
  }

  // The player opens the user centre from the floating assistant, looks around and leaves it.
  void visitCentre() {
    std::weak_ptr<Game> weak = weak_from_this();
    centrePlayer_ = demo::ChannelCentrePlayer::start([](const std::string& line) { say(line); }, [weak](bool visited) {
      auto self = weak.lock();
      if (!self) return;
      if (!visited) return self->finish(false, "the user centre visit failed");
      say("left the user centre; back to the game");
      self->payTwice();
    });
  }

  // Two purchases on the channel's pay sheet: one in the Alipay app, one with platform coins.
  void payTwice() {
    std::weak_ptr<Game> weak = weak_from_this();
    payPlayer_ = demo::ChannelPayPlayer::start(
        ZentuSDKGameConfig::publisherBaseURL(), [](const std::string& line) { say(line); },
        [weak](bool ok, const std::string& why) {
          auto self = weak.lock();
          if (!self) return;
          if (!ok) return self->finish(false, why);
          say(why);
          self->registerAccount();
        });
  }

  // The publisher's own account service, as the built-in account views use it.
  void registerAccount() {
    user_ = "demo" + std::to_string(static_cast<long long>(Runtime::clock().now()) % 100000000);
    say("-> register " + user_ + " with the publisher");
    std::weak_ptr<Game> weak = weak_from_this();
    ZentuApi::ZT_channelRegiser(user_, password_, [weak](const std::optional<Value>& reply,
                                                        const std::optional<ZentuNetError>& error) {
      auto self = weak.lock();
      if (!self) return;
      if (!self->printReply("register", reply, error)) return;
      self->logIn();
    });
  }

  void logIn() {
    say("-> log in as " + user_);
    std::weak_ptr<Game> weak = weak_from_this();
    ZentuApi::ZT_chanelLogin(user_, password_, [weak](const std::optional<Value>& reply,
                                                     const std::optional<ZentuNetError>& error) {
      auto self = weak.lock();
      if (!self) return;
      if (!self->printReply("login", reply, error)) return;
      if (valueInt(*reply, "z") != 1) return self->finish(false, "the publisher refused the login");
      ZentuSDKGameConfig::setSdkUid((*reply)["b"]);
      say("account uid " + ZentuSDKGameConfig::getSdkUid() + " (its sign is not printed)");
      self->balance();
    });
  }

  void balance() {
    say("-> platform-coin balance");
    std::weak_ptr<Game> weak = weak_from_this();
    ZentuApi::ZT_channelCheckMoneyBlock([weak](const std::optional<Value>& reply,
                                               const std::optional<ZentuNetError>& error) {
      auto self = weak.lock();
      if (!self) return;
      if (!self->printReply("balance", reply, error)) return;
      self->finish(true, "done");
    });
  }

  // Prints what came back; false (and the demo ends) when nothing usable came.
  bool printReply(const std::string& what, const std::optional<Value>& reply,
                  const std::optional<ZentuNetError>& error) {
    if (error) {
      finish(false, what + ": the publisher server is unreachable (" + error->localizedDescription + ")");
      return false;
    }
    if (!reply) {
      finish(false, what + ": the reply could not be decoded");
      return false;
    }
    Value shown = *reply;
    if (shown.contains("d") && what == "login") shown["d"] = "***";
    say("<- " + what + " " + shown.dump(-1, ' ', false, Value::error_handler_t::replace));
    return true;
  }

  void finish(bool ok, const std::string& why) {
    if (finished_) return;
    finished_ = true;
    ok_ = ok;
    say(why);
    MainQueue::main().stop();
  }

  Options options_;
  std::vector<ScopedObserver> observers_;
  std::shared_ptr<Timer> waitTimer_;
  std::shared_ptr<demo::ChannelLoginPlayer> player_;
  std::shared_ptr<demo::ChannelCentrePlayer> centrePlayer_;
  std::shared_ptr<demo::ChannelPayPlayer> payPlayer_;
  std::shared_ptr<ui::Window> gameWindow_;
  std::string user_;
  std::string password_ = "demo1234";
  int elapsed_ = 0;
  bool offline_ = true;
  bool initialised_ = false;
  bool finished_ = false;
  bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: zentu-demo [--publisher URL] [--offline SECONDS] [--bundle PATH] [--data PATH] "
                 "[--timeout SECONDS] [--publisher-accounts [--mini-password TEXT]]\n";
    return 2;
  }
  if (options.data.empty()) options.data = (std::filesystem::temp_directory_path() / "zentu-demo-data").string();

  RuntimeOptions runtime;
  runtime.dataFolder = options.data;
  runtime.bundlePath = options.bundle;
  Runtime::start(runtime);
  setLogSink([](std::string_view line) { std::cout << "  " << line << std::endl; });

  if (options.publisherAccounts) {
    int code = demo::runPublisherAccounts(options.publisher, options.miniPassword, options.timeoutSeconds);
    setLogSink({});
    return code;
  }

  auto game = std::make_shared<Game>(options);
  game->start();
  MainQueue::main().run();
  int code = game->exitCode();
  game.reset();
  setLogSink({});
  return code;
}
