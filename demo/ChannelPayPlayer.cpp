/*
 * Scripts the sample game's two purchases on the channel's pay sheet. pay() sends the current
 * kPayments entry through ZentuSDK's payOrderInfo. A half-second timer calls step(), which reads
 * the screen and taps according to step_. heard() reacts to the recharge notification by moving
 * payment_ on or finishing. The simulated payment apps report back through a callback that hands
 * their return URL to openURL. finish() acts once and defers stop() and done_ to a later
 * main-queue turn.
 */
#include "demo/ChannelPayPlayer.h"

#include <cstdlib>

#include "channel/pay/QNPayCell.h"
#include "channel/pay/QNPayNoticeView.h"
#include "channel/pay/QNPayVC.h"
#include "common/ValueHelpers.h"
#include "host/ZentuSDK.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/apps/SimulatedPaymentApps.h"

namespace zentu::demo {

namespace driver = ui::driver;

namespace {
// One scripted purchase: cpOrder becomes the order id, payType is compared with each QNPayCell's
// "paytype" entry, and how only feeds the narration.
struct Payment {
  const char* cpOrder;
  const char* payType;  // the row the player taps
  const char* how;
};
// payment_ indexes this array in order, and heard() reports success once it steps past the last
// entry, so the second recharge notification ends the script.
const Payment kPayments[] = {
    {"demo-order-1", "zfb", "in the Alipay app"},
    {"demo-order-2", "ptb", "with platform coins"},
};
constexpr float kAmount = 6;
}  // namespace

// The caller must keep the returned pointer; every callback installed here holds only a weak
// pointer, so dropping the player silences them.
std::shared_ptr<ChannelPayPlayer> ChannelPayPlayer::start(const std::string& sandboxUrl, Say say, Done done) {
  auto player = std::make_shared<ChannelPayPlayer>();
  player->say_ = std::move(say);
  player->done_ = std::move(done);
  // The device has the payment apps; each pays or cancels against the sandbox and comes back.
  Device::current().mutableProfile().installedAppSchemes.insert({sandbox::apps::kAlipayScheme,
                                                                 sandbox::apps::kWeixinScheme});
  // A weak pointer avoids a cycle, because the player owns the apps, the observer and the timer
  // that hold these lambdas.
  std::weak_ptr<ChannelPayPlayer> weak = player;
  player->apps_ = sandbox::apps::SimulatedPaymentApps::install(sandboxUrl, [weak](const sandbox::apps::AppReturn& r) {
    auto self = weak.lock();
    if (!self) return;
    self->say_("the " + r.app + " app " + r.state + " the order and returns to the game");
    // With an empty url, only the narration runs and nothing is handed to the SDK.
    if (!r.url.empty()) ZentuSDK::defaultInstance().openURL(r.url, &Application::shared());
  });
  player->observers_.emplace_back(kZentuSDKNotiRecharge, [weak](const Notification& n) {
    if (auto self = weak.lock()) self->heard(n);
  });
  player->timer_ = Timer::scheduled(0.5, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->step();
  });
  player->pay();
  return player;
}

// Releases the timer, observer and apps. timer_ is null after the first call, so a second call
// only clears empty members.
void ChannelPayPlayer::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  observers_.clear();
  apps_.reset();
}

// The game's side: one order through the facade.
void ChannelPayPlayer::pay() {
  const Payment& p = kPayments[payment_];
  auto order = std::make_shared<ZentuSDKPayOrderInfo>();
  order->cpOrderID = p.cpOrder;
  order->productName = "钻石";
  order->count = 60;
  order->amount = kAmount;
  auto role = std::make_shared<ZentuSDKGameRoleInfo>();
  role->gameRoleID = "1";
  role->gameRoleName = "demo hero";
  role->serverId = "1";
  role->serverName = "一区";
  const int code = ZentuSDK::defaultInstance().payOrderInfo(order, role);
  say_("-> payOrderInfo " + std::string(p.cpOrder) + " (6 yuan of diamonds) returns " + std::to_string(code));
  // step_ becomes PickWay only after a zero code, so on refusal the timer's step() stays idle in
  // Order.
  if (code != 0) return finish(false, "the SDK refused the pay call");
  step_ = Step::PickWay;
}

// The player's side: what is on screen decides the next tap.
void ChannelPayPlayer::step() {
  switch (step_) {
    case Step::PickWay:
      if (pickWay()) step_ = Step::Paying;
      return;
    case Step::Paying:
      // tapText fails while the button is not on screen yet; the step stays Paying and retries on
      // the next tick.
      if (driver::tapText(QNPayVC::kPayTitle)) {
        say_(std::string("player: taps ") + QNPayVC::kPayTitle);
        step_ = Step::Waiting;
      }
      return;
    case Step::Waiting:
      // Waiting never advances by itself; only heard() moves step_ on, so the back tap repeats
      // each tick while the box stays up.
      if (auto box = driver::find<QNPayNoticeView>()) {
        say_("player: the result box says " + box->statusL()->text() + ", taps " + QNPayNoticeView::kBackGameTitle);
        driver::tapText(QNPayNoticeView::kBackGameTitle);
      }
      return;
    case Step::Order:
    case Step::Finished:
      return;
  }
}

// Taps the payment's row once the sheet shows its pay ways (and, for a balance, checks it covers the price).
bool ChannelPayPlayer::pickWay() {
  const Payment& p = kPayments[payment_];
  for (const auto& cell : driver::findAll<QNPayCell>()) {
    if (normalized(cell->dic(), "paytype") != p.payType) continue;
    // The cell's direct parent may not be the table, so the loop climbs superviews until a
    // TableView turns up or the chain ends.
    auto table = std::dynamic_pointer_cast<ui::TableView>(cell->superview());
    for (auto v = cell->superview(); !table && v; v = v->superview()) table = std::dynamic_pointer_cast<ui::TableView>(v);
    auto index = table ? table->indexPathForCell(cell.get()) : std::nullopt;
    // No table or index yet: false keeps step_ at PickWay, and the next tick tries again.
    if (!index) return false;
    const std::string balance = normalized(cell->dic(), "yue");
    const double price = valueDouble(cell->dic(), "amount");
    // The check applies only when the cell carries a "yue" value. For example, a balance of "5"
    // against an amount of 6 gives 5 < 6 and fails the run.
    if (!balance.empty() && std::strtod(balance.c_str(), nullptr) < price) {
      finish(false, "the balance " + balance + " does not cover " + normalized(cell->dic(), "amount_str"));
      return false;
    }
    say_("player: the sheet lists its pay ways; taps " + cell->nameL()->text() + " (" +
         normalized(cell->dic(), "amount_str") + ") to pay " + p.how);
    driver::tapRow(table, *index);
    return true;
  }
  // No cell with the wanted pay type is shown yet, so the next tick retries.
  return false;
}

void ChannelPayPlayer::heard(const Notification& n) {
  // Order means the next pay() is already posted, so a stray notification then is dropped, as is
  // any after finishing.
  if (step_ == Step::Finished || step_ == Step::Order) return;
  if (valueInt(n.userInfo, kZentuSDKKeyError) != 0) {
    return finish(false, "payment " + std::string(kPayments[payment_].cpOrder) + " failed");
  }
  // Worked through: payment_ 0 becomes 1, which is less than 2, so a second order follows; 1
  // becomes 2, which is not less than 2, so the run succeeds.
  if (++payment_ < std::size(kPayments)) {
    // Order keeps step() idle and heard() deaf until the posted pay() sets PickWay.
    step_ = Step::Order;
    std::weak_ptr<ChannelPayPlayer> weak = weak_from_this();
    // Next turn: the notification's other observers (the game's print) run first.
    MainQueue::main().post([weak] {
      if (auto self = weak.lock()) self->pay();
    });
    return;
  }
  finish(true, "both payments went through");
}

void ChannelPayPlayer::finish(bool ok, const std::string& why) {
  if (step_ == Step::Finished) return;
  step_ = Step::Finished;
  // The timer stops at once so no further taps happen, but the teardown waits for the posted turn.
  if (timer_) timer_->invalidate();
  // Next turn: this may run inside the notification's dispatch, whose observer goes with stop().
  std::weak_ptr<ChannelPayPlayer> weak = weak_from_this();
  MainQueue::main().post([weak, ok, why] {
    auto self = weak.lock();
    if (!self) return;
    // done_ is moved into a local first, so it is called at most once and stays alive even if the
    // callback releases the player.
    auto done = std::move(self->done_);
    self->stop();
    if (done) done(ok, why);
  });
}

}  // namespace zentu::demo
