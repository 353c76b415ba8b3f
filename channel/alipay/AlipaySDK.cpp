/*
 * Implements the Alipay bridge as address building and parsing. payOrder checks the order string
 * and whether the Alipay app can be opened, then opens the address built by requestURL.
 * resultFromReturnURL parses a "safepay" return address into a three-key dictionary, which
 * processOrderWithPaymentResult passes to the caller. Results produced locally use status "4000"
 * with a memo that gives the reason. payOrder's failures are posted to the main queue, so its
 * callback never runs inside the call itself.
 */
#include "channel/alipay/AlipaySDK.h"

#include "common/FormEncoding.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Singleton.h"

namespace zentu {
namespace {

// Same three keys as a parsed return, so callers read one shape whether the result came from the
// app or from here.
Value failure(const std::string& memo) {
  return Value{{"resultStatus", AlipaySDK::kStatusFailed}, {"memo", memo}, {"result", ""}};
}

// Whether the text is well-formed UTF-8 (a result is logged and shown: bytes that
// are not text are refused rather than carried on).
bool isText(const std::string& s) {
  // Any exception while serialising the string counts as not text.
  try {
    (void)Value(s).dump();
    return true;
  } catch (...) {
    return false;
  }
}

void deliverLater(AlipaySDK::CompletionBlock callback, Value result) {
  // With no callback there is nothing to deliver, so nothing is posted.
  if (!callback) return;
  MainQueue::main().post([callback = std::move(callback), result = std::move(result)] { callback(result); });
}

}  // namespace

AlipaySDK& AlipaySDK::defaultService() { return Singleton<AlipaySDK>::instance(); }

std::string AlipaySDK::requestURL(const std::string& orderStr, const std::string& fromScheme) {
  return std::string(kAppScheme) + "://alipayclient/?fromAppUrlScheme=" + percentEscape(fromScheme) +
         "&orderString=" + percentEscape(orderStr);
}

std::optional<Value> AlipaySDK::resultFromReturnURL(const std::string& url) {
  // The length is checked before any splitting or decoding, so an oversized address is refused
  // without being parsed.
  if (url.size() > kMaxURLLength) return std::nullopt;
  URLParts parts = splitURL(url);
  if (parts.host != "safepay") return std::nullopt;
  Value query = formDecode(parts.query);
  if (!query.is_object()) return std::nullopt;
  const Value* status = find(query, "resultStatus");
  if (!status || !status->is_string() || status->get_ref<const std::string&>().empty() ||
      !isText(status->get_ref<const std::string&>()))
    return std::nullopt;
  // Repeated keys decode to arrays: only plain text values are a result.
  auto text = [&query](const char* key) -> std::optional<std::string> {
    const Value* v = find(query, key);
    // A missing memo or result becomes an empty string; a present value that is not text refuses
    // the whole address. For example, "memo=a&memo=b" decodes to an array, so
    // processOrderWithPaymentResult reports "支付结果无法识别".
    if (!v) return std::string();
    if (!v->is_string() || !isText(v->get_ref<const std::string&>())) return std::nullopt;
    return v->get<std::string>();
  };
  auto memo = text("memo");
  auto result = text("result");
  if (!memo || !result) return std::nullopt;
  return Value{{"resultStatus", status->get<std::string>()}, {"memo", *memo}, {"result", *result}};
}

void AlipaySDK::payOrder(const std::string& orderStr, const std::string& fromScheme, CompletionBlock callback) {
  // An empty order, or one longer than 64 KiB, fails without opening anything.
  if (orderStr.empty() || orderStr.size() > kMaxURLLength) {
    deliverLater(std::move(callback), failure("订单信息无效"));
    return;
  }
  std::string url = requestURL(orderStr, fromScheme);
  // canOpenURL refusing the address is taken to mean that the app is not installed.
  if (!Application::shared().canOpenURL(url)) {
    logLine("QNLog：未安装支付宝");
    deliverLater(std::move(callback), failure("未安装支付宝"));
    return;
  }
  // The callback is not stored: after a successful open, the outcome arrives only through the
  // callback given to processOrderWithPaymentResult.
  Application::shared().openURL(url);
}

void AlipaySDK::processOrderWithPaymentResult(const std::string& resultUrl, CompletionBlock standbyCallback) {
  Value result;
  if (auto parsed = resultFromReturnURL(resultUrl)) {
    result = std::move(*parsed);
  } else {
    result = failure("支付结果无法识别");
  }
  // Unlike payOrder's failures, this callback runs at once, inside the call.
  if (standbyCallback) standbyCallback(result);
}

}  // namespace zentu
