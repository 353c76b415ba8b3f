// The sandbox's routing table: one route per path, each with the coding its
// client speaks, a handler, the shape of a refusal (for the refuse switch)
// and the keys whose values the request log must mask.
//
// Route files register into the router when the sandbox is built (see
// Routes.h); after that the table is read-only, so lookups need no lock.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

// How a path's requests and replies are coded, as its client expects.
enum class Coding {
  Publisher,  // scrambled JSON body, no gzip, both ways ("Content-Type" "text/html")
  Channel,    // scrambled JSON wrapped in gzip, both ways
  Plain,      // form POST or GET query in, plain JSON out
  Html,       // GET query in, an HTML page out
  Admin,      // JSON or form body in, JSON out; never switched
};

const char* codingName(Coding c);

// One request as a handler sees it.
struct Call {
  Sandbox& sandbox;
  const HttpRequest& request;
  std::string method;
  std::string path;
  Value params = Value::object();  // decoded body merged over the query
  double now = 0;

  // The parameter's "%@" text; "" when absent or null.
  std::string param(std::string_view key) const;
  bool has(std::string_view key) const;
};

struct Reply {
  int status = 200;
  Value body = Value::object();  // the reply of coded and JSON routes
  std::string page;              // Html routes: the document
  std::string contentType;       // overrides the coding's default
  HttpHeaders headers;

  static Reply json(Value v);
  static Reply html(std::string page, int status = 200);
  static Reply redirect(const std::string& location);
};

using Handler = std::function<Reply(Call&)>;

struct Route {
  std::string path;  // the whole URL path, e.g. "/sdkapiv3/login/dologin"
  Coding coding = Coding::Channel;
  Handler handler;
  // A forced refusal answers {statusKey: 0, messageKey: text}.
  std::string statusKey = "z";
  std::string messageKey = "x";
  // Request and reply keys masked in the request log and the console.
  std::vector<std::string> secretParams;
  std::vector<std::string> secretReplies;
  bool switchable = true;
};

class Router {
 public:
  // A second route for the same path replaces the first.
  void add(Route route);
  // A channel path ("/sdkapiv3/" + relative) with its refusal shape and masked keys.
  void addChannel(std::string_view relative, Coding coding, Handler handler, const char* statusKey,
                  const char* messageKey, std::vector<std::string> secretParams = {},
                  std::vector<std::string> secretReplies = {});
  const Route* find(std::string_view path) const;
  std::vector<std::string> paths() const;

 private:
  std::map<std::string, Route, std::less<>> routes_;
};

// The channel server's path prefix ("/sdkapiv3/" + relative path).
inline constexpr std::string_view kChannelPrefix = "/sdkapiv3/";
inline std::string channelPath(std::string_view relative) { return std::string(kChannelPrefix) + std::string(relative); }

}  // namespace zentu::sandbox
