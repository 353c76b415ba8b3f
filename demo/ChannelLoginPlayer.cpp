/*
 * Drives the login card from a repeating half-second timer held only weakly, with no step limit
 * and no completion callback. Two flags split the work: typed_ ends the typing phase, and picked_
 * ends the sub-account choice. After typing, every tick first dismisses any 我知道了 notice, so
 * notices are still handled after the pick. The player runs until stop() is called or it is
 * released.
 */
#include "demo/ChannelLoginPlayer.h"

#include "platform/Timer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu::demo {

namespace driver = ui::driver;

std::shared_ptr<ChannelLoginPlayer> ChannelLoginPlayer::start(std::string user, std::string password, Say say) {
  auto player = std::make_shared<ChannelLoginPlayer>();
  player->user_ = std::move(user);
  player->password_ = std::move(password);
  player->say_ = std::move(say);
  std::weak_ptr<ChannelLoginPlayer> weak = player;
  player->timer_ = Timer::scheduled(0.5, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->step();
  });
  return player;
}

void ChannelLoginPlayer::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ChannelLoginPlayer::step() {
  if (!typed_) {
    auto page = driver::findByClassName("QNPwdLoginView");
    if (!page) {
      // The card opens on another page: the password tab is button 11.
      if (driver::findByTag(11)) driver::tapTag(11);
      return;
    }
    // Text fields are collected in descendant order, and the first two are taken as account and
    // password.
    std::vector<std::shared_ptr<ui::TextField>> fields;
    for (const auto& v : driver::descendants(page))
      if (auto field = std::dynamic_pointer_cast<ui::TextField>(v)) fields.push_back(field);
    auto login = driver::findByText(page, "登录");
    if (fields.size() < 2 || !login) return;
    say_("player: types " + user_ + " and its password on the password page, taps 登录");
    // Clearing first keeps typed text from being appended to a prefilled value.
    fields[0]->setText("");
    driver::typeText(fields[0], user_);
    fields[1]->setText("");
    driver::typeText(fields[1], password_);
    driver::tap(login);
    // Set right after tapping, so the player never types again, even if the login fails.
    typed_ = true;
    return;
  }
  if (auto ok = driver::findByText("我知道了")) {
    say_("player: reads the notice and taps 我知道了");
    driver::tap(ok);
    return;
  }
  if (picked_) return;
  if (auto chooser = driver::findByClassName("QNSubView")) {
    for (const auto& v : driver::descendants(chooser)) {
      if (auto table = std::dynamic_pointer_cast<ui::TableView>(v)) {
        say_("player: picks the first sub-account");
        driver::tapRow(table, ui::IndexPath::forRow(0));
        picked_ = true;
        return;
      }
    }
  }
}

}  // namespace zentu::demo
