// The payment app's return address as the SDK's client library reads it, and
// the sandbox's simulated apps' readers of request and return addresses.
#include <string>

#include "channel/alipay/AlipaySDK.h"
#include "fuzz/FuzzTarget.h"
#include "server/apps/SimulatedPaymentApps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  const std::string url(fuzz::bytesOf(data, size));
  if (auto result = AlipaySDK::resultFromReturnURL(url)) (void)result->dump();
  if (auto result = sandbox::apps::alipayResultFromReturnURL(url)) (void)result->dump();
  if (auto request = sandbox::apps::parseAlipayRequestURL(url)) {
    (void)AlipaySDK::requestURL(request->orderString, request->fromScheme);
  }
  return 0;
}
