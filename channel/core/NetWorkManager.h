// The channel layer's coded client: parameters become a scrambled, gzipped
// body posted with "Content-Type: text/html" and a 10-second time-out; the
// reply body is decoded on the transport's worker.
//
// Exactly one callback runs, on the main queue:
//  - failure, when no reply came (refused, time-out, reset), with the error;
//  - success otherwise, with the decoded reply, or nothing when the body
//    cannot be inflated, unscrambled or parsed (whatever the HTTP status).
// Requests go through HttpTransport::shared() at the time of the call.
// One shared instance per world; call from the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/HttpTransport.h"
#include "platform/Value.h"

namespace zentu {

// A transport failure as the channel clients report it.
struct QNNetError {
  int code = 0;  // HttpError kind, or kQNErrorBadStatus / kQNErrorBadReply
  std::string message;
};
inline constexpr int kQNErrorBadStatus = -1011;  // plain client: HTTP status outside 200..299
inline constexpr int kQNErrorBadReply = 3840;    // plain client: reply is not JSON of an accepted type

// The request builder's default headers ("Accept-Language", "User-Agent"),
// and while signed in the session: "Authorization: Bearer <login token>".
HttpHeaders QNDefaultHeaders();

class NetWorkManager {
 public:
  using Success = std::function<void(const std::optional<Value>& reply)>;
  using Failure = std::function<void(const QNNetError& error)>;
  static constexpr double kTimeoutSeconds = 10;

  static NetWorkManager& sharedInstance();

  // Posts to SerVerURL() + path.
  void PostCouponURL(const std::string& path, const Value& parameters, Success success, Failure failure);
  // The coded POST to an absolute address.
  void POST(const std::string& url, const Value& parameters, Success success, Failure failure);

  // The request the coded POST sends (exposed for tests and tools).
  static HttpRequest buildRequest(const std::string& url, const Value& parameters);
};

}  // namespace zentu
