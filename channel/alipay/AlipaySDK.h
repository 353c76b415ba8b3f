// AlipaySDK: the client library of the Alipay app, as the SDK uses it.
//
// payOrder hands the server's signed order string to the Alipay app through the
// platform's URL opening ("alipay://alipayclient/?fromAppUrlScheme=…&orderString=…");
// the app later returns to the game by opening
// "<fromScheme>://safepay/?memo=…&result=…&resultStatus=…", which the game hands to
// the SDK, and processOrderWithPaymentResult turns into the result dictionary:
//   "resultStatus"  "9000" paid, "6001" cancelled, "4000" failed, "6002" no network,
//                   "8000" being processed (as the app reports them)
//   "memo"          the app's message
//   "result"        the app's signed result text
// The library never decides that an order is paid: the result dictionary is what
// the app said, to be confirmed with the server by the caller.
//
// Main-queue only. One instance per world (defaultService).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class AlipaySDK {
 public:
  using CompletionBlock = std::function<void(const Value& resultDic)>;

  static constexpr const char* kAppScheme = "alipay";
  // Result statuses the library produces itself.
  static constexpr const char* kStatusFailed = "4000";
  static constexpr const char* kStatusCancelled = "6001";
  // Longest return address or order string accepted (the app's are far shorter).
  static constexpr std::size_t kMaxURLLength = 64 * 1024;

  static AlipaySDK& defaultService();

  // Opens the Alipay app with the order. When the app is not installed, or the
  // order string is empty or too long, the callback gets a failure result at once
  // (on the main queue, after this call returns); otherwise the outcome arrives
  // only with the app's return address (processOrderWithPaymentResult).
  void payOrder(const std::string& orderStr, const std::string& fromScheme, CompletionBlock callback);

  // Reads a return address of the Alipay app and calls standbyCallback with the
  // result dictionary. An address that is not a "safepay" return, or that cannot
  // be read, gives a "4000" result whose "memo" says why; never throws.
  void processOrderWithPaymentResult(const std::string& resultUrl, CompletionBlock standbyCallback);

  // The request address payOrder opens.
  static std::string requestURL(const std::string& orderStr, const std::string& fromScheme);
  // The result dictionary of a return address, or nothing when it is not one.
  static std::optional<Value> resultFromReturnURL(const std::string& url);
};

}  // namespace zentu
