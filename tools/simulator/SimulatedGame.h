// SimulatedGame: the sample game's side of the SDK as the simulator's page
// plays it. It shows a game window, calls ZentuSDK when the page's game
// buttons are pressed (init, login, role report, pay, logout) and writes
// every notification the game receives into the EventHub's log, its secrets
// (the user token and the like) masked.
//
// The payment apps: URL openings for the "alipay" and "weixin" schemes stop
// at a panel on the page, where the person chooses what the app does (pay,
// cancel, or go back without doing anything); the simulated payment apps then
// settle the order with the sandbox and hand the return address to ZentuSDK.
// Other addresses the SDK opens (the browser's) are logged.
//
// Main-queue only; the page server hands work to the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "server/apps/SimulatedPaymentApps.h"

namespace zentu {
class Timer;
struct ZentuSDKGameRoleInfo;
}
namespace zentu::ui {
class Window;
}

namespace zentu::simulator {

class EventHub;

struct GameSettings {
  std::string gameId = "1001";
  // The sandbox (publisher and channel paths on one address), "http://127.0.0.1:8600".
  std::string serverUrl;
};

// What a game button did: the SDK call's return code, or a refusal of the
// page's input (code unset, error set).
struct GameCall {
  std::optional<int> code;
  std::string error;
};

class SimulatedGame {
 public:
  static constexpr std::size_t kMaxProductCharacters = 64;
  static constexpr double kMaxAmount = 100000;

  SimulatedGame(EventHub& hub, GameSettings settings);
  ~SimulatedGame();
  SimulatedGame(const SimulatedGame&) = delete;
  SimulatedGame& operator=(const SimulatedGame&) = delete;

  // Points the SDK at the server, shows the game window, listens to the SDK
  // and installs the payment apps.
  void start();

  GameCall init();
  GameCall login();
  // Role fields the page may set ("roleId", "roleName", "roleLevel",
  // "serverId", "serverName"); the rest keep the sample role's values.
  GameCall reportRole(const Value& fields);
  // amount: yuan as decimal text ("6", "0.5"); product: the goods' name.
  GameCall pay(const std::string& amount, const std::string& product);
  GameCall logout();

  // The person's choice in the payment-app panel. The id names the hand-off
  // the panel showed (0: whichever waits). Error text when none waits.
  std::string chooseInApp(sandbox::apps::AppAction action, std::uint64_t id);

  static constexpr double kBrowserCheckSeconds = 0.5;

 private:
  // Logs addresses the SDK opened in the browser since the last look.
  void noteBrowserOpenings();
  void onNotification(const Notification& n);
  void onAppOpened(const std::string& app, const std::string& url);
  void onAppReturned(const sandbox::apps::AppReturn& r);
  void log(Value entry);
  void logCall(const std::string& call, int code);
  void publishPanel();

  EventHub& hub_;
  GameSettings settings_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<Timer> browserTimer_;
  std::vector<ScopedObserver> observers_;
  std::shared_ptr<sandbox::apps::SimulatedPaymentApps> apps_;
  std::shared_ptr<ZentuSDKGameRoleInfo> role_;
  std::shared_ptr<bool> alive_;
  struct Handoff {
    std::uint64_t id = 0;
    std::string app;
    std::string url;
    Value detail;
  };
  std::optional<Handoff> pending_;
  std::uint64_t nextHandoff_ = 1;
  Value lastReturn_;
  std::size_t browserSeen_ = 0;
  int orders_ = 0;
};

}  // namespace zentu::simulator
