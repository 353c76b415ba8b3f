/*
 * Runs the singleton's flows, with each result posted as an asynchronous notification through
 * post. Start-up polls reachability once a second and starts the channel layer on the main queue
 * once the host answers. Login goes through the channel layer and then the publisher sign-in.
 * Payment creates a publisher order and then opens the channel pay screen. The shared state is
 * used as follows: SDKIsInit_ gates login, logout and pay; userid_ gates logout, pay and role
 * reports; isPaying_ allows one order at a time; orderid_, sign_ and orderInfo_ carry data from
 * the order reply to the pay screen. Callbacks hold the object weakly and do nothing once it is
 * gone.
 */
#include "host/ZentuSDK.h"

#include "common/BoundedText.h"
#include "channel/core/QNServerConfig.h"
#include "common/ValueHelpers.h"
#include "host/HostLog.h"
#include "host/ZentuApi.h"
#include "host/ZentuReachabilityFile.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "platform/Timer.h"

namespace zentu {

const double ZentuSdkVersionNumber = 1.0;
const unsigned char ZentuSdkVersionString[] = "@(#)PROGRAM:ZentuSdk  PROJECT:ZentuSdk-1\n";

namespace {

// An absent optional field becomes empty text, so the channel and order calls always get a string.
std::string text(const std::optional<std::string>& s) { return s.value_or(std::string()); }

// Builds the smallest result dictionary. For example, errorResult(-10) gives {"error": -10}, and
// callers add "msg" and other keys on top.
Value errorResult(int code) {
  Value result = Value::object();
  result[kZentuSDKKeyError] = code;
  return result;
}

// The reply's message, when it has one that is not null.
const Value* replyMessage(const Value& reply) {
  // The message is read from the reply's "b" key; a JSON null there counts as no message.
  const Value* b = find(reply, "b");
  return (b && !b->is_null()) ? b : nullptr;
}

// "(null)" in the log marks a call that produced no reply at all, as distinct from an empty one.
std::string replyLog(const std::optional<Value>& reply) { return reply ? hostlog::text(*reply) : "(null)"; }

}  // namespace

ZentuSDK::ZentuSDK() = default;

ZentuSDK::~ZentuSDK() {
  if (netTimer_) netTimer_->invalidate();
}

ZentuSDK& ZentuSDK::defaultInstance() { return Singleton<ZentuSDK>::instance(); }

void ZentuSDK::setChannel(std::shared_ptr<ZentuChannel> channel) { channel_ = std::move(channel); }

std::shared_ptr<ZentuChannel> ZentuSDK::channel() {
  if (!channel_) channel_ = ZentuChannel::makeDefault();
  return channel_;
}

void ZentuSDK::setConfig(std::shared_ptr<ZentuSDKInitConfig> config) {
  config_ = std::move(config);
  ZentuSDKGameConfig::setInitConfig(config_);
}

void ZentuSDK::setNetTimer(std::shared_ptr<Timer> timer) { netTimer_ = std::move(timer); }

void ZentuSDK::setPublisherBaseURL(const std::string& url) { ZentuSDKGameConfig::setPublisherBaseURL(url); }

void ZentuSDK::setProbeHostName(const std::string& host) { ZentuSDKGameConfig::setProbeHostName(host); }

void ZentuSDK::setChannelServerURL(const std::string& url) { QNServerConfig::shared().setServerURL(url); }

// ---- start-up ----

int ZentuSDK::initWithConfig(std::shared_ptr<ZentuSDKInitConfig> config, Application*, const Value&) {
  // A null config, an absent gameid and an empty gameid are all announced and returned as -10, and
  // no probe is started.
  if (!config || !config->gameid || config->gameid->empty()) {
    sendZentuInitNoti(errorResult(kZentuSDKCodeBadConfig));
    return kZentuSDKCodeBadConfig;
  }
  setConfig(std::move(config));
  hostlog::line("渠道名 = " + ZentuSDKGameConfig::getChannel());
  hostlog::line("游戏id = " + text(ZentuSDKGameConfig::getGameId()));

  // One probe at a time: a second start-up replaces the running probe.
  if (netTimer_) netTimer_->invalidate();
  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  // Repeats every second, holding the singleton weakly, until requestForNetSwitch finds the probe
  // host reachable and cancels the timer.
  netTimer_ = Timer::scheduled(1.0, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->requestForNetSwitch();
  });
  // The local copy keeps the timer alive through fire(). The first probe runs at once, and if the
  // network is already up, requestForNetSwitch resets netTimer_ while this timer is still firing.
  auto timer = netTimer_;
  timer->fire();
  return kZentuSDKCodeSuccess;
}

void ZentuSDK::requestForNetSwitch() {
  std::string host = ZentuSDKGameConfig::probeHostName();
  auto reachability = ZentuReachabilityFile::reachabilityWithHostName(host);
  // The timer keeps running, so this line is logged on each tick until a valid probe host is set.
  if (!reachability) {
    hostlog::line("网络探测主机无效 = " + host);
    return;
  }
  // Not reachable yet; the next tick tries again.
  if (reachability->currentReachabilityStatus() == ZentuReachabilityFile::NotReachable) return;

  hostlog::line("网络正常了");
  // The timer is stopped and dropped before initialisation is queued, so no later tick can queue a
  // second one.
  if (netTimer_) {
    netTimer_->invalidate();
    netTimer_.reset();
  }
  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  // Channel initialisation runs in a later main-queue turn, after the timer callback has finished.
  MainQueue::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    hostlog::line("主线程里初始化");
    self->_initChannelSdk();
  });
}

void ZentuSDK::_initChannelSdk() {
  auto ch = channel();
  if (!ch) {
    hostlog::line("渠道SDK未接入，无法初始化");
    sendZentuInitNoti(errorResult(kZentuSDKCodeBadConfig));
    return;
  }
  // The channel layer is started once per process, however often start-up is asked for.
  if (!SDKIsInit_) {
    ch->didFinishLaunching();
    SDKIsInit_ = true;
  }
  // Every start-up that gets this far announces success, including repeats after the channel layer
  // has already been started.
  sendZentuInitNoti(errorResult(kZentuSDKCodeSuccess));
}

// ---- login ----

int ZentuSDK::login() {
  hostlog::line("设备码 = " + ZentuSDKGameConfig::getUUID());
  // Login needs a finished start-up; otherwise -20 is returned and no notification is sent.
  if (!SDKIsInit_) return kZentuSDKCodeNotInit;
  auto ch = channel();
  if (!ch) {
    hostlog::line("渠道SDK未接入");
    return kZentuSDKCodeNotInit;
  }
  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  ch->loadLoginViewResultSuccess(
      [weak](const std::string& loginTime, const std::string& userName, const std::string& sign,
             const std::string& realNameStatus) {
        auto self = weak.lock();
        if (!self) return;
        hostlog::line("登录成功回调");
        // The four channel values go to the publisher sign-in under these keys, and the user name
        // is also passed as its own argument.
        Value dic = Value::object();
        dic["logintime"] = loginTime;
        dic["username"] = userName;
        dic["sign"] = sign;
        dic["rzstatus"] = realNameStatus;
        self->doSignUserWithDic(dic);
      },
      [weak](int code, const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        hostlog::line("失败回调 = " + boundedText(message));
        // Failure code -9 is announced as a logout with code 0, not as a login failure, and that
        // logout also clears the stored user id.
        if (code == -9) {
          self->sendZentuLogoutNoti(errorResult(kZentuSDKCodeSuccess));
          return;
        }
        // Any other failure is announced as -2 with the channel's full message; only the logged
        // copy is bounded.
        Value result = errorResult(kZentuSDKCodeLoginFailed);
        result[kZentuSDKKeyMsg] = message;
        self->sendZentuLoginNoti(result);
      });
  return kZentuSDKCodeSuccess;
}

void ZentuSDK::doSignUserWithDic(const Value& dic) {
  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  ZentuApi::ZT_gameLogin(normalized(dic, "username"), dic,
                         [weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
    auto self = weak.lock();
    if (!self) return;
    hostlog::line("聚合登录结果 = " + replyLog(reply));
    Value result = Value::object();
    std::string age;
    // Only "a" equal to 1 counts as success; any other reply that arrived is a refusal (-3).
    if (reply && valueInt(*reply, "a") == 1) {
      result[kZentuSDKKeyError] = kZentuSDKCodeSuccess;
      const Value* found = find(*reply, "c");
      // A missing or non-dictionary "c" is read as empty, so the id, token and login time become
      // "". An empty userid_ then makes logout and pay return -301.
      Value c = (found && found->is_object()) ? *found : Value::object();
      self->userid_ = normalized(c, "username");
      ZentuApi::setPublisherUserId(self->userid_);
      self->userToken_ = normalized(c, "token");
      // The id and token are stored both here and with ZentuApi; sendZentuLogoutNoti clears both
      // places.
      ZentuApi::setPublisherToken(self->userToken_);
      self->loginTime_ = normalized(c, "logintime");
      // Text whatever JSON type the server used; absent or null gives "".
      result["uid"] = normalized(c, "username");
      result["user_token"] = normalized(c, "token");
      result["user_logintime"] = normalized(c, "logintime");
      const Value* ageValue = find(c, "age");
      // The age is taken only from a successful reply with a non-null "age"; for example, 18
      // becomes "18".
      if (ageValue && !ageValue->is_null()) age = valueText(*ageValue);
    } else if (reply) {
      result[kZentuSDKKeyError] = kZentuSDKCodeLoginRefused;
      // A transport failure arrives as an empty reply: no message, no toast.
      if (const Value* b = replyMessage(*reply)) {
        std::string message = valueText(*b);
        ZentuSDKGameConfig::showWarningMsg(boundedText(message));
        result[kZentuSDKKeyMsg] = std::move(message);
      }
    } else {
      // No reply at all gives a generic warning toast and -2 rather than -3.
      ZentuSDKGameConfig::showWarningMsg(std::string("接口异常"));
      result[kZentuSDKKeyError] = kZentuSDKCodeLoginFailed;
    }
    // Every outcome, failures included, is followed by a real-name notification. Without an age it
    // carries "-1", which setRealInfoWithAge reports as not verified.
    if (age.empty()) age = "-1";
    self->sendZentuLoginNoti(result);
    self->setRealInfoWithAge(age);
  });
}

void ZentuSDK::setRealInfoWithAge(const std::string& age) {
  Value info = Value::object();
  info[kZentuSDKKeyError] = kZentuSDKCodeSuccess;
  info[kZentuSDKKeyMsg] = "成功";
  // Any age other than "-1" counts as verified: "18" gives isRealName "1", while "-1" gives "0".
  // The remaining fields are fixed values.
  info["isRealName"] = age == "-1" ? "0" : "1";
  info["age"] = age;
  info["isResumeGame"] = "1";
  info["realOther"] = "";
  // Kept for realNameInfo() until logout resets it to an empty dictionary.
  realNameInfo_ = info;
  sendZentuRealNoti(info);
}

int ZentuSDK::logout() {
  if (!SDKIsInit_) return kZentuSDKCodeNotInit;
  // userid_ is set only by a successful publisher login and is cleared by every logout
  // notification.
  if (userid_.empty()) return kZentuSDKCodeNotLoggedIn;
  realNameInfo_ = Value::object();
  if (auto ch = channel()) ch->LoginOut();
  sendZentuLogoutNoti(errorResult(kZentuSDKCodeSuccess));
  return kZentuSDKCodeSuccess;
}

// ---- role report ----

void ZentuSDK::updateRoleInfoWith(std::shared_ptr<ZentuSDKGameRoleInfo> role, bool) {
  // When no player is logged in, the role report is only logged; there is no return code.
  if (userid_.empty()) {
    hostlog::line("渠道sdk用户已退出，上报没有意义了");
    return;
  }
  // A null role is replaced by an empty one, so both reports still go out with empty text fields.
  if (!role) role = std::make_shared<ZentuSDKGameRoleInfo>();
  if (auto ch = channel()) {
    // The channel report and the publisher report are independent: a missing channel layer skips
    // only the first.
    ch->SetUserInfoDataWithRoleId(text(role->gameRoleID), text(role->gameRoleName), text(role->gameUserLevel),
                                  text(role->serverId), text(role->serverName), "attach",
                                  [](int result) { hostlog::line("角色上报结果1 = " + std::to_string(result)); });
  } else {
    hostlog::line("渠道SDK未接入，渠道角色上报跳过");
  }
  ZentuApi::ZT_updateRoleInfo(*role, [](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
    // Only a reply is logged; a publisher report with no reply leaves no trace.
    if (reply) hostlog::line("角色上报结果2 = " + hostlog::text(*reply));
  });
}

// ---- payment ----

int ZentuSDK::payOrderInfo(std::shared_ptr<ZentuSDKPayOrderInfo> order, std::shared_ptr<ZentuSDKGameRoleInfo> role) {
  if (!SDKIsInit_) return kZentuSDKCodeNotInit;
  if (userid_.empty()) return kZentuSDKCodeNotLoggedIn;
  // Only one order runs at a time. The flag is cleared when the publisher's order reply arrives,
  // before the pay screen opens.
  if (isPaying_) {
    hostlog::line("正在支付");
    return kZentuSDKCodePaying;
  }
  isPaying_ = true;
  if (!order) order = std::make_shared<ZentuSDKPayOrderInfo>();
  if (!role) role = std::make_shared<ZentuSDKGameRoleInfo>();
  // For example, count 3 and productName "Gems" give "3Gems". The caller's shared order object is
  // changed in place.
  if (!order->productDesc || order->productDesc->empty()) {
    order->productDesc = std::to_string(order->count) + text(order->productName);
  }
  // Stored so that doShowPay and the pay notification can read the order and role after the reply.
  orderInfo_ = order;
  roleInfo_ = role;

  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  ZentuApi::ZT_payOrderInfo(*order, *role,
                            [weak, order](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
    auto self = weak.lock();
    if (!self) return;
    self->isPaying_ = false;
    hostlog::line("聚合订单提交 = " + replyLog(reply));
    Value result = Value::object();
    // On success the result stays empty and no pay notification is sent here; the outcome comes
    // later from the pay screen through doPayNotiWithResult.
    if (reply && valueInt(*reply, "a") == 1) {
      const Value* found = find(*reply, "c");
      Value c = (found && found->is_object()) ? *found : Value::object();
      // orderid_ and sign_ go to the channel pay screen, and orderid_ is also returned in the pay
      // notification.
      self->orderid_ = normalized(c, "orderid");
      self->sign_ = normalized(c, "sign");
      std::weak_ptr<ZentuSDK> again = self;
      // The pay screen opens in a later main-queue turn, after this reply callback has returned.
      MainQueue::main().post([again] {
        if (auto s = again.lock()) s->doShowPay();
      });
    } else if (reply) {
      result[kZentuSDKKeyError] = kZentuSDKCodePayFailed;
      // A transport failure arrives as an empty reply: no message, no toast.
      if (const Value* b = replyMessage(*reply)) {
        std::string message = valueText(*b);
        ZentuSDKGameConfig::showWarningMsg(boundedText(message));
        result[kZentuSDKKeyMsg] = std::move(message);
      }
      result["cpOrderId"] = text(order->cpOrderID);
    } else {
      ZentuSDKGameConfig::showWarningMsg(std::string("接口异常"));
      result[kZentuSDKKeyError] = kZentuSDKCodePayFailed;
      result[kZentuSDKKeyMsg] = "服务器连接错误";
      result["cpOrderId"] = text(order->cpOrderID);
    }
    // The result is empty only on the success path, which is announced from the pay screen
    // instead.
    if (!result.empty()) self->sendZentuPayNoti(result);
  });
  return kZentuSDKCodeSuccess;
}

void ZentuSDK::doShowPay() {
  // Copies are taken so that a null stored order or role still yields empty fields.
  ZentuSDKPayOrderInfo order = orderInfo_ ? *orderInfo_ : ZentuSDKPayOrderInfo{};
  ZentuSDKGameRoleInfo role = roleInfo_ ? *roleInfo_ : ZentuSDKGameRoleInfo{};
  auto ch = channel();
  if (!ch) {
    hostlog::line("渠道SDK未接入，无法打开支付");
    // Without a channel layer, the payment is announced as failed (-400).
    doPayNotiWithResult(Value{{"code", "-1"}});
    return;
  }
  std::weak_ptr<ZentuSDK> weak = weak_from_this();
  ch->loadToPayVCWithroleid(
      text(role.gameRoleID), ZentuApi::amountText(order.amount), text(role.serverId), text(order.productName),
      text(order.productDesc), sign_, orderid_,
      [weak](const std::string&, const std::string&) {
        // Channel success maps to code "0" and channel failure to "-1"; their details are dropped.
        if (auto self = weak.lock()) self->doPayNotiWithResult(Value{{"code", "0"}});
      },
      [weak](const std::string&, int, const std::string&) {
        if (auto self = weak.lock()) self->doPayNotiWithResult(Value{{"code", "-1"}});
      });
}

void ZentuSDK::doPayNotiWithResult(const Value& payResult) {
  long long code = valueInt(payResult, "code");
  Value result = Value::object();
  // 0 gives success, -1 gives -400, and any other code gives -401; for example, 5 is reported as
  // "Pay cancel".
  if (code == 0) {
    result[kZentuSDKKeyError] = kZentuSDKCodeSuccess;
    result[kZentuSDKKeyMsg] = "Pay success";
  } else if (code == -1) {
    result[kZentuSDKKeyError] = kZentuSDKCodePayFailed;
    result[kZentuSDKKeyMsg] = "Pay fail";
  } else {
    result[kZentuSDKKeyError] = kZentuSDKCodePayCancelled;
    result[kZentuSDKKeyMsg] = "Pay cancel";
  }
  // The game's order id comes from the stored order and the publisher's from orderid_; each is ""
  // when absent.
  result["cpOrderId"] = cpOrderId();
  result["orderId"] = orderid_;
  sendZentuPayNoti(result);
}

std::string ZentuSDK::cpOrderId() const { return orderInfo_ ? text(orderInfo_->cpOrderID) : std::string(); }

// ---- the rest of the host-facing calls ----

int ZentuSDK::realAuth() { return kZentuSDKCodeUnsupported; }

std::string ZentuSDK::channelType() { return ZentuSDKGameConfig::getChannel(); }

// The toolbar calls only log and report success.
int ZentuSDK::showToolBar(int) {
  hostlog::line("调用显示工具栏");
  return kZentuSDKCodeSuccess;
}

int ZentuSDK::hideToolBar() {
  hostlog::line("调用隐藏工具栏");
  return kZentuSDKCodeSuccess;
}

int ZentuSDK::enterUserCenter() { return kZentuSDKCodeSuccess; }

int ZentuSDK::openURL(const std::string& url, Application* application) {
  // Each URL hand-off is forwarded only when a channel layer exists, and returns 0 either way.
  if (auto ch = channel()) ch->application(application, url);
  return kZentuSDKCodeSuccess;
}

int ZentuSDK::openURL(const std::string& url, const std::string& sourceApplication, Application* application,
                      const Value& annotation) {
  if (auto ch = channel()) ch->application(application, url, sourceApplication, annotation);
  return kZentuSDKCodeSuccess;
}

int ZentuSDK::openURL(const std::string& url, Application* application, const Value& options) {
  if (auto ch = channel()) ch->application(application, url, options);
  return kZentuSDKCodeSuccess;
}

unsigned ZentuSDK::application(Application* application, ui::Window* window) {
  auto ch = channel();
  // Returns 0 when no channel layer is bound.
  return ch ? ch->application(application, window) : 0u;
}

// These application hooks ignore their arguments and report success; the activity hook returns
// false.
int ZentuSDK::application(Application*, const std::vector<std::uint8_t>&) { return kZentuSDKCodeSuccess; }
int ZentuSDK::application(Application*, const ZentuAppError&) { return kZentuSDKCodeSuccess; }
int ZentuSDK::application(Application*, const Value&) { return kZentuSDKCodeSuccess; }
bool ZentuSDK::application(Application*, const Value&, std::function<void(const Value&)>) { return false; }
int ZentuSDK::applicationWillResignActive(Application*) { return kZentuSDKCodeSuccess; }
int ZentuSDK::applicationDidEnterBackground(Application*) { return kZentuSDKCodeSuccess; }
int ZentuSDK::applicationWillEnterForeground(Application*) { return kZentuSDKCodeSuccess; }
int ZentuSDK::applicationDidBecomeActive(Application*) { return kZentuSDKCodeSuccess; }
int ZentuSDK::applicationWillTerminate(Application*) { return kZentuSDKCodeSuccess; }

// ---- notifications ----

void ZentuSDK::post(const char* name, const char* label, const Value& result) {
  // The label goes to the log, and the notification is posted asynchronously with the result as
  // its user info.
  hostlog::line(label);
  NotificationCenter::defaultCenter().postAsync(name, result);
}

void ZentuSDK::sendZentuInitNoti(const Value& result) { post(kZentuSDKNotiInitDidFinished, "聚合初始化通知", result); }
void ZentuSDK::sendZentuLoginNoti(const Value& result) { post(kZentuSDKNotiLogin, "聚合登录通知", result); }
void ZentuSDK::sendZentuLogoutNoti(const Value& result) {
  // Because the user id is cleared here, every logout notification ends the session for logout,
  // pay and role reports. This includes the one sent after channel login failure -9.
  userid_.clear();
  ZentuApi::setPublisherUserId("");
  ZentuApi::setPublisherToken("");
  post(kZentuSDKNotiLogout, "聚合登出通知", result);
}
void ZentuSDK::sendZentuPayNoti(const Value& result) { post(kZentuSDKNotiRecharge, "聚合支付通知", result); }
void ZentuSDK::sendZentuRealNoti(const Value& result) { post(kZentuSDKNotiRealAuth, "聚合实名通知", result); }

}  // namespace zentu
