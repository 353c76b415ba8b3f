// Reachability of a host name. Statuses: 0 not reachable, 2 Wi-Fi, 3 cellular
// (GPRS, EDGE or no radio reported), 4 cellular (other radio), 5 LTE.
// The real check sends no packet and does not block for long: it resolves the
// name (bounded) and connects a UDP socket to see whether the kernel has a
// route; a loopback or LAN route counts as Wi-Fi. The device profile can
// force a status. Notifier callbacks run on the main queue.
//
// Details of the real check: numeric addresses need no resolution; "localhost"
// and names under ".localhost" are the loopback address and names under
// ".invalid" never resolve (RFC 6761), without asking the resolver. Other names
// are resolved on a thread of their own; currentStatus() waits for the answer
// at most kResolveTimeoutSeconds and reads "not reachable" meanwhile (a later
// call picks up the answer when it has come). The machine has no cellular
// radio, so any route reads as Wi-Fi (2). The internet connection
// (forInternetConnection) is reachable when the kernel has a default route.
// A forced cellular status (3, 4, 5) reads 0 when reachableOnWWAN is false.
// currentStatus() and the notifier's calls are main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zentu {

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  // Nothing when the name is empty or not a valid host name.
  static std::shared_ptr<Reachability> forHostName(const std::string& host);
  static std::shared_ptr<Reachability> forInternetConnection();

  static constexpr double kResolveTimeoutSeconds = 1.0;
  // How often the notifier polls, in seconds of the runtime clock.
  static constexpr double kPollIntervalSeconds = 1.0;

  int currentStatus() const;
  bool reachableOnWWAN = true;
  const std::string& hostName() const { return host_; }

  // Polls the status on a background timer and calls back on the main queue when it changes.
  // The first poll happens at once and reports the first status it finds; the real check
  // runs on a worker thread. Restarting replaces the callback. False when onChange is empty.
  bool startNotifier(std::function<void(int status)> onChange);
  void stopNotifier();

  // The real check alone (no forced status): 0 or 2. Blocks at most about
  // kResolveTimeoutSeconds; any thread. An empty host checks the internet connection.
  static int realStatus(const std::string& host);
  // The cellular status for a radio technology: 5 "LTE", 3 "GPRS", "Edge" or "", 4 other.
  static int cellularStatusForRadio(const std::string& radioTechnology);
  // Whether a text is a host name or a numeric address the check accepts.
  static bool isValidHostName(const std::string& host);

  explicit Reachability(std::string host);
  ~Reachability();

 private:
  struct Notifier;
  struct Resolution;
  int forcedStatus() const;  // -1 when not forced
  int checkNow() const;      // the real check, through the object's pending resolution
  std::string host_;
  std::shared_ptr<Notifier> notifier_;
  std::shared_ptr<Resolution> resolution_;
};

}  // namespace zentu
