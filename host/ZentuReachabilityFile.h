// ZentuReachabilityFile: reachability of a host as the start-up probe reads it,
// on top of the platform's reachability. Statuses: 0 not reachable, 2 Wi-Fi,
// 3 cellular GPRS/EDGE/no radio, 4 other cellular, 5 LTE.
//
// The notifier reports changes to the optional callbacks and then posts
// kZentuReachabilityFileChangedNotification (sender: the object) on the main
// queue. Main-queue only; owned by std::shared_ptr.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zentu {

class Reachability;

inline constexpr const char* kZentuReachabilityFileChangedNotification = "kZentuReachabilityFileChangedNotification";

class ZentuReachabilityFile : public std::enable_shared_from_this<ZentuReachabilityFile> {
 public:
  enum Status : int { NotReachable = 0, ReachableViaWiFi = 2, ReachableVia2G = 3, ReachableVia3G = 4, ReachableVia4G = 5 };
  using Block = std::function<void(ZentuReachabilityFile& reachability)>;

  // Nothing when the platform refuses the name.
  static std::shared_ptr<ZentuReachabilityFile> reachabilityWithHostName(const std::string& hostName);
  // An IPv4 or IPv6 address literal; nothing when it is not one.
  static std::shared_ptr<ZentuReachabilityFile> reachabilityWithAddress(const std::string& address);
  static std::shared_ptr<ZentuReachabilityFile> reachabilityForInternetConnection();
  // Reports only Wi-Fi (2) or not reachable (0).
  static std::shared_ptr<ZentuReachabilityFile> reachabilityForLocalWiFi();

  int currentReachabilityStatus() const;
  // "WiFi", "Cellular" or "No Connection".
  std::string currentReachabilityString() const;
  bool isReachable() const { return currentReachabilityStatus() != NotReachable; }

  // Over cellular the host counts as reachable only while this is true.
  bool reachableOnWWAN() const { return reachableOnWWAN_; }
  void setReachableOnWWAN(bool on) { reachableOnWWAN_ = on; }

  Block reachableBlock;
  Block unreachableBlock;
  Block reachabilityBlock;
  bool startNotifier();
  void stopNotifier();

  ZentuReachabilityFile(std::shared_ptr<Reachability> platform, bool localWiFiOnly);
  ~ZentuReachabilityFile();

 private:
  void statusChanged();

  std::shared_ptr<Reachability> platform_;
  bool localWiFiOnly_ = false;
  bool reachableOnWWAN_ = true;
  bool notifying_ = false;
};

}  // namespace zentu
