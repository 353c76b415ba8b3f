// The payment apps of the simulated device: an "Alipay app" and a "WeChat
// app". install() registers them as the URL handlers of the "alipay" and
// "weixin" schemes with the platform's Application (the device profile's
// installedAppSchemes still decides whether the SDK can open them). When the
// SDK opens an Alipay request or a "weixin://" address, the app asks the
// sandbox to pay or cancel the order (POST /sandbox/apps/alipay or
// /sandbox/apps/weixin over the given HttpTransport) and then "returns to the
// game": it hands the return address (the Alipay result URL; empty for
// WeChat, which simply comes back) to the host's callback and, unless turned
// off, brings the application back to the foreground (it was sent to the
// background when the app opened).
//
// The Alipay request URL the SDK's Alipay client opens:
//   alipay://alipayclient/?fromAppUrlScheme=<scheme>&orderString=<order string>
// (both values percent-escaped). The Alipay return URL:
//   <scheme>://safepay/?memo=...&result=...&resultStatus=...
// where "result" is "out_trade_no=..&total_amount=..&result_status=..&sign_type=HMAC-SHA256&sign=<hex>",
// the sign being HMAC-SHA256 of the text before "&sign=" with the sandbox's payment result key.
//
// Main-queue only. install() returns the owner: the handlers hold it weakly
// and do nothing once it is gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/HttpTransport.h"
#include "platform/Value.h"

namespace zentu::sandbox::apps {

inline constexpr const char* kAlipayScheme = "alipay";
inline constexpr const char* kWeixinScheme = "weixin";

std::string alipayRequestURL(const std::string& orderString, const std::string& fromScheme);
struct AlipayRequest {
  std::string orderString;
  std::string fromScheme;
};
std::optional<AlipayRequest> parseAlipayRequestURL(const std::string& url);

// The result dictionary ("resultStatus", "memo", "result") of an Alipay return
// URL whose host is "safepay"; nothing for any other address.
std::optional<Value> alipayResultFromReturnURL(const std::string& url);
// True when the dictionary's "result" carries a right sign for this key.
bool verifyAlipayResult(const Value& result, const std::string& key);

// What the player does in the app.
enum class AppAction {
  Pay,      // pays (the sandbox still decides the outcome from the order)
  Cancel,   // cancels in the app
  Abandon,  // goes back to the game without doing anything (nothing is sent)
};

struct AppReturn {
  std::string app;      // "alipay" or "weixin"
  std::string url;      // return address for the game; empty when there is none
  std::string state;    // "paid", "cancelled", "failed", "refused", "abandoned", or "error"
  std::string message;  // the app's memo, or why the sandbox could not be asked
  Value reply;          // the sandbox's reply (null when none)
};

class SimulatedPaymentApps {
 public:
  using ReturnHandler = std::function<void(const AppReturn&)>;

  // sandboxBaseUrl like "http://127.0.0.1:8765"; a null transport means HttpTransport::shared().
  static std::shared_ptr<SimulatedPaymentApps> install(std::string sandboxBaseUrl, ReturnHandler onReturn,
                                                       std::shared_ptr<HttpTransport> transport = nullptr);

  void setAction(AppAction action) { action_ = action; }
  AppAction action() const { return action_; }
  // Whether opening an app sends the game to the background and returning brings it back (default true).
  void setSwitchesApplication(bool on) { switchesApplication_ = on; }
  // Hand-offs received so far.
  int handoffs() const { return handoffs_; }
  // What the app does with an address opened with its scheme ("alipay" or
  // "weixin"): the URL handlers call it; a host that first asks a person what
  // to do (the simulator's panel) sets the action and calls it itself.
  void handle(const std::string& app, const std::string& url);

 private:
  SimulatedPaymentApps() = default;
  void finish(const AppReturn& result);

  std::weak_ptr<SimulatedPaymentApps> self_;
  std::string base_;
  ReturnHandler onReturn_;
  std::shared_ptr<HttpTransport> transport_;
  AppAction action_ = AppAction::Pay;
  bool switchesApplication_ = true;
  int handoffs_ = 0;
};

}  // namespace zentu::sandbox::apps
