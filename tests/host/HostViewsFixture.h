// The outer layer's own views against the in-process sandbox: a game window
// on a 390 x 844 phone, the publisher paths answered by the sandbox through
// the SDK's transport, and helpers to drive the views as a player would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ValueHelpers.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDKGameConfig.h"
#include "host/ZentuSDKRecords.h"
#include "platform/Device.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/Sandbox.h"

namespace zentu::hosttest {

// Passes requests on and counts the answers delivered, so a test can wait until
// every request it caused has been answered.
class CountingTransport : public HttpTransport {
 public:
  explicit CountingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    ++sent;
    inner_->send(
        std::move(request),
        [this, completion = std::move(completion)](HttpResponse response) {
          completion(std::move(response));
          ++answered;
        },
        std::move(decode));
  }
  int sent = 0;
  int answered = 0;

 private:
  std::shared_ptr<HttpTransport> inner_;
};

class HostViewsFixture : public ::testing::Test {
 protected:
  static constexpr const char* kBaseUrl = "http://127.0.0.1:18600";

  void SetUp() override {
    auto& profile = Device::current().mutableProfile();
    profile.screenWidth = 390;
    profile.screenHeight = 844;
    profile.installedAppSchemes = {"weixin"};
    sandbox::SandboxOptions options;
    options.logLevel = sandbox::LogLevel::Warn;
    options.passwordIterations = 1000;  // cheap hashes: the tests sign in often
    options.baseUrl = kBaseUrl;
    std::string error;
    server = sandbox::Sandbox::create(options, &error);
    ASSERT_NE(server, nullptr) << error;
    sandbox::Sandbox* s = server.get();
    transport = std::make_shared<InProcessTransport>([s](const HttpRequest& r) { return s->handle(r); });
    counting = std::make_shared<CountingTransport>(transport);
    HttpTransport::setShared(counting);
    ZentuSDKGameConfig::setPublisherBaseURL(kBaseUrl);
    ZentuSDKGameConfig::setInitConfig(std::make_shared<ZentuSDKInitConfig>(ZentuSDKInitConfig{"1001"}));

    game = ui::Window::create();
    game->setBackgroundColor(ui::Color::hex("#1B5E20"));
    game->setRootViewController(std::make_shared<ui::ViewController>());
    game->makeKeyAndVisible();
  }

  void TearDown() override {
    HttpTransport::setShared(nullptr);
    // The views go with this world, while its notification centre still exists.
    game.reset();
    Runtime::resetForTests();
  }

  // Shows the view over the game, as the integration does.
  void present(const std::shared_ptr<ui::View>& view) { game->addSubview(view); }

  // Runs the main queue until the condition holds (the sandbox answers on a worker thread).
  static bool waitFor(const std::function<bool()>& done) { return MainQueue::main().runUntil(done, 20); }

  // Runs the main queue until every request sent so far has been answered and nothing is due.
  bool settle() {
    bool ok = waitFor([&] { return counting->answered == counting->sent; });
    MainQueue::main().runUntilIdle();
    return ok;
  }

  // Paths of the requests the SDK has sent so far.
  std::vector<std::string> pathsSent() const {
    std::vector<std::string> out;
    for (const auto& r : transport->requests()) {
      auto at = r.url.find('/', r.url.find("://") + 3);
      out.push_back(at == std::string::npos ? "/" : r.url.substr(at));
    }
    return out;
  }
  std::size_t sentTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& p : pathsSent()) n += p == path;
    return n;
  }

  // Types into the field as a player does (tap to focus, then type).
  static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    ASSERT_TRUE(ui::driver::typeText(field, text));
  }
  static void switchOn(const std::shared_ptr<ui::Switch>& box) {
    ASSERT_TRUE(ui::driver::tap(box));
    ASSERT_TRUE(box->isOn());
  }

  // A toast with this text is on a window (its fade has begun at once, so it may already be transparent).
  static bool toastShown(const std::string& text) {
    for (const auto& v : ui::driver::allViews(/*visibleOnly=*/false)) {
      for (const auto& t : v->searchableTexts()) {
        if (t == text) return true;
      }
    }
    return false;
  }

  // Signs the mini account in through the publisher client (for screens that need a session).
  bool signIn(const std::string& name, const std::string& password) {
    bool done = false, ok = false;
    ZentuApi::ZT_chanelLogin(name, password, [&](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
      ok = reply && valueInt(*reply, "z") == 1;
      if (ok) ZentuSDKGameConfig::setSdkUid((*reply)["b"]);
      done = true;
    });
    return waitFor([&] { return done; }) && ok;
  }
  bool registerAccount(const std::string& name, const std::string& password) {
    bool done = false, ok = false;
    ZentuApi::ZT_channelRegiser(name, password, [&](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
      ok = reply && valueInt(*reply, "z") == 1;
      done = true;
    });
    return waitFor([&] { return done; }) && ok;
  }
  std::string seedPassword() const { return server->options().seedPassword; }

  std::unique_ptr<sandbox::Sandbox> server;
  std::shared_ptr<InProcessTransport> transport;
  std::shared_ptr<CountingTransport> counting;
  std::shared_ptr<ui::Window> game;
};

}  // namespace zentu::hosttest
