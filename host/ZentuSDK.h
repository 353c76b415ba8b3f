// ZentuSDK: the one object the game talks to.
//
// The game initialises it once with a ZentuSDKInitConfig, then asks it to log
// a player in, log out, report the role and pay. Every call returns at once
// (0 or a negative code, role reports excepted); every outcome arrives later
// as one of the five notifications below, posted on the main queue after the
// call has returned, whose user-info is a result dictionary ("error" holds the
// code, 0 for success, and "msg" a message where there is one).
//
// Accounts and payments are handed to the channel layer (ZentuChannel) and
// confirmed with the publisher server (ZentuApi). Main-queue only. A
// process-wide singleton, created on first use; callbacks it hands out hold it
// weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ZentuChannel.h"
#include "host/ZentuSDKRecords.h"
#include "platform/Value.h"

namespace zentu {

class Application;
class Timer;
namespace ui {
class Window;
}

// Notification names.
inline constexpr const char* kZentuSDKNotiInitDidFinished = "kZentuSDKNotiInitDidFinished";
inline constexpr const char* kZentuSDKNotiLogin = "kZentuSDKNotiLogin";
inline constexpr const char* kZentuSDKNotiLogout = "kZentuSDKNotiLogout";
inline constexpr const char* kZentuSDKNotiRecharge = "kZentuSDKNotiRecharge";
inline constexpr const char* kZentuSDKNotiRealAuth = "kZentuSDKNotiRealAuth";
// Result dictionary keys. "error" is always a number and "msg" always text.
// A successful login notification also carries "uid", "user_token" and
// "user_logintime": text, the "%@" text of whatever the server sent ("" for
// none or null), whatever JSON type it used.
inline constexpr const char* kZentuSDKKeyError = "error";
inline constexpr const char* kZentuSDKKeyMsg = "msg";

// Library version.
extern const double ZentuSdkVersionNumber;
extern const unsigned char ZentuSdkVersionString[];

// Result codes.
enum ZentuSDKCode : int {
  kZentuSDKCodeSuccess = 0,
  kZentuSDKCodePaying = -1,            // an order is already being sent
  kZentuSDKCodeLoginFailed = -2,       // channel login failed, or no decodable publisher reply
  kZentuSDKCodeLoginRefused = -3,      // the publisher refused the login
  kZentuSDKCodeBadConfig = -10,        // configuration missing, gameid empty, or no channel layer bound
  kZentuSDKCodeNotInit = -20,          // not initialised yet
  kZentuSDKCodeUnsupported = -100,     // realAuth
  kZentuSDKCodeNotLoggedIn = -301,     // no player logged in
  kZentuSDKCodePayFailed = -400,       // order refused or unreachable, or channel payment failed
  kZentuSDKCodePayCancelled = -401,    // channel payment ended otherwise
};

// An error the application hands over (remote-notification registration).
struct ZentuAppError {
  long code = 0;
  std::string domain;
  std::string localizedDescription;
};

class ZentuSDK : public std::enable_shared_from_this<ZentuSDK> {
 public:
  static ZentuSDK& defaultInstance();

  // ---- channel layer binding ----
  // Binds the channel layer; nullptr unbinds. Without a binding, the factory
  // registered with ZentuChannel::registerFactory is asked on first need.
  void setChannel(std::shared_ptr<ZentuChannel> channel);
  // The bound channel layer (asking the factory when none is bound yet), or nullptr.
  std::shared_ptr<ZentuChannel> channel();

  // ---- host-facing operations ----
  // 0, or -10 (also announced) when the configuration or its gameid is missing.
  // Starts a one-second network probe; the init notification follows once the network answers.
  int initWithConfig(std::shared_ptr<ZentuSDKInitConfig> config, Application* application = nullptr,
                     const Value& launchOptions = Value());
  // 0 or -20. Opens the channel login; outcomes arrive as login, real-name and logout notifications.
  int login();
  // 0, -20 or -301.
  int logout();
  // Reports the role to the channel and to the publisher (only while a player is logged in).
  void updateRoleInfoWith(std::shared_ptr<ZentuSDKGameRoleInfo> role, bool isCreate);
  // 0, -1, -20 or -301. Creates the publisher order, then opens the channel pay screen.
  // Fills an empty productDesc of the given order with count followed by productName.
  int payOrderInfo(std::shared_ptr<ZentuSDKPayOrderInfo> order, std::shared_ptr<ZentuSDKGameRoleInfo> role);
  // Stores and announces the real-name result ("-1": not verified).
  void setRealInfoWithAge(const std::string& age);
  int realAuth();  // always -100
  std::string channelType();
  int showToolBar(int place);
  int hideToolBar();
  int enterUserCenter();
  // URL hand-offs: forwarded to the channel layer; always 0.
  int openURL(const std::string& url, Application* application);
  int openURL(const std::string& url, const std::string& sourceApplication, Application* application,
              const Value& annotation);
  int openURL(const std::string& url, Application* application, const Value& options);
  // What the channel layer answers (0 when none is bound).
  unsigned application(Application* application, ui::Window* supportedInterfaceOrientationsForWindow);
  // Accepted and ignored.
  int application(Application* application, const std::vector<std::uint8_t>& didRegisterForRemoteNotificationsWithDeviceToken);
  int application(Application* application, const ZentuAppError& didFailToRegisterForRemoteNotificationsWithError);
  int application(Application* application, const Value& didReceiveRemoteNotification);
  bool application(Application* application, const Value& continueUserActivity,
                   std::function<void(const Value&)> restorationHandler);
  int applicationWillResignActive(Application* application);
  int applicationDidEnterBackground(Application* application);
  int applicationWillEnterForeground(Application* application);
  int applicationDidBecomeActive(Application* application);
  int applicationWillTerminate(Application* application);

  // Address settings (before start-up): publisher base URL and the host the probe tests.
  static void setPublisherBaseURL(const std::string& url);
  static void setProbeHostName(const std::string& host);
  // The channel server's API base address (before start-up), over "QN.plist" and the default.
  static void setChannelServerURL(const std::string& url);

  // ---- state ----
  const std::string& userId() const { return userid_; }
  const std::string& userToken() const { return userToken_; }
  const std::string& loginTime() const { return loginTime_; }
  const Value& realNameInfo() const { return realNameInfo_; }
  bool SDKIsInit() const { return SDKIsInit_; }
  bool isPaying() const { return isPaying_; }
  void setIsPaying(bool paying) { isPaying_ = paying; }
  const std::shared_ptr<ZentuSDKInitConfig>& config() const { return config_; }
  void setConfig(std::shared_ptr<ZentuSDKInitConfig> config);
  const std::string& orderid() const { return orderid_; }
  void setOrderid(const std::string& orderid) { orderid_ = orderid; }
  const std::string& sign() const { return sign_; }
  void setSign(const std::string& sign) { sign_ = sign; }
  const std::shared_ptr<ZentuSDKPayOrderInfo>& orderInfo() const { return orderInfo_; }
  void setOrderInfo(std::shared_ptr<ZentuSDKPayOrderInfo> order) { orderInfo_ = std::move(order); }
  const std::shared_ptr<ZentuSDKGameRoleInfo>& roleInfo() const { return roleInfo_; }
  void setRoleInfo(std::shared_ptr<ZentuSDKGameRoleInfo> role) { roleInfo_ = std::move(role); }
  const std::shared_ptr<Timer>& netTimer() const { return netTimer_; }
  void setNetTimer(std::shared_ptr<Timer> timer);

  // ---- the flows' steps ----
  void requestForNetSwitch();
  void _initChannelSdk();
  void doSignUserWithDic(const Value& dic);
  void doShowPay();
  void doPayNotiWithResult(const Value& result);
  void sendZentuInitNoti(const Value& result);
  void sendZentuLoginNoti(const Value& result);
  void sendZentuLogoutNoti(const Value& result);
  void sendZentuPayNoti(const Value& result);
  void sendZentuRealNoti(const Value& result);

  ZentuSDK();
  ~ZentuSDK();
  ZentuSDK(const ZentuSDK&) = delete;
  ZentuSDK& operator=(const ZentuSDK&) = delete;

 private:
  void post(const char* name, const char* label, const Value& result);
  std::string cpOrderId() const;

  std::string userid_;
  std::string userToken_;
  std::string loginTime_;
  Value realNameInfo_ = Value::object();
  bool SDKIsInit_ = false;
  bool isPaying_ = false;
  std::shared_ptr<ZentuSDKInitConfig> config_;
  std::string orderid_;
  std::string sign_;
  std::shared_ptr<ZentuSDKPayOrderInfo> orderInfo_;
  std::shared_ptr<ZentuSDKGameRoleInfo> roleInfo_;
  std::shared_ptr<Timer> netTimer_;
  std::shared_ptr<ZentuChannel> channel_;
};

}  // namespace zentu
