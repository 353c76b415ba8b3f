// Reachability of a host name. Statuses: 0 not reachable, 2 Wi-Fi, 3 cellular
// (GPRS, EDGE or no radio reported), 4 cellular (other radio), 5 LTE.
// The real check sends no packet and does not block for long: it resolves the
// name (bounded) and connects a UDP socket to see whether the kernel has a
// route; a loopback or LAN route counts as Wi-Fi. The device profile can
// force a status. Notifier callbacks run on the main queue.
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

  int currentStatus() const;
  bool reachableOnWWAN = true;

  // Polls the status on a background timer and calls back on the main queue when it changes.
  bool startNotifier(std::function<void(int status)> onChange);
  void stopNotifier();

  explicit Reachability(std::string host);
  ~Reachability();

 private:
  struct Notifier;
  std::string host_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace zentu
