/*
 * Holds controller builders keyed by storyboard and identifier, and view builders keyed by name,
 * in one process-wide registry behind a mutex. Lookups copy the builder under the lock and call it
 * after releasing it.
 */
#include "platform/ui/Layouts.h"

#include <map>
#include <mutex>

#include "platform/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zentu::ui {

namespace {
struct Registry {
  std::mutex mutex;
  // std::map with operator[] replaces any earlier builder registered under the same key.
  std::map<std::pair<std::string, std::string>, Layouts::ControllerBuilder> controllers;
  std::map<std::string, Layouts::ViewBuilder> views;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void Layouts::registerController(const std::string& storyboard, const std::string& identifier, ControllerBuilder builder) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.controllers[{storyboard, identifier}] = std::move(builder);
}

void Layouts::registerView(const std::string& name, ViewBuilder builder) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.views[name] = std::move(builder);
}

bool Layouts::hasController(const std::string& storyboard, const std::string& identifier) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Only checks that a key exists; it does not call the builder.
  return r.controllers.count({storyboard, identifier}) > 0;
}

bool Layouts::hasView(const std::string& name) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.views.count(name) > 0;
}

std::shared_ptr<ViewController> Layouts::instantiate(const std::string& storyboard, const std::string& identifier) {
  ControllerBuilder builder;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.controllers.find({storyboard, identifier});
    // The builder is copied so it can run after the lock is released.
    if (it != r.controllers.end()) builder = it->second;
  }
  if (!builder) {
    logLine("Storyboard (" + storyboard + ") doesn't contain a view controller with identifier '" + identifier + "'");
    return nullptr;
  }
  // Runs outside the lock, so a builder may itself register or look up layouts without blocking on
  // the same non-recursive mutex; each call invokes the builder again.
  return builder();
}

std::shared_ptr<View> Layouts::loadView(const std::string& name) {
  ViewBuilder builder;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.views.find(name);
    if (it != r.views.end()) builder = it->second;
  }
  if (!builder) {
    // A missing layout is logged and yields nullptr, the same as instantiate for controllers.
    logLine("Could not load the layout named '" + name + "'");
    return nullptr;
  }
  return builder();
}

}  // namespace zentu::ui
