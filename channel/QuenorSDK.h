// QuenorSDK: the entry surface of the channel layer.
//
// The host-facing layer calls these class operations, and only these, to start
// the channel layer, open its login and pay screens, log out, report the game
// role and hand back the addresses with which other apps return to the game.
// It keeps no state of its own: values live in ShareVale, the start-up and the
// pay guard in QNSdkInitUtil.
//
// Main-queue only. Exactly one of a login's or a payment's callbacks runs per
// outcome, on the main queue; callbacks are kept by the screens they open.
#pragma once

#include <functional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class Application;
namespace ui {
class Window;
}

class QuenorSDK {
 public:
  // Login time, user name, sign, real-name status.
  using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
                                          const std::string& sign, const std::string& realNameStatus)>;
  using LoginFailure = std::function<void(int code, const std::string& message)>;
  // Message, amount.
  using PaySuccess = std::function<void(const std::string& message, const std::string& amount)>;
  // Message, code, amount.
  using PayFailure = std::function<void(const std::string& message, int code, const std::string& amount)>;
  // 1 accepted by the server, 0 refused or not delivered, 2 a required field was empty (nothing sent).
  using RoleBlock = std::function<void(int result)>;

  // Masks returned by the orientation question.
  static constexpr unsigned kOrientationMaskPortrait = 2;
  static constexpr unsigned kOrientationMaskLandscape = 24;

  QuenorSDK() = delete;

  static void didFinishLaunching();
  // Opens the login screen; refused with -10 "SDK需要更新" (and the update view again)
  // while an update is pending.
  static void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed);
  // Opens the pay screen unless one is open (then only a log line, no callback).
  static void loadToPayVCWithroleid(const std::string& roleid, const std::string& money,
                                    const std::string& serverid, const std::string& productName,
                                    const std::string& productDesc, const std::string& sign,
                                    const std::string& attach, PaySuccess success, PayFailure faild);
  // Hides the assistant, stops the heartbeat, reports the logout, marks the player signed out.
  static void LoginOut();
  static void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                        const std::string& roleLevel, const std::string& zoneId,
                                        const std::string& zoneName, const std::string& attach,
                                        RoleBlock block);
  // Return addresses from other apps ("QuenorAliPayScheme<gameID>://safepay…" from the
  // payment app, a "ZOL_QUICK" host from the box app). Always true: the address was seen.
  static bool application(Application* application, const std::string& handleOpenURL);
  static bool application(Application* application, const std::string& openURL,
                          const std::string& sourceApplication, const Value& annotation);
  static bool application(Application* application, const std::string& openURL, const Value& options);
  // 24 (landscape left and right) when ShareVale's islandscape is 1, else 2 (portrait).
  static unsigned application(Application* application, ui::Window* supportedInterfaceOrientationsForWindow);
};

// Posted when the box app hands back a one-tap login (user name and password stored in ShareVale).
inline constexpr const char* kQNSendQuickLogin = "SendQuickLogin";

}  // namespace zentu
