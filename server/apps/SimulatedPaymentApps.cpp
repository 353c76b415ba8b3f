/*
 * Stands in for payment apps on the device. install registers URL handlers for the Alipay and
 * WeChat schemes. Each handoff address is parsed, sent as a JSON POST to the sandbox's
 * /sandbox/apps endpoints, and the reply is reported to the game through the return handler.
 * Handlers and the transport callback hold only weak pointers, taken from the shared pointer the
 * object keeps to itself in self_. finish is the common exit: it logs, calls onReturn_, and
 * returns the application to the foreground when handle sent it to the background.
 */
#include "server/apps/SimulatedPaymentApps.h"

#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Log.h"

namespace zentu::sandbox::apps {

namespace {

// The query of an address ("" when it has none), without a fragment.
std::string queryOf(const std::string& url) {
  std::size_t q = url.find('?');
  if (q == std::string::npos) return {};
  std::string query = url.substr(q + 1);
  std::size_t hash = query.find('#');
  if (hash != std::string::npos) query.resize(hash);
  return query;
}

// The host of "scheme://host/...", lower-cased.
std::string hostOf(const std::string& url) {
  std::size_t s = url.find("://");
  if (s == std::string::npos) return {};
  std::size_t start = s + 3;
  std::size_t end = url.find_first_of("/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

// Every byte pair is compared wherever the first difference lies, so the time depends only on the
// length.
bool constantTimeEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// Both values go through percentEscape before joining, and parseAlipayRequestURL reads them back
// with formDecode.
std::string alipayRequestURL(const std::string& orderString, const std::string& fromScheme) {
  return std::string(kAlipayScheme) + "://alipayclient/?fromAppUrlScheme=" + percentEscape(fromScheme) +
         "&orderString=" + percentEscape(orderString);
}

std::optional<AlipayRequest> parseAlipayRequestURL(const std::string& url) {
  if (hostOf(url) != "alipayclient") return std::nullopt;
  Value q = formDecode(queryOf(url));
  AlipayRequest r;
  r.orderString = normalized(q, "orderString");
  r.fromScheme = normalized(q, "fromAppUrlScheme");
  // An address without orderString is not a request, while fromAppUrlScheme may be empty.
  if (r.orderString.empty()) return std::nullopt;
  return r;
}

std::optional<Value> alipayResultFromReturnURL(const std::string& url) {
  if (hostOf(url) != "safepay") return std::nullopt;
  Value q = formDecode(queryOf(url));
  // Without resultStatus the address is not treated as a payment result.
  if (!q.is_object() || !zentu::find(q, "resultStatus")) return std::nullopt;
  Value r = Value::object();
  r["resultStatus"] = normalized(q, "resultStatus");
  r["memo"] = normalized(q, "memo");
  r["result"] = normalized(q, "result");
  // Bytes that are not text are not a result (and could not be logged or sent on).
  try {
    (void)r.dump();
  } catch (...) {
    return std::nullopt;
  }
  return r;
}

bool verifyAlipayResult(const Value& result, const std::string& key) {
  std::string text = normalized(result, "result");
  std::size_t at = text.rfind("&sign=");
  if (at == std::string::npos) return false;
  // The signature is everything after the last "&sign=", and it must equal the hex HMAC-SHA256 of
  // the text before it under key. For "a=1&sign=…", the signed text is "a=1".
  return constantTimeEqual(text.substr(at + 6), hmacSha256Hex(key, text.substr(0, at)));
}

std::shared_ptr<SimulatedPaymentApps> SimulatedPaymentApps::install(std::string sandboxBaseUrl,
                                                                    ReturnHandler onReturn,
                                                                    std::shared_ptr<HttpTransport> transport) {
  std::shared_ptr<SimulatedPaymentApps> apps(new SimulatedPaymentApps());
  while (!sandboxBaseUrl.empty() && sandboxBaseUrl.back() == '/') sandboxBaseUrl.pop_back();
  apps->base_ = std::move(sandboxBaseUrl);
  apps->onReturn_ = std::move(onReturn);
  apps->transport_ = std::move(transport);
  apps->self_ = apps;
  std::weak_ptr<SimulatedPaymentApps> weak = apps;
  for (const char* scheme : {kAlipayScheme, kWeixinScheme}) {
    std::string app = scheme;
    // Each handler captures which app it stands for and only a weak pointer, so a registered
    // handler does not keep the object alive.
    Application::shared().setURLHandler(scheme, [weak, app](const std::string& url) {
      if (auto self = weak.lock()) self->handle(app, url);
    });
  }
  return apps;
}

void SimulatedPaymentApps::handle(const std::string& app, const std::string& url) {
  // Counted before parsing, so rejected addresses count too.
  ++handoffs_;
  if (switchesApplication_) Application::shared().enterBackground();
  AppReturn result;
  result.app = app;
  Value body = Value::object();
  std::string path;
  if (app == kAlipayScheme) {
    auto request = parseAlipayRequestURL(url);
    if (!request) {
      result.state = "error";
      result.message = "not an Alipay payment request";
      finish(result);
      return;
    }
    body["order"] = request->orderString;
    if (!request->fromScheme.empty()) body["scheme"] = request->fromScheme;
    path = "/sandbox/apps/alipay";
  } else {
    // Any address not on the Alipay scheme is treated as WeChat and must carry a prepayid.
    Value q = formDecode(queryOf(url));
    std::string prepay = normalized(q, "prepayid");
    if (prepay.empty()) {
      result.state = "error";
      result.message = "not a WeChat payment address";
      finish(result);
      return;
    }
    body["prepayid"] = prepay;
    path = "/sandbox/apps/weixin";
  }
  // Abandon reports back without contacting the sandbox. Cancel and pay are both sent and differ
  // only in the action field.
  if (action_ == AppAction::Abandon) {
    result.state = "abandoned";
    finish(result);
    return;
  }
  body["action"] = action_ == AppAction::Cancel ? "cancel" : "pay";

  HttpRequest request;
  request.method = "POST";
  request.url = base_ + path;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump();
  request.timeoutSeconds = 15;
  // A transport given to install takes precedence over the shared one.
  auto transport = transport_ ? transport_ : HttpTransport::shared();
  std::weak_ptr<SimulatedPaymentApps> weak = self_;
  transport->send(std::move(request), [weak, app](HttpResponse response) {
    auto self = weak.lock();
    if (!self) return;
    AppReturn r;
    r.app = app;
    Value reply = Value::parse(response.body, nullptr, false);
    // A transport failure, a body that does not parse to a JSON object, or ok not true all report
    // error. The message is the transport's if it failed, else the reply's error field, else "bad
    // reply".
    if (response.failed || reply.is_discarded() || !reply.is_object() || !valueBool(reply, "ok")) {
      r.state = "error";
      r.message = response.failed ? response.errorMessage
                                  : (reply.is_object() ? normalized(reply, "error") : std::string("bad reply"));
      if (reply.is_object()) r.reply = reply;
      self->finish(r);
      return;
    }
    // On success, the sandbox's state, memo and returnUrl are passed on together with the whole
    // reply.
    r.state = normalized(reply, "state");
    r.message = normalized(reply, "memo");
    r.url = normalized(reply, "returnUrl");
    r.reply = reply;
    self->finish(r);
  });
}

void SimulatedPaymentApps::finish(const AppReturn& result) {
  logLine("sandbox apps: " + result.app + " returns to the game (" + result.state + ")");
  if (onReturn_) onReturn_(result);
  if (switchesApplication_) Application::shared().enterForeground();
}

}  // namespace zentu::sandbox::apps
