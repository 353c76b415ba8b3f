/*
 * Keeps one process-wide World (clock, main queue, data folder, bundle path) behind a mutex, built
 * on first use with a system clock and folders under the current directory. start() first runs and
 * forgets every registered reset hook, then builds a new clock and queue and installs them with
 * the given folders. resetForTests() adds temporary-folder handling on top: it makes a "<pid>-<n>"
 * folder under the temp directory, removes the previous one it made, and then calls start(). The
 * accessors return copies made under the lock.
 */
#include "platform/Runtime.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>
#include <mutex>
#include <vector>

#include "platform/MainQueue.h"

namespace zentu {
namespace {

struct World {
  std::shared_ptr<Clock> clock;
  std::shared_ptr<MainQueue> queue;
  std::string dataFolder;
  std::string bundlePath;
};

std::mutex& worldMutex() {
  static std::mutex m;
  return m;
}

World& world() {
  // A function-local static, so the defaults are built once on first use, from the working
  // directory at that moment.
  static World w = [] {
    World fresh;
    fresh.clock = std::make_shared<SystemClock>();
    fresh.queue = std::make_shared<MainQueue>(fresh.clock);
    fresh.dataFolder = (std::filesystem::current_path() / "ZentuData").string();
    fresh.bundlePath = std::filesystem::current_path().string();
    return fresh;
  }();
  return w;
}

std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

void runHooks() {
  std::vector<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> lock(hookMutex());
    // Swapping the list out under the lock lets the hooks run without holding it; a hook that
    // makes a singleton again registers its new hook in the fresh list for the next reset instead
    // of blocking on this mutex.
    pending.swap(hooks());
  }
  // Newest first: later singletons may hold on to earlier ones.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)();
}

// makeTempFolder and removeTestFolders share this base, so cleanup finds exactly where the folders
// were made.
std::filesystem::path testFolderBase(std::error_code& ec) {
  return std::filesystem::temp_directory_path(ec) / "zentu-tests";
}

std::string makeTempFolder() {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  auto base = testFolderBase(ec);
  std::filesystem::create_directories(base, ec);
  for (;;) {
    // create_directory returns false for an existing name, so the loop moves on to the next
    // number, e.g. pid 4321 tries "4321-0", then "4321-1".
    auto dir = base / (std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(dir, ec)) return dir.string();
  }
}

}  // namespace

void Runtime::removeTestFolders() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = testFolderBase(ec);
  if (ec) return;
  // The trailing dash keeps the prefix exact: "4321-" matches "4321-7" but not "43210-0" from
  // another process.
  const std::string mine = std::to_string(::getpid()) + "-";
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    if (entry.path().filename().string().rfind(mine, 0) == 0) fs::remove_all(entry.path(), ec);
  }
  // Fails quietly while other processes' folders remain.
  fs::remove(base, ec);  // only when empty
}

void Runtime::start(const RuntimeOptions& options) {
  // Singletons are dropped while the old clock and queue are still installed, so their destructors
  // see the world they were made in; the next instance() builds against the new one.
  runHooks();
  std::shared_ptr<Clock> clock;
  if (options.manualClock) {
    clock = std::make_shared<ManualClock>(options.manualStart);
  } else {
    clock = std::make_shared<SystemClock>();
  }
  auto queue = std::make_shared<MainQueue>(clock);
  std::lock_guard<std::mutex> lock(worldMutex());
  World& w = world();
  w.clock = clock;
  w.queue = queue;
  // An empty option keeps the folder already set.
  if (!options.dataFolder.empty()) w.dataFolder = options.dataFolder;
  if (!options.bundlePath.empty()) w.bundlePath = options.bundlePath;
  std::error_code ec;
  std::filesystem::create_directories(w.dataFolder, ec);
}

void Runtime::resetForTests(RuntimeOptions options) {
  // The previous test's own temporary folder goes; a folder a test chose stays.
  static std::string ownedFolder;
  // A reset onto the same folder (a restart that keeps the data) keeps it, and still owns it.
  const bool keepsOwned = !ownedFolder.empty() && !options.dataFolder.empty() &&
                          std::filesystem::path(options.dataFolder).lexically_normal() ==
                              std::filesystem::path(ownedFolder).lexically_normal();
  if (!ownedFolder.empty() && !keepsOwned) {
    std::error_code ec;
    std::filesystem::remove_all(ownedFolder, ec);
    ownedFolder.clear();
  }
  // Only a folder made here is owned and later removed; a folder the test passed in is never
  // deleted.
  if (options.dataFolder.empty()) ownedFolder = options.dataFolder = makeTempFolder();
  if (options.bundlePath.empty()) options.bundlePath = options.dataFolder + "/Bundle";
  std::error_code ec;
  std::filesystem::create_directories(options.bundlePath, ec);
  start(options);
}

Clock& Runtime::clock() { return *clockPtr(); }

std::shared_ptr<Clock> Runtime::clockPtr() {
  std::lock_guard<std::mutex> lock(worldMutex());
  return world().clock;
}

// The pointer is valid while the world holds this clock, that is until the next start or reset.
ManualClock* Runtime::manualClock() { return dynamic_cast<ManualClock*>(clockPtr().get()); }

std::shared_ptr<MainQueue> Runtime::mainQueue() {
  std::lock_guard<std::mutex> lock(worldMutex());
  return world().queue;
}

std::string Runtime::dataFolder() {
  std::lock_guard<std::mutex> lock(worldMutex());
  return world().dataFolder;
}

std::string Runtime::bundlePath() {
  std::lock_guard<std::mutex> lock(worldMutex());
  return world().bundlePath;
}

void Runtime::setBundlePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(worldMutex());
  world().bundlePath = path;
}

void Runtime::addResetHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  hooks().push_back(std::move(hook));
}

}  // namespace zentu
