// The assistant's heartbeat against the sandbox server over real HTTP on
// loopback: a minor signs in, plays, and the server ends play when the day's
// limit is reached; the end view's button logs the player out.
#include <gtest/gtest.h>

#include <atomic>

#include "channel/QNSdkInitUtil.h"
#include "channel/account/QNGameOverView.h"
#include "channel/center/PyxHelperBtn.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "platform/Runtime.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"
#include "tests/channel/ChannelTestSupport.h"
#include "tests/channel/LoopbackSandbox.h"

namespace zentu {
namespace {

namespace driver = ui::driver;

// Counts the heartbeat replies as they reach the main queue.
class CountingTransport final : public HttpTransport {
 public:
  explicit CountingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    const bool beat = request.url.find("login/setTime") != std::string::npos;
    inner_->send(
        std::move(request),
        [this, beat, completion = std::move(completion)](HttpResponse response) {
          if (beat) ++beats;
          completion(std::move(response));
        },
        std::move(decode));
  }
  int beats = 0;  // main queue only

 private:
  std::shared_ptr<HttpTransport> inner_;
};

class AssistantOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    options.databasePath = ":memory:";
    options.passwordIterations = 1000;
    options.playLimitSeconds = 300;
    options.now = [] { return Runtime::clock().now(); };  // the sandbox's day follows the manual clock
    std::string error;
    ASSERT_TRUE(testing::startLoopbackSandbox(options, sb, listener, error)) << error;
    transport = std::make_shared<CountingTransport>(std::make_shared<CurlTransport>());
    HttpTransport::setShared(transport);
    QNServerConfig::shared().setServerURL(listener->baseUrl() + "/sdkapiv3/");
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});

    QNSdkInitUtil::wireScreenLinks();
    game = ui::Window::create();
    game->setRootViewController(std::make_shared<ui::ViewController>());
    game->makeKeyAndVisible();
  }
  void TearDown() override {
    HttpTransport::setShared(nullptr);
    transport.reset();
    if (listener) listener->stop();
    listener.reset();
    sb.reset();
  }

  bool signIn(const std::string& user) {
    bool done = false, ok = false;
    QNLoginAPI::LonginWithUsername(
        user, "sandbox123",
        [&](const LoginResult& r) {
          ShareVale::sharedInstance().setUserName(r.userName);
          ShareVale::sharedInstance().setLoginStyle(1);
          ok = done = true;
        },
        [&](const std::string&, const std::string&) { done = true; });
    return MainQueue::main().runUntil([&] { return done; }, 20.0) && ok;
  }
  // One heartbeat period; returns once its reply (if it sends one) is back.
  void period(int expectedBeats) {
    driver::advance(PyxHelperBtn::kHeartbeatInterval);
    ASSERT_TRUE(MainQueue::main().runUntil([&] { return transport->beats >= expectedBeats; }, 20.0));
    MainQueue::main().runUntilIdle();
  }

  test::GameBundle bundle;
  std::unique_ptr<sandbox::Sandbox> sb;
  std::unique_ptr<sandbox::HttpListener> listener;
  std::shared_ptr<CountingTransport> transport;
  std::shared_ptr<ui::Window> game;
};

TEST_F(AssistantOverHttp, MinorIsLoggedOutWhenTheDaysPlayTimeRunsOut) {
  ASSERT_TRUE(signIn("minor01"));
  std::vector<std::string> failures;
  QNScreenLinks::shared().setLoginFailedBlock(
      [&](const std::string& message, const std::string& code) { failures.push_back(code + " " + message); });
  QNScreenLinks::shared().showAssistant();
  QNScreenLinks::shared().startHeartbeat();
  driver::advance(0);
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(transport->beats, 0);  // the fire at the start only counts

  period(1);  // 120 s played
  period(2);  // 240 s
  EXPECT_EQ(driver::find<QNGameOverView>(), nullptr);
  period(3);  // 360 s: over the 300 s limit
  auto view = driver::find<QNGameOverView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->text(), "您今日的游戏时间已达上限，请注意休息");

  ASSERT_TRUE(driver::tapText("确定"));
  EXPECT_EQ(failures, std::vector<std::string>{"-9 注销"});
  EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2u);
  EXPECT_TRUE(PyxHelperBtn::shared()->isHidden());
  driver::advance(600);
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(transport->beats, 3);  // no heartbeat after the end
}

}  // namespace
}  // namespace zentu
