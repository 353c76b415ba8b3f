/*
 * Builds one Sandbox for a test and reaches it by one of three routes chosen at construction: a
 * direct handler call, an in-process transport drained on the main queue, or real HTTP through a
 * listener on a port the system picks. The sandbox's clock, its sleeps and the log are routed into
 * the fixture under one mutex, because the listener and the test read them from different threads.
 * channel, publisher and plain wrap raw with each client's body coding and a bearer header, and
 * keep session tokens from successful login replies, so later calls carry that session.
 */
#include "SandboxFixture.h"

#include <gtest/gtest.h>

#include "common/BodyCoding.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace zentu::sandbox::testing {

const char* viaName(Via via) {
  switch (via) {
    case Via::Direct: return "Direct";
    case Via::InProcess: return "InProcess";
    case Via::Http: return "Http";
  }
  return "?";
}

SandboxFixture::SandboxFixture(Via via, SandboxOptions options, ListenerLimits limits) : via_(via) {
  // Only a count left at its default is replaced with kTestPasswordIterations. A value the caller
  // set is kept.
  if (options.passwordIterations == SandboxOptions{}.passwordIterations) {
    options.passwordIterations = kTestPasswordIterations;
  }
  // Sandbox time reads clock_, and sleeps are only recorded in sleeps_, never waited out.
  options.now = [this] { return clock_.load(); };
  options.sleep = [this](double s) {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps_.push_back(s);
  };
  // Installed before create so creation messages are captured. It is cleared before the throw
  // because the sink captures this, and no destructor runs for an object whose constructor threw.
  setLogSink([this](std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.emplace_back(line);
  });
  std::string error;
  sandbox_ = Sandbox::create(std::move(options), &error);
  if (!sandbox_) {
    setLogSink({});
    throw std::runtime_error("sandbox not created: " + error);
  }
  if (via == Via::Http) {
    listener_ = std::make_unique<HttpListener>(*sandbox_, limits);
    // Port 0 lets the system choose a free port. url() then reads it from baseUrl.
    EXPECT_TRUE(listener_->bind(0, &error)) << error;
    listener_->start();
  } else if (via == Via::InProcess) {
    Sandbox* s = sandbox_.get();
    inProcess_ = std::make_shared<InProcessTransport>([s](const HttpRequest& r) { return s->handle(r); });
  }
}

SandboxFixture::~SandboxFixture() {
  // The listener stops before the sink is cleared, so its threads stop logging into this object
  // first.
  if (listener_) listener_->stop();
  setLogSink({});
}

std::vector<double> SandboxFixture::sleeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleeps_;
}

std::vector<std::string> SandboxFixture::logLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

bool SandboxFixture::logged(const std::string& text) const {
  for (const std::string& line : logLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string SandboxFixture::url(const std::string& path) const {
  // Without a listener the fixed base is never dialled: the Direct and InProcess routes do not use
  // it to connect.
  return (listener_ ? listener_->baseUrl() : std::string("http://127.0.0.1:8600")) + path;
}

HttpResponse SandboxFixture::send(HttpRequest request) {
  // Overrides any timeout the caller set on every route.
  request.timeoutSeconds = 20;
  switch (via_) {
    case Via::Direct:
      return sandbox_->handle(request);
    case Via::Http:
      return CurlTransport::perform(request);
    case Via::InProcess: {
      // Shared so the callback's copy stays valid. If runUntil gives up after 30 s, an empty
      // HttpResponse is returned.
      auto result = std::make_shared<std::optional<HttpResponse>>();
      inProcess_->send(std::move(request), [result](HttpResponse r) { *result = std::move(r); });
      EXPECT_TRUE(MainQueue::main().runUntil([&] { return result->has_value(); }, 30));
      return result->value_or(HttpResponse{});
    }
  }
  return {};
}

HttpResponse SandboxFixture::raw(const std::string& method, const std::string& path, std::string body,
                                 HttpHeaders headers) {
  HttpRequest r;
  r.method = method;
  r.url = url(path);
  r.body = std::move(body);
  r.headers = std::move(headers);
  r.followRedirects = false;
  return send(std::move(r));
}

namespace {
HttpHeaders withBearer(HttpHeaders headers, const std::string& session) {
  // An empty session sends no Authorization header at all, which the no-session tests rely on.
  if (!session.empty()) headers.emplace_back("Authorization", "Bearer " + session);
  return headers;
}
}  // namespace

std::optional<Value> SandboxFixture::channel(const std::string& relative, const Value& params) {
  auto body = body::encodeGzip(params);
  EXPECT_TRUE(body);
  HttpResponse r = raw("POST", "/sdkapiv3/" + relative, body.value_or(""),
                       withBearer({{"Content-Type", "text/html"}}, channelSession));
  if (r.failed) return std::nullopt;
  auto reply = body::decodeGzip(r.body);
  // A session is taken only from a reply with z == 1 and a "tk" field. It is also kept per account
  // name "b" in channelSessions.
  if (reply && reply->is_object() && valueInt(*reply, "z") == 1 && reply->contains("tk")) {
    channelSession = normalized(*reply, "tk");
    channelSessions[normalized(*reply, "b")] = channelSession;
  }
  return reply;
}

std::optional<Value> SandboxFixture::publisher(const std::string& path, const Value& params) {
  // Paths under /sdkmini/ carry miniSession, and every other path carries publisherSession.
  bool mini = path.rfind("/sdkmini/", 0) == 0;
  HttpResponse r = raw("POST", path, body::encode(params),
                       withBearer({{"Content-Type", "text/html"}}, mini ? miniSession : publisherSession));
  if (r.failed) return std::nullopt;
  auto reply = body::decode(r.body);
  if (reply && reply->is_object() && path == "/sdkstandard/login/index" && valueInt(*reply, "a") == 1) {
    publisherSession = normalized((*reply)["c"], "token");
  }
  if (reply && reply->is_object() && path == "/sdkmini/login/dologin" && valueInt(*reply, "z") == 1) {
    miniSession = normalized(*reply, "d");
  }
  return reply;
}

std::optional<Value> SandboxFixture::plain(const std::string& relative, const Value& params, const std::string& method) {
  std::string form = formEncode(params);
  HttpResponse r = method == "GET"
                       ? raw("GET", "/sdkapiv3/" + relative + (form.empty() ? "" : "?" + form), "",
                             withBearer({}, channelSession))
                       : raw("POST", "/sdkapiv3/" + relative, form,
                             withBearer({{"Content-Type", "application/x-www-form-urlencoded"}}, channelSession));
  if (r.failed) return std::nullopt;
  // Parses without throwing. A body that is not JSON gives nullopt, the same as a failed request.
  Value v = Value::parse(r.body, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

Value SandboxFixture::admin(const std::string& action, const Value& params) {
  // Null params send "{}", so an action without arguments still posts a JSON object.
  std::string body = params.is_null() ? std::string("{}") : params.dump();
  HttpResponse r = raw("POST", "/sandbox/admin/" + action, body, {{"Content-Type", "application/json"}});
  Value v = Value::parse(r.body, nullptr, false);
  return v.is_discarded() ? Value() : v;
}

Value SandboxFixture::login(const std::string& user, const std::string& password, const std::string& game) {
  // Sends a fixed set of device and channel fields with every login. A successful reply updates
  // channelSession through channel().
  auto r = channel("login/dologin", {{"z", user}, {"b", password}, {"c", "3"}, {"d", game}, {"e", "IDFA"},
                                     {"f", "cps001"}, {"x", "2001"}});
  return r.value_or(Value());
}

}  // namespace zentu::sandbox::testing
