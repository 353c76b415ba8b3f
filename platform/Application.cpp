/*
 * Stands in for app-level services: opening URLs, keeping URL handlers by scheme, saving PNG
 * images into a Photos folder under the runtime data folder, and moving between active, inactive
 * and background states. openURL accepts web schemes and the schemes the device profile lists as
 * installed, records each accepted URL, and hands it to the matching handler. Handlers and
 * completions are posted to the main queue, never run inside the call.
 */
#include "platform/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/Device.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The scheme of a URL ("mail" of "mail://x"), lower-case; empty when there is none.
std::string schemeOf(const std::string& url) {
  // Takes everything before the first colon. It must start with a letter and may then hold digits,
  // '+', '-' or '.': "Web+x:y" gives "web+x", while "1a:b" and ":b" give "".
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                    (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return "";
  }
  return lower(url.substr(0, colon));
}

bool isWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

std::string photosFolder() { return Runtime::dataFolder() + "/Photos"; }

}  // namespace

Application& Application::shared() { return Singleton<Application>::instance(); }

Application::Application() = default;

bool Application::canOpenURL(const std::string& url) const {
  const std::string scheme = schemeOf(url);
  if (scheme.empty()) return false;
  if (isWeb(scheme)) return true;
  for (const auto& installed : Device::current().profile().installedAppSchemes) {
    if (lower(installed) == scheme) return true;
  }
  return false;
}

bool Application::openURL(const std::string& url, std::function<void(bool)> completion) {
  const bool ok = canOpenURL(url);
  auto& queue = MainQueue::main();
  if (ok) {
    const std::string scheme = schemeOf(url);
    // opened_ records every accepted URL and browser_ only the http and https ones; refused URLs
    // are recorded nowhere.
    opened_.push_back(url);
    if (isWeb(scheme)) browser_.push_back(url);
    // setURLHandler keeps one entry per scheme, so the first match is the only one; an entry
    // holding an empty handler is skipped.
    for (const auto& [handlerScheme, handler] : handlers_) {
      if (handlerScheme == scheme && handler) {
        // The handler is posted ahead of the completion.
        queue.post([handler = handler, url] { handler(url); });
        break;
      }
    }
  }
  // The completion is posted even for a refused URL, carrying false.
  if (completion) queue.post([completion = std::move(completion), ok] { completion(ok); });
  return ok;
}

void Application::setURLHandler(const std::string& rawScheme, std::function<void(const std::string& url)> handler) {
  const std::string scheme = lower(rawScheme);
  // Replacing an existing entry keeps one entry per lower-cased scheme.
  for (auto& entry : handlers_) {
    if (entry.first == scheme) {
      entry.second = std::move(handler);
      return;
    }
  }
  handlers_.emplace_back(scheme, std::move(handler));
}

void Application::saveImageToPhotoAlbum(const std::string& pngBytes,
                                        std::function<void(const std::string& error)> completion) {
  std::string error;
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  // Access is checked before the bytes, so a denied library reports kPhotoAccessDeniedError even
  // for bytes that are not a PNG.
  if (!Device::current().profile().photoLibraryAccess) {
    error = kPhotoAccessDeniedError;
  } else if (pngBytes.size() < kSignature.size() || pngBytes.compare(0, kSignature.size(), kSignature) != 0) {
    error = kNotAPngError;
  } else {
    const std::string folder = photosFolder();
    int next = 1;
    // The new number is one past the highest IMG_n.png already saved, starting at 1: with
    // IMG_0001.png and IMG_0007.png present, the new file is IMG_0008.png.
    for (const auto& path : savedPhotos()) {
      int n = 0;
      if (std::sscanf(fs::path(path).filename().string().c_str(), "IMG_%d.png", &n) == 1) next = std::max(next, n + 1);
    }
    char name[32];
    // %04d pads to four digits; numbers above 9999 are written wider.
    std::snprintf(name, sizeof name, "IMG_%04d.png", next);
    if (!fileutil::makeFolders(folder)) {
      error = "Cannot create " + folder;
    } else if (!fileutil::writeFileAtomic(folder + "/" + name, pngBytes, 0644, &error)) {
      error = "Cannot save the photo: " + error;
    }
  }
  if (!error.empty()) logLine("Application: photo not saved: " + error);
  // An empty error tells the completion that the save succeeded.
  if (completion) MainQueue::main().post([completion = std::move(completion), error] { completion(error); });
}

std::vector<std::string> Application::savedPhotos() const {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing or unreadable folder ends the loop quietly and gives an empty list.
  for (fs::directory_iterator it(photosFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names ending in lower-case ".png" count.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Application::enterBackground() {
  if (state_ == State::kBackground) return;
  auto& center = NotificationCenter::defaultCenter();
  // From active the state passes through inactive first, so observers see will-resign-active
  // before did-enter-background; from inactive only the second notification is posted.
  if (state_ == State::kActive) {
    state_ = State::kInactive;
    center.post(kApplicationWillResignActiveNotification);
  }
  state_ = State::kBackground;
  center.post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  // Mirrors enterBackground: from background, will-enter-foreground is posted before
  // did-become-active.
  if (state_ == State::kActive) return;
  auto& center = NotificationCenter::defaultCenter();
  if (state_ == State::kBackground) {
    state_ = State::kInactive;
    center.post(kApplicationWillEnterForegroundNotification);
  }
  state_ = State::kActive;
  center.post(kApplicationDidBecomeActiveNotification);
}

}  // namespace zentu
