// What the host-facing layer needs of the channel layer, and nothing more.
//
// ZentuSDK reaches the channel layer only through this interface. By default it
// is bound to ZentuQuenorChannel, which calls the channel layer's facade
// (QuenorSDK); a test may register a factory with ZentuChannel::registerFactory()
// or bind an implementation directly with ZentuSDK::setChannel().
//
// Every operation is called on the main queue, and every callback is expected
// on the main queue. Callbacks handed over by ZentuSDK hold the facade weakly,
// so the channel layer may keep them for as long as it likes.
//
// This header depends on nothing but the standard library and Value, so the
// channel layer can implement it without seeing the rest of the host layer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Value.h"

namespace zentu {

class Application;
namespace ui {
class Window;
}

class ZentuChannel {
 public:
  // Login callbacks. Success: login time, user name, sign, real-name status;
  // called once per completed login. Failure: code and message; may be called
  // many times, long after the login too. Code -9 with "注销" means the player
  // logged out inside the channel layer.
  using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
                                          const std::string& sign, const std::string& realNameStatus)>;
  using LoginFailure = std::function<void(int code, const std::string& message)>;
  // Role report result: 1 reported, 0 failed, 2 a field was empty and nothing was sent.
  using RoleBlock = std::function<void(int result)>;
  // Pay screen callbacks; at most one of them per payment, none when a pay
  // screen is already showing. Success: message, amount. Failure: message, code, amount.
  using PaySuccess = std::function<void(const std::string& message, const std::string& amount)>;
  using PayFailure = std::function<void(const std::string& message, int code, const std::string& amount)>;
  using Factory = std::function<std::shared_ptr<ZentuChannel>()>;

  virtual ~ZentuChannel() = default;

  // Starts the channel layer.
  virtual void didFinishLaunching() = 0;
  // Shows the channel login.
  virtual void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) = 0;
  // Logs the channel account out.
  virtual void LoginOut() = 0;
  // Reports a role to the channel server.
  virtual void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                         const std::string& roleLevel, const std::string& zoneId,
                                         const std::string& zoneName, const std::string& attach,
                                         RoleBlock block) = 0;
  // Shows the channel pay screen for a publisher order (sign and attach come from the publisher).
  virtual void loadToPayVCWithroleid(const std::string& roleid, const std::string& money,
                                     const std::string& serverid, const std::string& productName,
                                     const std::string& productDesc, const std::string& sign,
                                     const std::string& attach, PaySuccess success, PayFailure faild) = 0;
  // URL hand-offs and the orientation question, as the application receives them.
  virtual bool application(Application* application, const std::string& handleOpenURL) = 0;
  virtual bool application(Application* application, const std::string& openURL,
                           const std::string& sourceApplication, const Value& annotation) = 0;
  virtual bool application(Application* application, const std::string& openURL, const Value& options) = 0;
  virtual unsigned application(Application* application, ui::Window* supportedInterfaceOrientationsForWindow) = 0;

  // A process-wide factory that replaces the default binding (an empty function
  // restores the default). Kept across test resets; any thread.
  static void registerFactory(Factory factory);
  // A new channel from the registered factory (which may give nullptr: no channel
  // layer), else a ZentuQuenorChannel.
  static std::shared_ptr<ZentuChannel> makeDefault();
};

}  // namespace zentu
