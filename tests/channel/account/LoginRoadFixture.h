// The login road as a player meets it: a game on screen, the screen rooms
// wired as the channel start-up wires them, and the sandbox server answering
// in process on the manual clock (fixed SMS code "123456", cheap password
// hashes). Requests are counted so a test can wait until every reply is back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "channel/QNSdkInitUtil.h"
#include "channel/account/QNLoginRzView.h"
#include "channel/account/QNLoginVC.h"
#include "channel/account/QNPwdLoginView.h"
#include "channel/account/QNSubView.h"
#include "channel/ui/PyxWindowManager.h"
#include "channel/core/QNServerConfig.h"
#include "channel/ui/QNScreenLinks.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/Sandbox.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu::test {

// Hands requests to the sandbox on a worker, counting those in flight and each path's calls.
class CountingSandboxTransport final : public HttpTransport {
 public:
  explicit CountingSandboxTransport(sandbox::Sandbox& sb)
      : inner_(std::make_shared<InProcessTransport>([&sb](const HttpRequest& r) { return sb.handle(r); })) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    ++inFlight;
    paths.push_back(request.url);
    inner_->send(
        std::move(request),
        [this, completion = std::move(completion)](HttpResponse response) {
          completion(std::move(response));
          --inFlight;
        },
        std::move(decode));
  }
  // How many requests went to a URL containing the part.
  int calls(const std::string& part) const {
    int n = 0;
    for (const auto& p : paths) n += p.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::atomic<int> inFlight{0};
  std::vector<std::string> paths;  // main queue only

 private:
  std::shared_ptr<InProcessTransport> inner_;
};

// A national ID number the forms accept: the 17 digits and their check digit.
inline std::string withCheckDigit(const std::string& first17) {
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * kWeights[i];
  return first17 + "10X98765432"[sum % 11];
}

struct LoginOutcome {
  int successes = 0;
  std::string loginTime, userName, sign, rzStatus;
  std::vector<std::pair<std::string, std::string>> failures;  // (message, code)
};

class LoginRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    options.databasePath = ":memory:";
    options.passwordIterations = 1000;
    options.fixedSmsCode = "123456";
    options.now = [] { return Runtime::clock().now(); };
    options.sleep = [](double) {};
    std::string error;
    sb = sandbox::Sandbox::create(options, &error);
    ASSERT_TRUE(sb) << error;
    transport = std::make_shared<CountingSandboxTransport>(*sb);
    HttpTransport::setShared(transport);
    QNServerConfig::shared().setServerURL("http://127.0.0.1/sdkapiv3/");
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});
    QNSdkInitUtil::wireScreenLinks();
    game = ui::Window::create();
    game->setRootViewController(std::make_shared<ui::ViewController>());
    game->makeKeyAndVisible();
  }
  void TearDown() override {
    settle();
    HttpTransport::setShared(nullptr);
    transport.reset();
    sb.reset();
  }

  // Runs the main queue until no request is in flight and nothing more is due now.
  void settle() {
    for (int round = 0; round < 20; ++round) {
      ASSERT_TRUE(MainQueue::main().runUntil([&] { return transport->inFlight == 0; }, 20.0)) << "a reply never came";
      MainQueue::main().runUntilIdle();
      if (transport->inFlight == 0) return;
    }
  }
  // Moves the clock by the seconds in small steps, letting replies land between them.
  void play(double seconds) {
    settle();
    for (double done = 0; done < seconds; done += 0.25) {
      ui::driver::advance(std::min(0.25, seconds - done));
      settle();
    }
  }

  // Asks for the login screen as the channel facade does and lets the card spring in.
  void openLogin() {
    QNScreenLinks::shared().openLogin(
        [this](const std::string& time, const std::string& user, const std::string& sign, const std::string& rz) {
          ++outcome.successes;
          outcome.loginTime = time;
          outcome.userName = user;
          outcome.sign = sign;
          outcome.rzStatus = rz;
        },
        [this](const std::string& message, const std::string& code) { outcome.failures.emplace_back(message, code); });
    play(0.75);
  }

  // The login screen while its window is up.
  static std::shared_ptr<QNLoginVC> loginVC() {
    auto window = PyxWindowManager::interfaceWindow();
    if (!window || window->isHidden()) return nullptr;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<QNLoginVC>(nav->viewControllers().front());
  }

  // A player's typing into a field: tap it, clear what is there, type.
  static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    field->setText("");
    ASSERT_TRUE(ui::driver::typeText(field, text));
  }
  // Taps the view showing the text inside the root (a page of the card, say).
  static bool tapIn(const std::shared_ptr<ui::View>& root, const std::string& text) {
    return ui::driver::tap(ui::driver::findByText(root, text));
  }

  // The password page: switch to its tab, type, and tap "登录".
  void signInWithPassword(const std::string& user, const std::string& password) {
    ASSERT_TRUE(ui::driver::tapTag(11));
    play(0.5);
    auto page = ui::driver::find<QNPwdLoginView>();
    ASSERT_NE(page, nullptr);
    type(page->nameF(), user);
    page->pwdF()->setText("");  // what an earlier try left there
    ASSERT_TRUE(ui::driver::pressReturn());  // on to the password
    ASSERT_TRUE(ui::driver::typeIntoFocused(password));
    ASSERT_TRUE(tapIn(page, "登录"));
    settle();
  }
  // After a sign-in: the real-name gate's second, the notice (closed when it shows).
  // A real-name form that can be skipped is skipped.
  void passGateAndNotice() {
    play(1.25);
    if (auto form = ui::driver::find<QNLoginRzView>(); form && !form->closeBtn()->isHidden()) {
      ASSERT_TRUE(ui::driver::tap(form->closeBtn()));
      settle();
    }
    if (ui::driver::findByText("我知道了")) {
      ui::driver::screenshotOfTest("notice");
      ASSERT_TRUE(ui::driver::tapText("我知道了"));
      settle();
    }
  }
  // The real-name gate, the notice and the chooser's first row: the rest of a login.
  void completeLogin(long row = 0) {
    passGateAndNotice();
    pickSubAccount(row);
  }
  // Shows the tab's page (10 phone, 11 password, 12 registration).
  void showTab(long tag) {
    ASSERT_TRUE(ui::driver::tapTag(tag));
    play(0.5);
  }
  // Picks the sub-account row and lets the card and the window go.
  void pickSubAccount(long row = 0) {
    auto chooser = ui::driver::find<QNSubView>();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(ui::driver::tapRow(chooser->tableView(), ui::IndexPath::forRow(row)));
    settle();
    play(0.75);
  }

  test::GameBundle bundle;
  std::unique_ptr<sandbox::Sandbox> sb;
  std::shared_ptr<CountingSandboxTransport> transport;
  std::shared_ptr<ui::Window> game;
  LoginOutcome outcome;
};

}  // namespace zentu::test
