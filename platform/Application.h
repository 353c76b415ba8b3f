// The application as the OS sees it (windows are in platform/ui): opening URLs
// in other apps or the system browser (recorded, so tests can assert them),
// lifecycle notifications, the general pasteboard and the photo album.
// Main-queue only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zentu {

// Lifecycle notification names, posted by hosts and tests.
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

class Application {
 public:
  static Application& shared();

  // True for http(s) and for schemes of apps installed on the device profile.
  bool canOpenURL(const std::string& url) const;
  // Records the URL; an installed app's scheme goes to its handler (if any), http(s) to the
  // browser. Completion (optional) gets whether it opened, on the main queue.
  bool openURL(const std::string& url, std::function<void(bool)> completion = {});
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // A simulated installed app: called on the main queue with each URL opened with its scheme.
  void setURLHandler(const std::string& scheme, std::function<void(const std::string& url)> handler);

  // The general pasteboard.
  void setPasteboardString(const std::string& text) { pasteboard_ = text; }
  const std::string& pasteboardString() const { return pasteboard_; }

  // Saves PNG bytes into "<data folder>/Photos/"; completion(error text, empty on success)
  // on the main queue. Refused with an error when the profile denies photo access.
  void saveImageToPhotoAlbum(const std::string& pngBytes, std::function<void(const std::string& error)> completion);
  std::vector<std::string> savedPhotos() const;

  Application();

 private:
  std::vector<std::string> opened_;
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> handlers_;
  std::string pasteboard_;
};

}  // namespace zentu
