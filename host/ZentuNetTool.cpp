/*
 * Builds a POST request, with the coded JSON as the body, a 15-second time-out and an optional
 * bearer header, and hands it to the shared transport with a decode step and a completion. The
 * completion turns a failed response into an empty dictionary plus an error; otherwise it passes
 * on the decoded value, which may be empty. Without a transport, a made-up failed response is
 * posted to the main queue.
 */
#include "host/ZentuNetTool.h"

#include "platform/HttpTransport.h"
#include "host/ZentuDataFunc.h"
#include "platform/MainQueue.h"

namespace zentu {

void ZentuNetTool::ZT_netPostWithUrl(const std::string& url, const Value& parameter, ZentuNetBlock block,
                                     const std::string& session) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.timeoutSeconds = kTimeoutSeconds;
  request.headers.emplace_back("Content-Type", "text/html");
  if (!session.empty()) request.headers.emplace_back("Authorization", "Bearer " + session);
  // If coding fails, the request is still sent, with an empty body.
  request.body = ZentuDataFunc::codingJSON(parameter).value_or(std::string());

  auto completion = [block = std::move(block)](HttpResponse response) {
    if (!block) return;
    if (response.failed) {
      // A failure passes an empty object, not nullopt, so callers must check the error to tell a
      // failure from a reply.
      block(Value::object(), ZentuNetError{response.errorCode, response.errorMessage});
      return;
    }
    block(response.decoded, std::nullopt);
  };
  auto decode = [](const HttpResponse& response) -> std::optional<Value> {
    return ZentuDataFunc::decodingJSON(response.body);
  };
  auto transport = HttpTransport::shared();
  if (!transport) {
    HttpResponse none;
    none.failed = true;
    none.errorCode = kHttpErrorOther;
    none.errorMessage = "no HTTP transport";
    // Posted rather than called directly, so the block runs later on the main queue and never
    // inside this call.
    MainQueue::main().post([completion = std::move(completion), none]() mutable { completion(std::move(none)); });
    return;
  }
  transport->send(std::move(request), std::move(completion), std::move(decode));
}

}  // namespace zentu
