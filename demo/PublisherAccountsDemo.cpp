/*
 * Scripts one player through the SDK's built-in publisher views on a fresh window: login card,
 * then real-name card, then pay sheet. Each step starts from the previous view's completion block.
 * The test driver types and taps for the player. finish() records the first outcome and stops the
 * main queue on a later turn, which returns runPublisherAccounts from run() with the exit code. A
 * timeout posted at start ends the script as a failure if nothing finishes earlier.
 */
#include "demo/PublisherAccountsDemo.h"

#include <iostream>
#include <memory>
#include <optional>

#include "common/ValueHelpers.h"
#include "host/ZentuLoginView.h"
#include "host/ZentuPayView.h"
#include "host/ZentuRealView.h"
#include "host/ZentuSDKGameConfig.h"
#include "host/ZentuSDKRecords.h"
#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu::demo {
namespace {

namespace driver = ui::driver;

void say(const std::string& text) { std::cout << "[player] " << text << std::endl; }

// Prints on one line with non-ASCII text kept as is, and replaces invalid UTF-8 instead of
// failing.
std::string shown(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

class Player : public std::enable_shared_from_this<Player> {
 public:
  // timeout is in seconds, as passed to postAfter.
  Player(std::string password, double timeout) : password_(std::move(password)), timeout_(timeout) {}

  void start() {
    // The game id is configured before any view is created.
    ZentuSDKGameConfig::setInitConfig(std::make_shared<ZentuSDKInitConfig>(ZentuSDKInitConfig{"1001"}));
    game_ = ui::Window::create();
    game_->setBackgroundColor(ui::Color::hex("#1B5E20"));
    game_->setRootViewController(std::make_shared<ui::ViewController>());
    game_->makeKeyAndVisible();
    std::weak_ptr<Player> weak = weak_from_this();
    // The timeout covers the whole script; if finish already ran, its call is ignored.
    MainQueue::main().postAfter(timeout_, [weak] {
      if (auto self = weak.lock()) self->finish(false, "the script timed out");
    });
    logIn();
  }

  // Zero only when finish(true, ...) came first; a timeout or any refusal yields 1.
  int exitCode() const { return ok_ ? 0 : 1; }

 private:
  void logIn() {
    auto view = ZentuLoginView::create(ui::Screen::bounds());
    std::weak_ptr<Player> weak = weak_from_this();
    view->setCompletionBlock([weak](const Value& r) {
      if (auto self = weak.lock()) self->loggedIn(r);
    });
    game_->addSubview(view);
    say("login card: typing " + user_ + " and the password, switching the agreement on, tapping 登录");
    // && stops at the first failure, so the password is typed only if the name took.
    bool typed = driver::typeText(view->nameF(), user_) && driver::typeText(view->pwdF(), password_);
    if (!typed || !driver::tap(view->boxBtn()) || !driver::tap(view->loginBtn())) {
      finish(false, "the login card did not take the input");
    }
  }

  void loggedIn(const Value& r) {
    Value printed = r;
    // Only the printed copy is masked; r itself is still checked below.
    if (printed.contains("sign")) printed["sign"] = "***";
    if (printed.contains("rzdic")) printed["rzdic"] = "(reply)";
    say("<- login result " + shown(printed));
    if (normalized(r, "code") != "0") return finish(false, "the login was refused");
    verifyRealName();
  }

  void verifyRealName() {
    auto view = ZentuRealView::create(ui::Screen::bounds());
    // A weak reference lets verified() remove the card without keeping it alive.
    real_ = view;
    std::weak_ptr<Player> weak = weak_from_this();
    view->setCompletionBlock([weak](const std::optional<Value>& r) {
      if (auto self = weak.lock()) self->verified(r);
    });
    game_->addSubview(view);
    say("real-name card: typing a name and an id-card number, tapping 提交 (the number is not printed)");
    bool typed = driver::typeText(view->nameF(), "张三") && driver::typeText(view->codeF(), "110105199003070017");
    if (!typed || !driver::tapText("提交")) finish(false, "the real-name card did not take the input");
  }

  void verified(const std::optional<Value>& r) {
    if (!r) return finish(false, "the real-name card was cancelled");
    say("<- real-name reply " + shown(*r));
    // The reply passes when "z" is 1, or when "b" equals this fixed text, so an account verified
    // earlier also goes on.
    bool already = normalized(*r, "b") == "该账号已完成实名认证";
    if (valueInt(*r, "z") != 1 && !already) return finish(false, "the real name was refused");
    if (auto view = real_.lock()) view->removeFromSuperview();  // the integration closes it once accepted
    pay();
  }

  void pay() {
    auto view = ZentuPayView::create(ui::Screen::bounds());
    pay_ = view;
    ZentuSDKPayOrderInfo order;
    // A fixed one-item order of 6 under the fixed id "demo-order-1".
    order.count = 1;
    order.productName = "Gems";
    order.amount = 6;
    view->setOrderInfo(order);
    ZentuSDKGameRoleInfo role;
    role.gameRoleID = "demo-role";
    role.serverId = "s1";
    view->setRoleInfo(role);
    view->setMyOrderId("demo-order-1");
    std::weak_ptr<Player> weak = weak_from_this();
    view->setCompletionBlock([weak](const Value& r) {
      if (auto self = weak.lock()) self->paid(r);
    });
    game_->addSubview(view);
    // Give the balance a moment to arrive, as a player reads the sheet before paying.
    MainQueue::main().postAfter(1.0, [weak] {
      auto self = weak.lock();
      // If the sheet is already gone, nothing is tapped and the timeout ends the run.
      auto sheet = self ? self->pay_.lock() : nullptr;
      if (!sheet) return;
      say("pay sheet: " + sheet->nameL()->text() + ", " + sheet->priceL()->text() + ", " + sheet->ptbL()->text() +
          "; tapping " + sheet->ptbBtn()->currentTitle());
      if (!driver::tap(sheet->ptbBtn())) self->finish(false, "the pay sheet did not take the tap");
    });
  }

  void paid(const Value& r) {
    say("<- pay result " + shown(r));
    // Success only when "code" normalizes to "0"; any other reply fails.
    finish(normalized(r, "code") == "0", normalized(r, "code") == "0" ? "paid by platform coin: done"
                                                                       : "the coin payment failed");
  }

  void finish(bool ok, const std::string& why) {
    // Only the first outcome counts; a later timeout or completion is ignored.
    if (finished_) return;
    finished_ = true;
    ok_ = ok;
    say(why);
    // Let the sheet's queued closing run before the queue stops.
    MainQueue::main().post([] { MainQueue::main().stop(); });
  }

  std::string user_ = "mini01";
  std::string password_;
  double timeout_;
  std::shared_ptr<ui::Window> game_;
  std::weak_ptr<ZentuRealView> real_;
  std::weak_ptr<ZentuPayView> pay_;
  bool finished_ = false;
  bool ok_ = false;
};

}  // namespace

int runPublisherAccounts(const std::string& publisherUrl, const std::string& password, double timeoutSeconds) {
  // An empty address keeps the configured publisher URL.
  if (!publisherUrl.empty()) ZentuSDKGameConfig::setPublisherBaseURL(publisherUrl);
  say("publisher server " + ZentuSDKGameConfig::publisherBaseURL() + ", its own accounts, through the built-in views");
  // This local shared_ptr keeps the player alive through run(), so its weak callbacks can lock.
  auto player = std::make_shared<Player>(password, timeoutSeconds);
  player->start();
  MainQueue::main().run();
  return player->exitCode();
}

}  // namespace zentu::demo
