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

  // The error text a refused photo save reports.
  static constexpr const char* kPhotoAccessDeniedError = "Photo library access denied";
  static constexpr const char* kNotAPngError = "The image is not a PNG";

  // True for http(s) and for schemes of apps installed on the device profile
  // (schemes compare without regard to case, as URL schemes do).
  bool canOpenURL(const std::string& url) const;
  // Records the URL; an installed app's scheme goes to its handler (if any), http(s) to the
  // browser. Completion (optional) gets whether it opened, on the main queue. A URL that
  // cannot be opened is not recorded; the completion then gets false.
  bool openURL(const std::string& url, std::function<void(bool)> completion = {});
  // Every URL opened, in order; browserURLs() only the http(s) ones the browser got.
  const std::vector<std::string>& openedURLs() const { return opened_; }
  const std::vector<std::string>& browserURLs() const { return browser_; }
  // A simulated installed app: called on the main queue with each URL opened with its scheme.
  void setURLHandler(const std::string& scheme, std::function<void(const std::string& url)> handler);

  // The general pasteboard.
  void setPasteboardString(const std::string& text) { pasteboard_ = text; }
  const std::string& pasteboardString() const { return pasteboard_; }

  // Saves PNG bytes into "<data folder>/Photos/" (IMG_0001.png, IMG_0002.png, ...);
  // completion(error text, empty on success) on the main queue. Refused with
  // kPhotoAccessDeniedError when the profile denies photo access, with kNotAPngError
  // when the bytes are not a PNG.
  void saveImageToPhotoAlbum(const std::string& pngBytes, std::function<void(const std::string& error)> completion);
  // Paths of the saved photos, sorted.
  std::vector<std::string> savedPhotos() const;

  // Lifecycle as the OS drives it: each posts its notifications at once on the default
  // centre (will resign active then did enter background; will enter foreground then
  // did become active) and updates the state.
  enum class State { kActive, kInactive, kBackground };
  void enterBackground();
  void enterForeground();
  State applicationState() const { return state_; }

  Application();

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> browser_;
  State state_ = State::kActive;
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> handlers_;
  std::string pasteboard_;
};

}  // namespace zentu
