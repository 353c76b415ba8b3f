// The payment-app client: order hand-off through URL opening, and return
// addresses read into result dictionaries, hostile ones included.
#include <gtest/gtest.h>

#include "channel/alipay/AlipaySDK.h"
#include "common/FormEncoding.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"

namespace zentu {
namespace {

TEST(AlipaySDKTest, ReturnAddressesBecomeResultDictionariesAndAnythingElseAFailure) {
  // Each case pairs a return URL with the resultStatus and memo it must yield. Anything that is
  // not a well-formed safepay return, including empty, bracketed, badly escaped, non-text or
  // oversized input, gives 4000 with 支付结果无法识别.
  struct Case {
    const char* name;
    std::string url;
    std::string status;
    std::string memo;
  };
  // The game's scheme with the safepay host; the case with another host shows that only this host
  // is read as a payment return.
  const std::string base = "QuenorAliPayScheme1001://safepay/?";
  const std::vector<Case> cases = {
      {"paid", base + "memo=%E6%88%90%E5%8A%9F&result=a%3D1%26sign%3Dab&resultStatus=9000", "9000", "成功"},
      {"cancelled, no memo", base + "resultStatus=6001", "6001", ""},
      {"no status", base + "memo=x&result=y", "4000", "支付结果无法识别"},
      {"empty status", base + "resultStatus=", "4000", "支付结果无法识别"},
      {"bracketed keys", base + "resultStatus[]=9000", "4000", "支付结果无法识别"},
      {"another host", "QuenorAliPayScheme1001://pay/?resultStatus=9000", "4000", "支付结果无法识别"},
      {"no scheme", "safepay/?resultStatus=9000", "4000", "支付结果无法识别"},
      {"bad escapes", base + "resultStatus=%FF%&memo=%%", "4000", "支付结果无法识别"},
      {"memo not text", base + "resultStatus=9000&memo=%C3%28", "4000", "支付结果无法识别"},
      {"oversized", base + "resultStatus=9000&memo=" + std::string(70000, 'a'), "4000", "支付结果无法识别"},
      {"empty", "", "4000", "支付结果无法识别"},
  };
  for (const auto& c : cases) {
    std::optional<Value> got;
    // `got` is checked with no queue run in between, so the callback must run before
    // processOrderWithPaymentResult returns.
    AlipaySDK::defaultService().processOrderWithPaymentResult(c.url, [&](const Value& r) { got = r; });
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ((*got)["resultStatus"], c.status) << c.name;
    EXPECT_EQ((*got)["memo"], c.memo) << c.name;
  }
}

TEST(AlipaySDKTest, TheOrderGoesToTheInstalledAppThroughUrlOpening) {
  // Only the alipay scheme is installed, and its handler records each URL the application opens
  // for it.
  Device::current().mutableProfile().installedAppSchemes = {"alipay"};
  std::vector<std::string> seen;
  Application::shared().setURLHandler("alipay", [&](const std::string& url) { seen.push_back(url); });
  bool called = false;
  const std::string order = "app_id=1&biz=a b&sign=x+y/z==";
  AlipaySDK::defaultService().payOrder(order, "QuenorAliPayScheme1001", [&](const Value&) { called = true; });
  MainQueue::main().runUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], AlipaySDK::requestURL(order, "QuenorAliPayScheme1001"));
  // The order travels in the request URL's query. Form-decoding it must give back the order string
  // with its space, plus, slash and equals signs intact.
  Value query = formDecode(seen[0].substr(seen[0].find('?') + 1));
  EXPECT_EQ(query["orderString"], order) << "the order string arrives unchanged";
  EXPECT_FALSE(called) << "the outcome comes only with the app's return address";
}

TEST(AlipaySDKTest, WithoutTheAppOrWithoutAnOrderTheCallbackGetsAFailureLater) {
  // Two paths: an order with the app not installed, and an empty order with the app installed.
  for (const std::string order : {"app_id=1", ""}) {
    Device::current().mutableProfile().installedAppSchemes = order.empty() ? std::set<std::string>{"alipay"}
                                                                           : std::set<std::string>{};
    std::optional<Value> got;
    AlipaySDK::defaultService().payOrder(order, "QuenorAliPayScheme1001", [&](const Value& r) { got = r; });
    // The failure is delivered through the main queue, so it only arrives after runUntilIdle.
    EXPECT_FALSE(got.has_value()) << "never inside the call";
    MainQueue::main().runUntilIdle();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ((*got)["resultStatus"], "4000");
    // Neither path opens any URL.
    EXPECT_TRUE(Application::shared().openedURLs().empty());
  }
}

}  // namespace
}  // namespace zentu
