// PageServer: the simulator's page and its JSON API over HTTP on 127.0.0.1.
//
//   GET  /                 the page
//   GET  /api/events       server-sent events: "frame" {version, width, height},
//                          "log" (one entry each), "panel" (the payment-app panel)
//   GET  /api/frame.png    the newest frame
//   GET  /api/views        the view tree (PhoneScreen::views)
//   GET  /api/state        screen size, newest frame, panel, server address
//   GET  /api/log          the log entries kept
//   POST /api/game/init | login | logout     {}
//   POST /api/game/role    {"roleId", "roleName", "roleLevel", "serverId", "serverName"} (each optional)
//   POST /api/game/pay     {"amount": "6", "product": "钻石"}
//   POST /api/touch        {"phase": "tap"|"down"|"move"|"up", "x", "y"} (screen points)
//   POST /api/keys         {"text": "..."} or {"key": "Backspace"|"Enter"}
//   POST /api/app          {"action": "pay"|"cancel"|"abandon", "id": N (optional)}
//
// Answers are JSON; a refused request gets a 4xx and {"error": "..."}: bad
// JSON or fields (400), a foreign Host or Origin (403), an unknown path
// (404), a wrong method (405), nothing to act on (409: no focused field, no
// finger down, no payment app waiting), a body over kMaxBodyBytes (413), too
// many event streams (429). Bodies, texts and numbers are bounded.
//
// Threads: the HTTP library's threads parse and answer; everything that
// touches the SDK or the screen is handed to the main queue (captured at
// construction) and waited for, kMainThreadTimeout at most (then 503).
// bind() and start() and stop() from the thread that owns the server.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace zentu {
class MainQueue;
}

namespace zentu::simulator {

class EventHub;
class PhoneScreen;
class SimulatedGame;

class PageServer {
 public:
  static constexpr std::size_t kMaxBodyBytes = 16 * 1024;
  static constexpr std::size_t kMaxTypedCharacters = 1000;
  static constexpr double kMainThreadTimeout = 5;
  // How long an event stream waits before a keep-alive comment.
  static constexpr double kKeepAliveSeconds = 15;

  PageServer(EventHub& hub, PhoneScreen& screen, SimulatedGame& game, std::string serverUrl);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port). False and a message on failure.
  bool bind(int port, std::string* error);
  int port() const { return port_; }
  std::string baseUrl() const;
  // Serves on a thread of its own until stop().
  void start();
  // Ends the event streams and the server; waits for its threads.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace zentu::simulator
