// A sandbox for one test: in-memory database, a manual sandbox clock, a
// recording sleeper, captured log lines, and requests sent one of three
// ways: straight to the handler, through the in-process transport, or over
// real HTTP on a loopback port.
//
// Like the SDK, the fixture holds the sessions its logins hand out (the
// channel token, the publisher token, the mini session) and sends each as a
// bearer token on the paths of its server; tests may set them by hand.
// Password hashes are cheap unless the test sets their cost.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"

namespace zentu::sandbox::testing {

enum class Via { Direct, InProcess, Http };
const char* viaName(Via via);

class SandboxFixture {
 public:
  explicit SandboxFixture(Via via = Via::Direct, SandboxOptions options = {}, ListenerLimits limits = {});
  ~SandboxFixture();

  Sandbox& sandbox() { return *sandbox_; }
  Via via() const { return via_; }
  int port() const { return listener_ ? listener_->port() : 0; }
  void advance(double seconds) { clock_.store(clock_.load() + seconds); }
  double now() const { return clock_.load(); }
  std::vector<double> sleeps() const;
  std::vector<std::string> logLines() const;
  bool logged(const std::string& text) const;

  std::string url(const std::string& path) const;
  HttpResponse send(HttpRequest request);
  HttpResponse raw(const std::string& method, const std::string& path, std::string body,
                   HttpHeaders headers = {});
  // Coded requests; nothing when the reply does not decode (or no reply came).
  std::optional<Value> channel(const std::string& relative, const Value& params);
  std::optional<Value> publisher(const std::string& path, const Value& params);
  // Form POST (or GET) with a JSON reply.
  std::optional<Value> plain(const std::string& relative, const Value& params, const std::string& method = "POST");
  Value admin(const std::string& action, const Value& params);

  // A password login on the channel side; the reply as decoded.
  Value login(const std::string& user, const std::string& password = "sandbox123", const std::string& game = "1001");

  // The sessions sent as bearer tokens ("" sends none).
  std::string channelSession;
  // The channel session of each user's last login; actAs() sends that user's ("" for none).
  std::map<std::string, std::string> channelSessions;
  void actAs(const std::string& user) { channelSession = user.empty() ? std::string() : channelSessions[user]; }
  std::string publisherSession;
  std::string miniSession;

  // The password hash cost of the fixture's sandboxes unless the test sets one.
  static constexpr int kTestPasswordIterations = 1000;

 private:
  Via via_;
  std::atomic<double> clock_{1700000000.0};
  mutable std::mutex mutex_;
  std::vector<double> sleeps_;
  std::vector<std::string> log_;
  std::unique_ptr<Sandbox> sandbox_;
  std::unique_ptr<HttpListener> listener_;
  std::shared_ptr<InProcessTransport> inProcess_;
};

}  // namespace zentu::sandbox::testing
