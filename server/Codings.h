// Turning HTTP requests into parameters and replies into HTTP responses, in
// the coding each route's client speaks. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpTransport.h"
#include "server/Router.h"

namespace zentu::sandbox {

struct Target {
  std::string path;
  std::string query;
};
// The path and query of an absolute URL or an origin-form target ("/p?q").
Target splitTarget(std::string_view url);

// The request's parameters (an object); nothing and a reason when the body
// is malformed, larger than maxDecoded once inflated, or its JSON or form keys
// nest deeper than kReplyNestingLimit (checked before anything is built).
std::optional<Value> decodeParams(Coding coding, const HttpRequest& request, std::string_view query,
                                  std::size_t maxDecoded, std::string* error);

HttpResponse encodeReply(Coding coding, const Reply& reply);
// A 200 reply whose body no client of that coding can decode.
HttpResponse undecodableReply(Coding coding);
// A plain-text error reply (4xx/5xx).
HttpResponse errorReply(int status, std::string_view text);

// gunzip that gives up (nothing) once the output would exceed limit bytes.
std::optional<std::string> boundedGunzip(std::string_view data, std::size_t limit);

}  // namespace zentu::sandbox
