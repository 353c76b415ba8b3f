/*
 * Builds and sends the coded POST. QNDefaultHeaders supplies the identity headers; buildRequest
 * adds the content type, the time-out and the coded body; POST hands the request to the shared
 * transport, with decodingJSON as the decode step. The response callback only separates a
 * transport failure from everything else. HTTP status is not checked here, so an error page
 * reaches success as an undecodable reply (nullopt).
 */
#include "channel/core/NetWorkManager.h"

#include <cstdio>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Singleton.h"

namespace zentu {

HttpHeaders QNDefaultHeaders() {
  Bundle main = Bundle::mainBundle();
  auto info = [&](const char* key) -> std::string {
    std::optional<Value> v = main.objectForInfoDictionaryKey(key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  };
  // The executable name falls back to the bundle identifier, and the short version to the build
  // number, each only when the first is absent or not a string.
  std::string app = info("CFBundleExecutable");
  if (app.empty()) app = info("CFBundleIdentifier");
  std::string version = info("CFBundleShortVersionString");
  if (version.empty()) version = info("CFBundleVersion");
  const DeviceProfile& profile = Device::current().profile();
  char scale[32];
  // Always two decimals: a scale of 3 gives "3.00", so the agent reads "<app>/<version>
  // (<machine>; system <version>; Scale/3.00)".
  std::snprintf(scale, sizeof scale, "%0.2f", profile.screenScale);
  std::string agent = app + "/" + version + " (" + Device::current().machine() + "; system " +
                      Device::current().systemVersion() + "; Scale/" + scale + ")";
  HttpHeaders headers = {{"Accept-Language", "zh-Hans-CN;q=1"}, {"User-Agent", agent}};
  // The session travels beside the body, whose keys stay as the server expects them.
  if (auto token = ShareVale::sharedInstance().loginToken(); token && !token->empty()) {
    headers.emplace_back("Authorization", "Bearer " + *token);
  }
  return headers;
}

NetWorkManager& NetWorkManager::sharedInstance() { return Singleton<NetWorkManager>::instance(); }

HttpRequest NetWorkManager::buildRequest(const std::string& url, const Value& parameters) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = QNDefaultHeaders();
  // Appended after the defaults and any Authorization. It labels the body text/html although the
  // body is gzip bytes, and every coded endpoint receives this label.
  request.headers.emplace_back("Content-Type", "text/html");
  request.timeoutSeconds = kTimeoutSeconds;
  // An unserialisable dictionary has been logged; the request still goes out, with an empty body.
  request.body = DecodeGzipBase64::codingJSON(parameters).value_or(std::string());
  return request;
}

void NetWorkManager::POST(const std::string& url, const Value& parameters, Success success, Failure failure) {
  // The transport is looked up on each call, so a replaced shared transport takes effect from the
  // next request.
  HttpTransport::shared()->send(
      buildRequest(url, parameters),
      [success = std::move(success), failure = std::move(failure)](HttpResponse response) {
        // Failed means no reply came at all. Any HTTP status, even 500, goes to success with
        // whatever decoding produced.
        if (response.failed) {
          if (failure) failure(QNNetError{response.errorCode, response.errorMessage});
          return;
        }
        if (success) success(response.decoded);
      },
      [](const HttpResponse& response) { return DecodeGzipBase64::decodingJSON(response.body); });
}

void NetWorkManager::PostCouponURL(const std::string& path, const Value& parameters, Success success,
                                   Failure failure) {
  // Plain concatenation with no separator inserted, e.g. SerVerURL() + "Sdkhomexiaov3/index".
  POST(SerVerURL() + path, parameters, std::move(success), std::move(failure));
}

}  // namespace zentu
