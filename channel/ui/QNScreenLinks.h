// QNScreenLinks: how one channel screen room reaches what another room owns.
//
// The screen rooms (account, pay, center) never include each other, and none of
// them includes the facade above them. Where a screen must open or touch another
// room's screen (the login card shows the assistant, the pay sheet hides it, the
// assistant opens the user centre and the play-time-end view, the user centre opens
// the top-up page, the wallet's payment app or page and the sub-account screen), it
// calls the function here. The facade's start-up (QNSdkInitUtil) fills every slot
// before any screen can open.
// An empty slot means the room that owns it is not wired: callers skip it.
//
// Main-queue only. One instance per world (reset with the runtime).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Value.h"

namespace zentu {
namespace ui {
class View;
class ViewController;
}  // namespace ui

// A channel screen's failure callback: message, then a decimal code ("501", "-8", "-9").
using QNFailedBlock = std::function<void(const std::string& message, const std::string& code)>;

struct QNScreenLinks {
  static QNScreenLinks& shared();

  // ---- the floating assistant (center) ----
  std::function<void()> showAssistant;
  std::function<void()> hideAssistant;
  // Starts the online-time heartbeat (after a completed login); stops it (logout).
  std::function<void()> startHeartbeat;
  std::function<void()> stopHeartbeat;
  // The login in progress hands its failure callback to the assistant and the
  // facade: the assistant announces a logout through it.
  std::function<void(QNFailedBlock failed)> setLoginFailedBlock;
  // The last login reply, parked on the assistant and read back by the login screens.
  std::function<void(const Value& loginData)> setLoginData;
  std::function<Value()> loginData;

  // ---- the facade (top) ----
  // The pay sheet closed without reporting (its back button): the pay guard clears.
  std::function<void()> payScreenClosed;

  // ---- account screens ----
  // Opens the login card. Success: login time, user name, sign, real-name status.
  std::function<void(std::function<void(const std::string&, const std::string&, const std::string&,
                                        const std::string&)> success,
                     QNFailedBlock failed)>
      openLogin;
  // Shows the play-time-end view with the server's message over the top visible
  // window; `back` runs when the player leaves it.
  std::function<void(const std::string& message, std::function<void()> back)> showGameOver;
  // Pushes the sub-account management screen onto the given controller's navigation.
  std::function<void(const std::shared_ptr<ui::ViewController>& from)> openSubAccounts;
  // The account forms the user-centre home shows on its dimming cover; closing a
  // form takes the cover away too. The real-name form: `verified` runs once the
  // server has accepted a verification (the form then closes); its detail link
  // opens the anti-addiction rules in a web panel on the form. The
  // password-change form (phone, new password, SMS code).
  std::function<std::shared_ptr<ui::View>(std::function<void()> verified)> makeRealNameForm;
  std::function<std::shared_ptr<ui::View>()> makePasswordForm;

  // ---- pay screens ----
  // Opens the pay sheet for one order: role id, server id, amount, pass-through data,
  // product name, product description, sign; success (message, amount), failure
  // (message, code, amount).
  struct PayOrder {
    std::string roleid, serviceID, aliPayMoney, cpExtend, productName, productDesc, sign;
  };
  std::function<void(const PayOrder& order,
                     std::function<void(const std::string& message, const std::string& amount)> success,
                     std::function<void(const std::string& message, const std::string& code,
                                        const std::string& amount)> failed)>
      openPay;
  // The payment app's result dictionary ("resultStatus", "memo", "result") for the
  // payment in progress.
  std::function<void(const Value& alipayResultDic)> alipayResult;
  // Pushes the platform-coin top-up screen onto the given controller's navigation.
  std::function<void(const std::shared_ptr<ui::ViewController>& from)> openTopUp;
  // The same with the account's home data ("uinfo": avatar, name, balances) and a
  // callback that gets the coin balance after each payment.
  std::function<void(const std::shared_ptr<ui::ViewController>& from, const Value& dataDic,
                     std::function<void(const std::string& balance)> refresh)>
      openTopUpWithData;
  // Pays a server order string in the Alipay app (the pay plug, pay way 0); `done`
  // gets the message to show the player ("充值成功", "取消充值", "充值失败", ...).
  std::function<void(const std::string& orderString, std::function<void(const std::string& message)> done)>
      payWithAlipayApp;
  // Pushes the web payment page (the WeChat H5 cashier, with the Referer) for `url`
  // under `title` onto the given controller's navigation; when the player comes back
  // the page is popped and `back` runs.
  std::function<void(const std::shared_ptr<ui::ViewController>& from, const std::string& url,
                     const std::string& title, std::function<void()> back)>
      openWebPay;

  // ---- user centre (center) ----
  // Presents the user centre over `from` with its two callbacks: logout, and back
  // (showAgain: whether the assistant should come back).
  std::function<void(const std::shared_ptr<ui::ViewController>& from, std::function<void()> logout,
                     std::function<void(bool showAgain)> back)>
      presentUserCenter;
};

}  // namespace zentu
