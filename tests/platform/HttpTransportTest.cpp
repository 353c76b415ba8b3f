/*
 * Tests for the HTTP transports. A real httplib server runs on loopback in a background thread and
 * gives each path one behaviour: echo, error status, stall, slow or chunked body, redirect, or a
 * report of the client's port. exchange() sends through a transport and drives the main queue
 * until the completion has run. Tests check how CurlTransport, InProcessTransport, the shared
 * transport and header lookup map replies, failures and thread hand-offs into HttpResponse.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <condition_variable>
#include <thread>

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

// A real HTTP server on 127.0.0.1, on a port of the system's choosing.
// Without keep-alive every reply closes its connection, so the server stops at
// once; with it, idle connections are held for a second.
class LoopbackServer {
 public:
  // Each instance binds its own port, so a test can hold two of these at once, as the
  // connection-reuse test does.
  explicit LoopbackServer(bool keepAlive = false) {
    if (keepAlive) {
      // With a one-second idle timeout, a client that sends its next request quickly can reuse the
      // same connection.
      server_.set_keep_alive_timeout(1);
    } else {
      // One request per connection makes the server close each connection after its reply, so
      // nothing stays open when the server is stopped.
      server_.set_keep_alive_max_count(1);
    }
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Test", "one");
      res.set_content("hello", "text/plain");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      // The echoed headers come back as empty strings when absent, so tests can compare against ""
      // instead of checking for a missing key.
      Value v = {{"method", req.method},
                 {"body", req.body},
                 {"type", req.get_header_value("Content-Type")},
                 {"custom", req.get_header_value("X-Custom")},
                 {"expect", req.get_header_value("Expect")}};
      res.set_content(v.dump(), "application/json");
    };
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      // 64 * 1024 = 65536 bytes, which the size-bound test puts exactly one byte over or exactly
      // at the limit.
      std::string body(64 * 1024, 'x');
      if (req.has_param("chunked")) {
        res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          // The provider is called again with an offset advanced by what was written, so 65536
          // bytes go out in 16 chunks of 4096 before done() ends the stream.
          sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
          return true;
        });
      } else {
        res.set_content(body, "text/plain");
      }
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      // Each new connection gets a fresh client port, so equal port numbers across replies mean
      // one connection was reused.
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // The handler blocks until release() or 20 seconds, which makes the server silent for as
      // long as a client timeout test needs.
      waitForRelease();
      res.set_content("late", "text/plain");
    });
    server_.Get("/slow-body", [](const httplib::Request&, httplib::Response& res) {
      auto sent = std::make_shared<int>(0);
      res.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
        if (*sent == 3) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Three chunks, each sent about 30 ms after the one before, so the whole body reads
        // "part0;part1;part2;".
        std::string chunk = "part" + std::to_string((*sent)++) + ";";
        sink.write(chunk.data(), chunk.size());
        return true;
      });
    });
    server_.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
      auto sent = std::make_shared<bool>(false);
      res.set_chunked_content_provider("text/plain", [this, sent](size_t, httplib::DataSink& sink) {
        if (!*sent) {
          *sent = true;
          // The first call sends a partial body; the next call blocks before done(), so the reply
          // starts and then stalls halfway.
          sink.write("first;", 6);
          return true;
        }
        waitForRelease();
        sink.done();
        return true;
      });
    });
    // Port 0 semantics: the system picks a free port and bind_to_any_port returns it for url().
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks, so it runs on its own thread. The constructor then polls
    // is_running so that no test sends before the server accepts.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~LoopbackServer() {
    // Releasing first lets any handler still in waitForRelease return, so stop() and join() do not
    // wait out the 20-second limit.
    release();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  // The predicate guards against spurious wakeups and against release() having run before the wait
  // began.
  void waitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

// A loopback port nobody listens on.
int closedPort() {
  // Binding to port 0 makes the system hand out a free loopback port. Closing the socket without
  // listen() leaves that port with no listener, so a connect to it is refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

struct Outcome {
  std::optional<HttpResponse> response;
  bool onMainThread = false;
};

// Sends through the transport and runs the main queue until the completion ran.
Outcome exchange(HttpTransport& transport, HttpRequest request, HttpTransport::Decode decode = {}) {
  // The outcome is shared so that the completion writes to storage that does not depend on the
  // lambda's lifetime.
  auto outcome = std::make_shared<Outcome>();
  transport.send(
      std::move(request),
      [outcome](HttpResponse r) {
        outcome->onMainThread = MainQueue::main().isMainThread();
        outcome->response = std::move(r);
      },
      std::move(decode));
  // If the completion never runs within 30 seconds, EXPECT records a failure and the returned
  // outcome has no response, which the callers' ASSERT_TRUE then stops on.
  EXPECT_TRUE(MainQueue::main().runUntil([&] { return outcome->response.has_value(); }, 30));
  return *outcome;
}

class CurlTransportTest : public ::testing::Test {
 protected:
  LoopbackServer server;
  CurlTransport transport;
};

TEST_F(CurlTransportTest, PostDeliversStatusHeadersBodyAndDecodesOnTheWorker) {
  HttpRequest request;
  request.method = "POST";
  request.url = server.url("/echo");
  request.headers = {{"Content-Type", "text/html"}, {"X-Custom", "v 1"}};
  // The server echoes the Expect header, and the last check requires it to be empty, so the body
  // must be sent without a 100-continue handshake.
  request.body = std::string(5000, 'b');  // large enough that a client might ask for 100-continue
  request.timeoutSeconds = 10;
  std::atomic<bool> decodedOffMain{false};
  // The flag is atomic because the decoder runs on a worker thread while the test thread reads it
  // afterwards.
  auto outcome = exchange(transport, request, [&](const HttpResponse& r) -> std::optional<Value> {
    decodedOffMain = !MainQueue::main().isMainThread();
    return Value::parse(r.body);
  });
  ASSERT_TRUE(outcome.response);
  const HttpResponse& r = *outcome.response;
  EXPECT_TRUE(outcome.onMainThread);
  EXPECT_TRUE(decodedOffMain);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.status, 200);
  ASSERT_TRUE(r.header("content-type"));
  // Lookups with different case give the same header, so the name match ignores case.
  EXPECT_EQ(*r.header("CONTENT-TYPE"), "application/json");
  // With no redirect, the effective URL is the requested one unchanged.
  EXPECT_EQ(r.effectiveUrl, request.url);
  ASSERT_TRUE(r.decoded);
  EXPECT_EQ((*r.decoded)["method"], "POST");
  EXPECT_EQ((*r.decoded)["body"], request.body);
  EXPECT_EQ((*r.decoded)["type"], "text/html");
  EXPECT_EQ((*r.decoded)["custom"], "v 1");
  EXPECT_EQ((*r.decoded)["expect"], "");
}

TEST_F(CurlTransportTest, OtherMethodsCarryTheirBody) {
  for (const char* method : {"PUT", "DELETE"}) {
    HttpRequest request;
    request.method = method;
    request.url = server.url("/echo");
    request.body = "a=1";
    // perform() is called directly and synchronously, with no main queue involved.
    auto r = CurlTransport::perform(request);
    ASSERT_EQ(r.status, 200) << method;
    Value v = Value::parse(r.body);
    EXPECT_EQ(v["method"], method);
    EXPECT_EQ(v["body"], "a=1");
  }
}

TEST_F(CurlTransportTest, HttpErrorStatusIsAReplyNotATransportFailure) {
  HttpRequest request;
  request.url = server.url("/missing");
  // A 404 is still a reply: it is not marked failed, keeps its status and body, and goes through
  // the decoder.
  auto outcome = exchange(transport, request, [](const HttpResponse&) { return Value("decoded"); });
  ASSERT_TRUE(outcome.response);
  EXPECT_FALSE(outcome.response->failed);
  EXPECT_EQ(outcome.response->status, 404);
  EXPECT_EQ(outcome.response->body, "nope");
  EXPECT_TRUE(outcome.response->decoded) << "the decoder sees every reply";
}

TEST_F(CurlTransportTest, SilentServerTimesOut) {
  HttpRequest request;
  request.url = server.url("/stall");
  request.timeoutSeconds = 0.3;
  bool decoderRan = false;
  auto outcome = exchange(transport, request, [&](const HttpResponse&) {
    decoderRan = true;
    return std::optional<Value>();
  });
  // The handler is still blocked after the client gave up; releasing it frees the server thread.
  server.release();
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(outcome.response->failed);
  EXPECT_EQ(outcome.response->errorCode, kHttpErrorTimedOut);
  EXPECT_EQ(outcome.response->status, 0);
  EXPECT_FALSE(outcome.response->errorMessage.empty());
  // A transport failure has no reply, so the decoder is skipped.
  EXPECT_FALSE(decoderRan) << "no reply, nothing to decode";
}

TEST_F(CurlTransportTest, BodyThatStallsHalfWayTimesOutWithoutAPartialReply) {
  HttpRequest request;
  request.url = server.url("/stall-body");
  request.timeoutSeconds = 0.3;
  // The first chunk has arrived when the 0.3 s timeout hits, yet the result carries neither it nor
  // the 200 status.
  auto outcome = exchange(transport, request);
  server.release();
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(outcome.response->failed);
  EXPECT_EQ(outcome.response->errorCode, kHttpErrorTimedOut);
  EXPECT_EQ(outcome.response->status, 0);
  EXPECT_EQ(outcome.response->body, "");
}

TEST_F(CurlTransportTest, SlowBodyArrivesWhole) {
  HttpRequest request;
  request.url = server.url("/slow-body");
  // The body takes about 90 ms in total, well under the timeout, so the slow gaps between chunks
  // must not cut it short.
  request.timeoutSeconds = 20;
  auto outcome = exchange(transport, request);
  ASSERT_TRUE(outcome.response);
  EXPECT_FALSE(outcome.response->failed);
  EXPECT_EQ(outcome.response->body, "part0;part1;part2;");
}

// A reply above the request's bound fails whole, whether its length was
// announced or it came in chunks; at the bound it arrives.
TEST_F(CurlTransportTest, RepliesLargerThanTheBoundFail) {
  for (const char* path : {"/big", "/big?chunked=1"}) {
    HttpRequest request;
    request.url = server.url(path);
    // 65535 is one byte under the 65536-byte body, so both the announced-length and the chunked
    // reply must fail with an empty body.
    request.maxReplyBytes = 64 * 1024 - 1;
    auto outcome = exchange(transport, request);
    ASSERT_TRUE(outcome.response) << path;
    EXPECT_TRUE(outcome.response->failed) << path;
    EXPECT_EQ(outcome.response->errorCode, kHttpErrorReplyTooLarge) << path;
    EXPECT_EQ(outcome.response->body, "") << path;
    // A bound equal to the body size lets the whole reply through.
    request.maxReplyBytes = 64 * 1024;
    outcome = exchange(transport, request);
    ASSERT_TRUE(outcome.response) << path;
    EXPECT_FALSE(outcome.response->failed) << path << " " << outcome.response->errorMessage;
    EXPECT_EQ(outcome.response->body.size(), 64u * 1024) << path;
  }
}

TEST_F(CurlTransportTest, RefusedConnectionIsReportedAsCannotConnect) {
  HttpRequest request;
  // The URL targets a port with no listener, so the connection is refused and no HTTP status is
  // ever received.
  request.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  auto outcome = exchange(transport, request);
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(outcome.response->failed);
  EXPECT_EQ(outcome.response->errorCode, kHttpErrorCannotConnect);
  EXPECT_EQ(outcome.response->status, 0);
}

TEST_F(CurlTransportTest, BadAddressesFailWithoutSending) {
  // An empty URL, a string that is not a URL, and ftp and file schemes all fail with
  // kHttpErrorBadURL from perform().
  for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
    HttpRequest request;
    request.url = url;
    auto r = CurlTransport::perform(request);
    EXPECT_TRUE(r.failed) << url;
    EXPECT_EQ(r.errorCode, kHttpErrorBadURL) << url;
  }
}

TEST_F(CurlTransportTest, RedirectsAreFollowedOnlyWhenAsked) {
  HttpRequest request;
  request.url = server.url("/redirect");
  // followRedirects is left at its default here, and the 302 from /redirect is followed to /hello.
  auto followed = CurlTransport::perform(request);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "hello");
  EXPECT_EQ(followed.effectiveUrl, server.url("/hello"));
  ASSERT_TRUE(followed.header("x-test"));
  EXPECT_EQ(*followed.header("x-test"), "one");
  // Headers come from the final reply only, so the redirect's Location header is gone.
  EXPECT_FALSE(followed.header("location")) << "headers are the final reply's";

  // With following turned off, the 302 itself comes back with its Location header.
  request.followRedirects = false;
  auto stopped = CurlTransport::perform(request);
  EXPECT_EQ(stopped.status, 302);
  ASSERT_TRUE(stopped.header("Location"));
  EXPECT_EQ(*stopped.header("Location"), "/hello");
}

TEST_F(CurlTransportTest, ConnectionsAreReusedAcrossRequests) {
  LoopbackServer keepAliveServer(true);
  HttpRequest request;
  request.url = keepAliveServer.url("/port");
  std::set<std::string> ports;
  // With exactly one client port across four requests, every request went over the same kept-alive
  // connection.
  for (int i = 0; i < 4; ++i) {  // within the server's keep-alive limit
    auto outcome = exchange(transport, request);
    ASSERT_TRUE(outcome.response);
    ASSERT_EQ(outcome.response->status, 200);
    ports.insert(outcome.response->body);
  }
  EXPECT_EQ(ports.size(), 1u) << "one connection served every request";
}

TEST_F(CurlTransportTest, ThrowingDecoderDecodesNothing) {
  HttpRequest request;
  request.url = server.url("/hello");
  // The body "hello" makes Value::parse throw inside the decoder. The reply still arrives with
  // status 200, and only decoded stays empty.
  auto outcome = exchange(transport, request, [](const HttpResponse& r) { return Value::parse(r.body); });
  ASSERT_TRUE(outcome.response);
  EXPECT_EQ(outcome.response->status, 200);
  EXPECT_FALSE(outcome.response->decoded);
}

TEST_F(CurlTransportTest, CompletionGoesToTheQueueOfTheSender) {
  auto oldQueue = MainQueue::mainPtr();
  bool ran = false;
  HttpRequest request;
  request.url = server.url("/hello");
  // The completion is bound to the main queue that exists at send time, not to whichever queue is
  // main when the reply arrives.
  transport.send(request, [&](HttpResponse) { ran = true; });
  // Right after the reset, a new main queue is in place before the reply can be posted.
  Runtime::resetForTests();  // a new world: the reply belongs to the old one
  ASSERT_NE(MainQueue::mainPtr(), oldQueue);
  // The completion runs when the old queue is driven, and the new queue receives nothing.
  EXPECT_TRUE(oldQueue->runUntil([&] { return ran; }, 30));
  EXPECT_EQ(MainQueue::main().pendingCount(), 0u);
}

TEST(InProcessTransport, HandlerRunsOffTheMainThreadAndRepliesOnIt) {
  std::atomic<bool> handlerOffMain{false};
  InProcessTransport transport([&](const HttpRequest& req) {
    handlerOffMain = !MainQueue::main().isMainThread();
    HttpResponse r;
    r.status = 200;
    r.body = req.method + " " + req.body;
    return r;
  });
  HttpRequest request;
  request.method = "POST";
  request.url = "http://sandbox.test/sdkapiv3/login/dologin";
  request.body = "x1_2y";
  // The URL is never resolved; the in-process handler gets the request as given and builds the
  // reply itself.
  auto outcome = exchange(transport, request, [](const HttpResponse& r) { return Value(r.body); });
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(handlerOffMain);
  EXPECT_TRUE(outcome.onMainThread);
  EXPECT_EQ(outcome.response->body, "POST x1_2y");
  EXPECT_EQ(outcome.response->effectiveUrl, request.url);
  EXPECT_EQ(outcome.response->decoded, Value("POST x1_2y"));
  // requests() holds each request the handler received, in order, with its body intact.
  ASSERT_EQ(transport.requests().size(), 1u);
  EXPECT_EQ(transport.requests()[0].body, "x1_2y");
}

TEST(InProcessTransport, FailuresAndThrowingHandlersAreTransportFailures) {
  int calls = 0;
  InProcessTransport transport([&](const HttpRequest& req) -> HttpResponse {
    ++calls;
    // A handler exception becomes a failed reply with kHttpErrorOther instead of propagating.
    if (req.url == "throw") throw std::runtime_error("boom");
    HttpResponse r;
    r.failed = true;
    r.errorCode = kHttpErrorTimedOut;
    r.status = 500;  // ignored: a failure has no status
    return r;
  });
  bool decoderRan = false;
  auto decode = [&](const HttpResponse&) {
    decoderRan = true;
    return std::optional<Value>();
  };
  HttpRequest request;
  request.url = "throw";
  auto thrown = exchange(transport, request, decode);
  ASSERT_TRUE(thrown.response);
  EXPECT_TRUE(thrown.response->failed);
  EXPECT_EQ(thrown.response->errorCode, kHttpErrorOther);
  request.url = "timeout";
  auto failed = exchange(transport, request, decode);
  ASSERT_TRUE(failed.response);
  EXPECT_TRUE(failed.response->failed);
  EXPECT_EQ(failed.response->errorCode, kHttpErrorTimedOut);
  // A failed reply reports status 0 even though the handler set 500.
  EXPECT_EQ(failed.response->status, 0);
  EXPECT_FALSE(decoderRan);
  EXPECT_EQ(calls, 2);
}

TEST(HttpTransportShared, DefaultsToCurlAndKeepsAReplacementAcrossResets) {
  // With nothing set, shared() is a CurlTransport.
  EXPECT_NE(dynamic_cast<CurlTransport*>(HttpTransport::shared().get()), nullptr);
  auto fake = std::make_shared<InProcessTransport>([](const HttpRequest&) { return HttpResponse{}; });
  HttpTransport::setShared(fake);
  // A transport set by setShared stays installed across a runtime reset.
  Runtime::resetForTests();
  EXPECT_EQ(HttpTransport::shared(), fake);
  // Passing nullptr drops the replacement, and shared() falls back to a CurlTransport.
  HttpTransport::setShared(nullptr);
  EXPECT_NE(dynamic_cast<CurlTransport*>(HttpTransport::shared().get()), nullptr);
}

TEST(HttpHeaders, LookupIgnoresCase) {
  HttpRequest request;
  // Two headers differ only in case; lookup returns the first in list order, "a".
  request.headers = {{"Content-Type", "a"}, {"content-type", "b"}, {"X", "c"}};
  ASSERT_TRUE(request.header("CONTENT-type"));
  EXPECT_EQ(*request.header("CONTENT-type"), "a");
  // Only whole names match, so a prefix of a header name finds nothing.
  EXPECT_EQ(request.header("Content-Typ"), nullptr);
}

}  // namespace
}  // namespace zentu
