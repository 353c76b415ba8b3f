// The channel layer's plain client: form-encoded POST (or GET with the pairs
// as the query) whose reply is plain JSON. A reply counts when its status is
// 200..299, its content type is JSON, "text/html", "text/javascript" or
// missing with an empty body, and it parses (an empty body gives null).
// Everything else calls failure, logged as "error = <error>" (POST) or
// "<error>" (GET). Exactly one callback runs, on the main queue, except for
// an unknown method value, which sends nothing and calls nothing.
// One shared instance per world; call from the main queue.
#pragma once

#include <functional>
#include <string>

#include "channel/core/NetWorkManager.h"
#include "platform/Value.h"

namespace zentu {

class PyxSdpNetTool {
 public:
  using Success = std::function<void(const Value& json)>;
  using Failure = std::function<void(const QNNetError& error)>;
  enum Method { POST = 0, GET = 1 };
  static constexpr double kTimeoutSeconds = 60;

  static PyxSdpNetTool& sharedTool();

  void requestWithURLString(const std::string& url, const Value& parameters, int method, Success success,
                            Failure failure);
  // POST to SerVerURL() + path.
  void PostWithURLString(const std::string& path, const Value& parameters, Success success, Failure failure);
};

}  // namespace zentu
