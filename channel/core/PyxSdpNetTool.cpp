/*
 * Sends the plain client's form-encoded requests and sorts each reply through an ordered chain of
 * checks. The chain tests, in turn, for a transport failure, a status outside 200..299, an
 * unaccepted content type, and a blank body, which succeeds with null. Last comes the JSON parsed
 * in the decode step. The first check that fails picks the error, which is logged and passed to
 * failure. mimeType, acceptable and blank are the helpers of that chain.
 */
#include "channel/core/PyxSdpNetTool.h"

#include <algorithm>
#include <cctype>

#include "channel/core/QNServerConfig.h"
#include "common/BoundedJson.h"
#include "common/FormEncoding.h"
#include "platform/Log.h"
#include "platform/Singleton.h"

namespace zentu {

namespace {

std::string mimeType(const HttpResponse& response) {
  const std::string* type = response.header("Content-Type");
  if (!type) return {};
  // Keeps the media type and drops the parameters: " Text/HTML ; charset=utf-8" becomes
  // "text/html" after the trims and lowercasing below.
  std::string mime = type->substr(0, type->find(';'));
  while (!mime.empty() && std::isspace(static_cast<unsigned char>(mime.back()))) mime.pop_back();
  std::size_t start = 0;
  while (start < mime.size() && std::isspace(static_cast<unsigned char>(mime[start]))) ++start;
  mime = mime.substr(start);
  std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
  return mime;
}

bool acceptable(const std::string& mime, const std::string& body) {
  static const char* kTypes[] = {"application/json", "text/json", "text/javascript", "text/html"};
  // A missing Content-Type is accepted only with an empty body. A header that is present but empty
  // after trimming is treated the same way.
  if (mime.empty()) return body.empty();
  // The match is exact after normalising, so "text/plain" or "application/vnd.api+json" is
  // refused.
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return mime == t; });
}

bool blank(const std::string& body) {
  // Also true for an empty body, since all_of holds on an empty range.
  return std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

PyxSdpNetTool& PyxSdpNetTool::sharedTool() { return Singleton<PyxSdpNetTool>::instance(); }

void PyxSdpNetTool::requestWithURLString(const std::string& url, const Value& parameters, int method,
                                         Success success, Failure failure) {
  // Any other method value returns before building or sending anything, and neither callback runs.
  if (method != POST && method != GET) return;
  HttpRequest request;
  request.timeoutSeconds = kTimeoutSeconds;
  request.headers = QNDefaultHeaders();
  // Non-object parameters encode as an empty object, so they add nothing to the body or the query.
  std::string form = formEncode(parameters.is_object() ? parameters : Value::object());
  if (method == POST) {
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = form;
  } else {
    request.method = "GET";
    request.url = url;
    // Joins with '&' when the address already has a query: "a?x=1" with the form "b=2" becomes
    // "a?x=1&b=2". An empty form leaves the address unchanged.
    if (!form.empty()) request.url += (url.find('?') == std::string::npos ? "?" : "&") + form;
  }
  const bool isPost = method == POST;
  HttpTransport::shared()->send(
      std::move(request),
      [isPost, success = std::move(success), failure = std::move(failure)](HttpResponse response) {
        QNNetError error;
        if (response.failed) {
          error = {response.errorCode, response.errorMessage};
        } else if (response.status < 200 || response.status > 299) {
          error = {kQNErrorBadStatus, "Request failed: status " + std::to_string(response.status)};
        } else if (!acceptable(mimeType(response), response.body)) {
          error = {kQNErrorBadReply, "Request failed: unacceptable content-type: " + mimeType(response)};
        } else if (blank(response.body)) {
          if (success) success(Value());
          return;
        } else if (response.decoded) {
          if (success) success(*response.decoded);
          return;
        } else {
          error = {kQNErrorBadReply, "The reply is not valid JSON."};
        }
        // POST errors get the "error = " prefix; GET errors are logged bare.
        logLine(isPost ? "error = " + error.message : error.message);
        if (failure) failure(error);
      },
      [](const HttpResponse& response) -> std::optional<Value> { return parseReplyJson(response.body); });
}

void PyxSdpNetTool::PostWithURLString(const std::string& path, const Value& parameters, Success success,
                                      Failure failure) {
  requestWithURLString(SerVerURL() + path, parameters, POST, std::move(success), std::move(failure));
}

}  // namespace zentu
