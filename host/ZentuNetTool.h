// ZentuNetTool: one coded POST to the publisher server.
//
// The body is the coded JSON of the parameters ("Content-Type" "text/html",
// 15-second time-out). The reply is decoded on the transport's worker and the
// callback runs exactly once, on the main queue:
//   reply decoded             -> (value, no error)
//   reply not decodable       -> (nothing, no error)
//   no reply (refused, time-out, DNS, reset) -> (empty dictionary, error)
// The HTTP status is not looked at. Sends through HttpTransport::shared().
// A non-empty `session` goes out as "Authorization: Bearer <session>".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

struct ZentuNetError {
  int code = 0;  // transport error kind (HttpError)
  std::string localizedDescription;
};

using ZentuNetBlock = std::function<void(const std::optional<Value>& reply, const std::optional<ZentuNetError>& error)>;

class ZentuNetTool {
 public:
  static constexpr double kTimeoutSeconds = 15.0;
  static void ZT_netPostWithUrl(const std::string& url, const Value& parameter, ZentuNetBlock block,
                                const std::string& session = {});
};

}  // namespace zentu
