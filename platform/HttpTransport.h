// The one HTTP transport of the SDK.
//
// send() returns at once; the request runs on a worker thread (the real
// transport: libcurl with connection reuse) or is handed to a handler
// function (the in-process transport, used with the sandbox server's request
// handler). An optional decode step runs on the worker, before delivery.
// Completion always runs on the main queue that was current when send() was
// called. Transport failures (no reply: refused, time-out, DNS, reset) are
// reported apart from HTTP statuses: `failed` is set and `status` is 0.
//
// The process-wide transport is HttpTransport::shared(); tests and hosts may
// replace it with setShared() (kept across resets until replaced again).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace zentu {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  double timeoutSeconds = 60;
  bool followRedirects = true;  // web views follow redirects themselves
  // A reply body larger than this fails the exchange (kHttpErrorReplyTooLarge)
  // instead of filling memory; 0 means no bound.
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
  static constexpr std::size_t kDefaultMaxReplyBytes = 32u << 20;

  // First header of that name (case-insensitive), or nullptr.
  const std::string* header(const std::string& name) const;
};

struct HttpResponse {
  bool failed = false;        // no reply at all
  std::string errorMessage;   // why, when failed
  int errorCode = 0;          // transport error kind when failed (see HttpError)
  int status = 0;             // HTTP status when a reply came
  HttpHeaders headers;
  std::string body;
  std::string effectiveUrl;
  // Result of the decode step, when one was given and it produced a value.
  std::optional<Value> decoded;
  // Elapsed real time of the exchange, in seconds.
  double elapsed = 0;

  const std::string* header(const std::string& name) const;
};

enum HttpError {
  kHttpErrorNone = 0,
  kHttpErrorTimedOut = -1001,
  kHttpErrorCannotConnect = -1004,
  kHttpErrorCannotFindHost = -1003,
  kHttpErrorConnectionLost = -1005,
  kHttpErrorBadURL = -1000,
  kHttpErrorReplyTooLarge = -1103,
  kHttpErrorOther = -1,
};

class HttpTransport {
 public:
  using Completion = std::function<void(HttpResponse)>;
  // Runs on the worker with the raw reply (only when a reply came).
  using Decode = std::function<std::optional<Value>(const HttpResponse&)>;

  virtual ~HttpTransport() = default;
  virtual void send(HttpRequest request, Completion completion, Decode decode = {}) = 0;

  static std::shared_ptr<HttpTransport> shared();
  static void setShared(std::shared_ptr<HttpTransport> transport);
};

// libcurl on worker threads of its own. Every easy handle shares one
// connection cache (and DNS and TLS session caches), so connections are
// reused across workers. https is verified against the system's certificate
// store; only http and https are spoken, redirects included. The destructor
// waits for requests in flight (each is bounded by its time-out).
class CurlTransport final : public HttpTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  void send(HttpRequest request, Completion completion, Decode decode = {}) override;
  // Blocking form, on the calling thread (tools, the web view's fetcher, tests).
  static HttpResponse perform(const HttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Hands each request to a handler function on a worker thread (so ordering
// and threading match the real transport), then delivers on the main queue.
// The handler is called for one request at a time; an exception from it is
// reported as a transport failure (kHttpErrorOther). A reply with no
// effectiveUrl gets the request's URL.
class InProcessTransport final : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit InProcessTransport(Handler handler);
  void send(HttpRequest request, Completion completion, Decode decode = {}) override;
  // Requests seen so far, oldest first (tests assert on them).
  std::vector<HttpRequest> requests() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zentu
