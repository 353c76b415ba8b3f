// The device: identity, system version, installed apps, permissions and the
// screen, as one profile the host sets (or tests set per case). The profile
// lives in the current world and resets with it. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zentu {

struct DeviceProfile {
  std::string advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  bool advertisingTrackingEnabled = false;
  // 0 not determined, 1 restricted, 2 denied, 3 authorized: the answer given on request.
  int trackingAuthorizationAnswer = 3;
  std::string systemVersion = "16.4";
  // Empty: the running machine's uname() machine (so this machine reports "x86_64").
  std::string machine;
  std::string deviceName = "Zentu Test Device";
  // URL schemes of installed apps ("weixin", "alipay", "drelBox", ...), without "://".
  std::set<std::string> installedAppSchemes;
  bool photoLibraryAccess = true;
  // Screen in points, with the safe-area insets of the top and bottom edges.
  double screenWidth = 390;
  double screenHeight = 844;
  double screenScale = 3;
  double safeAreaTop = 47;
  double safeAreaBottom = 34;
  // Reachability forced for every host: -1 follows the real check; otherwise 0, 2, 3, 4 or 5.
  int forcedReachability = -1;
  // Radio technology reported over cellular ("LTE", "GPRS", "Edge", "" for none).
  std::string radioTechnology = "LTE";
};

class Device {
 public:
  static Device& current();
  const DeviceProfile& profile() const { return profile_; }
  DeviceProfile& mutableProfile() { return profile_; }
  void setProfile(DeviceProfile profile) { profile_ = std::move(profile); }

  std::string advertisingIdentifier() const { return profile_.advertisingIdentifier; }
  bool isAdvertisingTrackingEnabled() const { return profile_.advertisingTrackingEnabled; }
  // The vendor identifier: generated once (upper-case UUID) and persisted in the data
  // folder ("<data folder>/Device/identifierForVendor"), so it survives a world reset
  // that keeps the data folder. A stored text that is not a UUID is replaced (and logged).
  std::string identifierForVendor();
  std::string systemVersion() const { return profile_.systemVersion; }
  // The profile's machine identifier, or the running system's uname() machine.
  std::string machine() const;
  std::string radioAccessTechnology() const { return profile_.radioTechnology; }
  // Asks for tracking authorization; the answer arrives later on the main queue (the
  // completion runs after the current work returns, never inside this call). While the
  // status is 0 (not determined) the answer is the profile's trackingAuthorizationAnswer
  // (read at the time of the request) and becomes the status; once determined, the
  // status is answered again without asking, as the platform does.
  void requestTrackingAuthorization(std::function<void(int status)> completion);
  int trackingAuthorizationStatus() const { return trackingStatus_; }
  // What a change in the system settings does: sets the status directly (0 to 3).
  void setTrackingAuthorizationStatus(int status) { trackingStatus_ = status; }

  Device();

 private:
  DeviceProfile profile_;
  int trackingStatus_ = 0;
  std::optional<std::string> vendorId_;
  // Lets answers queued on the main queue see whether this device is still there.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zentu
