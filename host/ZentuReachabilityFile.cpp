/*
 * Wraps a platform Reachability. The factories build one for a host name, a numeric address, the
 * internet connection, or local WiFi; the local-WiFi variant uses the internet-connection source
 * with a flag that accepts only WiFi. currentReachabilityStatus copies the WWAN setting to the
 * platform and then filters the platform's status. startNotifier registers a callback holding a
 * weak pointer, which leads to statusChanged; that runs the reachable or unreachable block, then
 * reachabilityBlock, then posts a notification. The destructor stops the notifier only if it was
 * started.
 */
#include "host/ZentuReachabilityFile.h"

#include <arpa/inet.h>

#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"

namespace zentu {

ZentuReachabilityFile::ZentuReachabilityFile(std::shared_ptr<Reachability> platform, bool localWiFiOnly)
    : platform_(std::move(platform)), localWiFiOnly_(localWiFiOnly) {}

ZentuReachabilityFile::~ZentuReachabilityFile() {
  if (notifying_ && platform_) platform_->stopNotifier();
}

std::shared_ptr<ZentuReachabilityFile> ZentuReachabilityFile::reachabilityWithHostName(const std::string& hostName) {
  auto platform = Reachability::forHostName(hostName);
  if (!platform) return nullptr;
  return std::make_shared<ZentuReachabilityFile>(std::move(platform), false);
}

std::shared_ptr<ZentuReachabilityFile> ZentuReachabilityFile::reachabilityWithAddress(const std::string& address) {
  unsigned char buffer[16];
  // The address must parse as an IPv4 or IPv6 literal (16 bytes holds either); it is then looked
  // up like a host name.
  if (inet_pton(AF_INET, address.c_str(), buffer) != 1 && inet_pton(AF_INET6, address.c_str(), buffer) != 1) {
    return nullptr;
  }
  return reachabilityWithHostName(address);
}

std::shared_ptr<ZentuReachabilityFile> ZentuReachabilityFile::reachabilityForInternetConnection() {
  auto platform = Reachability::forInternetConnection();
  if (!platform) return nullptr;
  return std::make_shared<ZentuReachabilityFile>(std::move(platform), false);
}

std::shared_ptr<ZentuReachabilityFile> ZentuReachabilityFile::reachabilityForLocalWiFi() {
  // The same source as reachabilityForInternetConnection; only the localWiFiOnly flag differs.
  auto platform = Reachability::forInternetConnection();
  if (!platform) return nullptr;
  return std::make_shared<ZentuReachabilityFile>(std::move(platform), true);
}

int ZentuReachabilityFile::currentReachabilityStatus() const {
  if (!platform_) return NotReachable;
  // The WWAN setting is copied to the platform before each query; the const applies to the
  // pointer, not to the platform object.
  platform_->reachableOnWWAN = reachableOnWWAN_;
  int status = platform_->currentStatus();
  if (status == ReachableViaWiFi) return status;
  if (localWiFiOnly_) return NotReachable;
  // Example: a cellular status with reachableOnWWAN_ false becomes NotReachable; with
  // localWiFiOnly_, every status except WiFi already became NotReachable on the line above.
  if (status != NotReachable && !reachableOnWWAN_) return NotReachable;
  return status;
}

std::string ZentuReachabilityFile::currentReachabilityString() const {
  int status = currentReachabilityStatus();
  if (status == ReachableViaWiFi) return "WiFi";
  if (status == NotReachable) return "No Connection";
  // Every status other than WiFi and NotReachable is reported as "Cellular".
  return "Cellular";
}

bool ZentuReachabilityFile::startNotifier() {
  if (!platform_) return false;
  // A second start does not register a second callback.
  if (notifying_) return true;
  // Needs the object to be owned by a shared_ptr, as the factories make it; otherwise the weak
  // pointer is empty and changes are ignored.
  std::weak_ptr<ZentuReachabilityFile> weak = weak_from_this();
  notifying_ = platform_->startNotifier([weak](int) {
    if (auto self = weak.lock()) self->statusChanged();
  });
  return notifying_;
}

void ZentuReachabilityFile::stopNotifier() {
  if (notifying_ && platform_) platform_->stopNotifier();
  notifying_ = false;
}

void ZentuReachabilityFile::statusChanged() {
  // Keep the object alive while its callbacks run, whatever they do with it.
  auto self = shared_from_this();
  if (isReachable()) {
    if (reachableBlock) reachableBlock(*this);
  } else if (unreachableBlock) {
    unreachableBlock(*this);
  }
  if (reachabilityBlock) reachabilityBlock(*this);
  // Posted asynchronously after the blocks have run, with this object as the sender and an empty
  // dictionary as the payload.
  NotificationCenter::defaultCenter().postAsync(kZentuReachabilityFileChangedNotification, Value::object(), this);
}

}  // namespace zentu
