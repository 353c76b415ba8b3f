/*
 * Plays the user-centre visit as a small state machine that a repeating half-second timer
 * advances. On each tick, step() looks at the current screen through the UI driver. It then either
 * returns to look again on the next tick, or performs one action and moves step_ forward. The
 * timer reaches the player only through a weak pointer, so the caller must keep the returned
 * shared_ptr for the player to keep running. finish() stops the timer and hands the result to
 * done_.
 */
#include "demo/ChannelCentrePlayer.h"

#include "channel/center/PyxHelperBtn.h"
#include "channel/center/QNSuTabBarVC.h"
#include "channel/ui/QNBaseVC.h"
#include "platform/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu::demo {

namespace driver = ui::driver;

namespace {

// The text of the other label in the same box as the label showing `title`
// (a balance's figure beside its name, a row's value beside its title).
std::string besides(const std::string& title) {
  auto titleL = driver::findByText(title);
  auto box = titleL ? titleL->superview() : nullptr;
  if (!box) return "?";
  // Returns the first visible label other than the title in the box's subview order. It gives "?"
  // when the title is not found or has no parent.
  for (const auto& v : box->subviews()) {
    auto label = std::dynamic_pointer_cast<ui::Label>(v);
    if (label && label != titleL && !label->isHidden()) return label->text();
  }
  return "?";
}

// The screen on top of the centre's selected tab, while the centre is open.
std::shared_ptr<QNBaseVC> topScreen() {
  // Each link (window, root, presented tab controller, selected navigation controller, top screen)
  // may be missing while screens are still changing. Any gap gives nullptr, so callers just wait
  // for the next tick.
  auto window = PyxHelperBtn::shared()->keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  auto centre = root ? std::dynamic_pointer_cast<QNSuTabBarVC>(root->presentedViewController()) : nullptr;
  auto nav = centre ? std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController()) : nullptr;
  return nav ? std::dynamic_pointer_cast<QNBaseVC>(nav->topViewController()) : nullptr;
}

}  // namespace

std::shared_ptr<ChannelCentrePlayer> ChannelCentrePlayer::start(Say say, Done done) {
  auto player = std::make_shared<ChannelCentrePlayer>();
  player->say_ = std::move(say);
  player->done_ = std::move(done);
  std::weak_ptr<ChannelCentrePlayer> weak = player;
  // Capturing weakly avoids a cycle of player, timer and closure. Once the caller drops the
  // player, the remaining ticks do nothing.
  player->timer_ = Timer::scheduled(0.5, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->step();
  });
  return player;
}

void ChannelCentrePlayer::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// Moving done_ out before calling it leaves it empty, so a second finish() or a re-entrant call
// from done never runs it twice.
void ChannelCentrePlayer::finish(bool visited) {
  step_ = Step::Finished;
  stop();
  if (auto done = std::move(done_)) done(visited);
}

void ChannelCentrePlayer::step() {
  if (step_ == Step::Finished) return;
  // Every tick counts, including ticks that act. With 0.5 s ticks and a limit of 60, the player
  // gives up on the 61st look, about 30 seconds after starting.
  if (++looks_ > kMaxSteps) {
    static const char* waitingFor[] = {"the floating assistant", "the home page's figures", "the message list",
                                       "the home page again", "the game with the assistant", ""};
    // The index follows the enum order of step_. The empty entry belongs to Finished, which
    // returns earlier.
    say_(std::string("player: gives up waiting for ") + waitingFor[static_cast<int>(step_)]);
    return finish(false);
  }
  auto assistant = PyxHelperBtn::shared();
  switch (step_) {
    case Step::Assistant:
      // A null window means the assistant is not on screen yet.
      if (assistant->isHidden() || !assistant->window()) return;
      say_("player: taps the floating assistant");
      driver::tap(assistant);
      step_ = Step::Home;
      return;
    case Step::Home: {
      auto account = driver::findContainingText("账号：");
      auto messages = driver::findByText("消息中心");
      // The player waits while the figure beside 平台币 reads "0". A missing figure reads "?" and
      // does not hold it back.
      if (!account || !messages || besides("平台币") == "0") return;  // the home data is not in yet
      auto label = std::dynamic_pointer_cast<ui::Label>(account);
      const std::string phone = driver::findByText("去绑定") ? "去绑定" : besides("更换手机号");
      say_("player: the home page shows " + (label ? label->text() : std::string("?")) + ", 平台币 " +
           besides("平台币") + ", 代金券 " + besides("代金券") + ", 星币 " + besides("星币") + ", 钱包 " +
           besides("钱包") + ", 实名认证 " + besides("实名认证") + ", 手机 " + phone);
      say_("player: opens 消息中心");
      driver::tapText("消息中心");
      step_ = Step::Messages;
      return;
    }
    case Step::Messages: {
      auto screen = topScreen();
      if (!screen || !screen->leftBtn() || !screen->isViewLoaded()) return;
      std::shared_ptr<ui::TableViewCell> first;
      int rows = 0;
      for (const auto& cell : driver::findAll<ui::TableViewCell>(screen->view())) {
        if (cell->reuseIdentifier() != "QNUserMsgRow") continue;
        ++rows;
        // Among cells with this reuse identifier, the one with the smallest y is the topmost on
        // screen.
        if (!first || cell->frame().origin.y < first->frame().origin.y) first = cell;
      }
      if (!first) return;
      say_("player: 消息中心 lists " + std::to_string(rows) + " messages on screen, the first \"" +
           first->textLabel()->text() + "\"; taps back");
      driver::tap(screen->leftBtn());
      step_ = Step::Home2;
      return;
    }
    case Step::Home2: {
      if (!driver::findByText("返回游戏")) return;
      say_("player: taps 返回游戏");
      driver::tapText("返回游戏");
      step_ = Step::Game;
      return;
    }
    case Step::Game:
      // Done only once the assistant is visible and the 返回游戏 label has gone, meaning the centre
      // has closed.
      if (assistant->isHidden() || driver::findByText("返回游戏")) return;
      say_("player: back in the game, the floating assistant shows again");
      return finish(true);
    case Step::Finished:
      return;
  }
}

}  // namespace zentu::demo
