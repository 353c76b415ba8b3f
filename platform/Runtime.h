// The runtime: the world the SDK lives in. It owns the clock, the main queue,
// the app's data folder and the main bundle's path, and it drops every
// process-wide singleton when a test asks for a fresh world.
//
// A host calls Runtime::start() once before anything else (or relies on the
// defaults: system clock, data folder "./ZentuData", bundle "."). Tests call
// Runtime::resetForTests() at the start of each case.
// Thread-safe; the clock and queue pointers may be read from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace zentu {

class MainQueue;

struct RuntimeOptions {
  // Folder for user defaults, keychain, caches and photos. Created if missing.
  std::string dataFolder;
  // The game's main bundle (holds Info.plist, Zentu.plist, QN.plist, QNSDK.bundle).
  std::string bundlePath;
  // Use a manual clock starting at manualStart instead of the system clock.
  bool manualClock = false;
  double manualStart = ManualClock::kDefaultStart;
};

class Runtime {
 public:
  // Replaces the world: new clock and queue, the given folders; drops singletons.
  static void start(const RuntimeOptions& options);
  // A fresh world for one test: a new empty temporary data folder (unless one
  // is given), a manual clock, a new queue, singletons dropped.
  static void resetForTests(RuntimeOptions options = {.manualClock = true});
  // Removes the temporary data folders this process's resetForTests made
  // ("<pid>-<n>" under <temp>/zentu-tests), and that parent once it is empty.
  // Test programs register it with std::atexit.
  static void removeTestFolders();

  static Clock& clock();
  static std::shared_ptr<Clock> clockPtr();
  // The manual clock, or nullptr under the system clock.
  static ManualClock* manualClock();
  static std::shared_ptr<MainQueue> mainQueue();
  static std::string dataFolder();
  static std::string bundlePath();
  static void setBundlePath(const std::string& path);

  // Singletons register how to drop themselves; hooks run once on the next
  // reset or start and are then forgotten.
  static void addResetHook(std::function<void()> hook);
};

}  // namespace zentu
