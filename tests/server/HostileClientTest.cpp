// The listener and the request decoding against clients that misbehave on
// purpose: deep nesting in every body coding, too many or too large headers,
// slow heads and bodies, pipelining, half-closed connections, bytes that are
// not UTF-8, and many slow clients at once. Each must end in a 4xx or a
// closed connection, and a normal request is still answered within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "LoopbackClient.h"
#include "SandboxFixture.h"
#include "common/BodyCoding.h"
#include "common/Gzip.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

ListenerLimits tightLimits() {
  ListenerLimits limits;
  limits.readTimeoutSeconds = 0.5;
  limits.keepAliveSeconds = 2;
  return limits;
}

std::string deepJson(std::size_t depth) {
  return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::string request(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::string& extraHeaders = "") {
  std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
  if (!body.empty() || method == "POST") r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

std::string statusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A login with a one-second deadline: the sandbox still serves others.
void expectServedWithinASecond(SandboxFixture& f) {
  HttpRequest r;
  r.method = "POST";
  r.url = f.url("/sdkapiv3/login/dologin");
  r.headers = {{"Content-Type", "text/html"}};
  r.body = *body::encodeGzip({{"z", "adult01"}, {"b", "sandbox123"}, {"c", "3"}, {"d", "1001"}});
  r.timeoutSeconds = 1;
  HttpResponse reply = CurlTransport::perform(r);
  ASSERT_FALSE(reply.failed) << reply.errorMessage;
  auto decoded = body::decodeGzip(reply.body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ((*decoded)["z"], 1);
}

TEST(HostileClients, EachBadRequestGetsA4xxAndOthersAreStillServed) {
  const std::size_t deep = 100000;
  std::string formKey = "a";
  for (int i = 0; i < 2000; ++i) formKey += "[]";
  std::string manyHeaders;
  for (int i = 0; i < 1000; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* status;  // the reply's status line starts with this
  } cases[] = {
      {"gzip-coded body nesting 100,000 arrays",
       request("POST", "/sdkapiv3/login/dologin", *gzip::compress(body::scramble(deepJson(deep)))), "HTTP/1.1 400"},
      {"publisher-coded body nesting 30,000 arrays (the coding's size limit comes first beyond)",
       request("POST", "/sdkstandard/login/index", body::scramble(deepJson(30000))), "HTTP/1.1 400"},
      {"admin JSON nesting 100,000 arrays",
       request("POST", "/sandbox/admin/notice", deepJson(deep), "Content-Type: application/json\r\n"), "HTTP/1.1 400"},
      {"form body with a key nesting 2,000 levels",
       request("POST", "/sdkapiv3/Sdkhome/yzm", formKey + "=1", "Content-Type: application/x-www-form-urlencoded\r\n"),
       "HTTP/1.1 400"},
      {"admin form body with a key nesting 2,000 levels",
       request("POST", "/sandbox/admin/notice", formKey + "=1", "Content-Type: application/x-www-form-urlencoded\r\n"),
       "HTTP/1.1 400"},
      {"query with a key nesting 2,000 levels", request("GET", "/sdkapiv3/Agreement/xieyi?" + formKey + "=1"),
       "HTTP/1.1 400"},
      {"1,000 header lines", request("GET", "/sdkapiv3/Agreement/xieyi", "", manyHeaders), "HTTP/1.1 431"},
      {"one header line of 100 KB", request("GET", "/sdkapiv3/Agreement/xieyi", "", "X-Big: " + std::string(100000, 'b') + "\r\n"),
       "HTTP/1.1 431"},
      {"a head of 67 KB in short lines",
       request("GET", "/sdkapiv3/Agreement/xieyi", "", [] {
         std::string h;
         for (int i = 0; i < 95; ++i) h += "X-H" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
         return h;
       }()),
       "HTTP/1.1 431"},
      {"a chunked body", "POST /sdkapiv3/login/dologin HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 411"},
      {"a body over the size limit announced", request("POST", "/sdkapiv3/login/dologin", "", "Content-Length: 99999999\r\n"),
       "HTTP/1.1 4"},
      {"two different Content-Lengths", "POST /sdkapiv3/login/dologin HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       "HTTP/1.1 400"},
      {"a form body of 20 KB is a normal request",
       request("POST", "/sdkapiv3/Sdkhome/yzm", "sj=13912345678&type=8&pad=" + std::string(20000, 'p'),
               "Content-Type: application/x-www-form-urlencoded\r\n"),
       "HTTP/1.1 200"},
  };
  SandboxFixture f(Via::Http, {}, tightLimits());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply = rawExchange(f.port(), c.bytes);
    EXPECT_EQ(statusLine(reply).rfind(c.status, 0), 0u) << statusLine(reply).substr(0, 80);
    expectServedWithinASecond(f);
  }
  EXPECT_TRUE(f.logged("nest deeper than 64 levels") || f.logged("nested deeper than 64 levels"));
  EXPECT_TRUE(f.logged("more than 100 header lines"));
}

TEST(HostileClients, PipelinedAndHalfClosedRequestsAreAllAnswered) {
  SandboxFixture f(Via::Http, {}, tightLimits());
  std::string page = request("GET", "/sdkapiv3/Agreement/xieyi");
  // Three requests in one write: three replies, in order, on the same connection.
  std::string three = page + request("GET", "/sdkapiv3/User/yinsi") + request("GET", "/no/such/path");
  LoopbackClient pipelined(f.port());
  ASSERT_TRUE(pipelined.send(three));
  std::string replies = pipelined.receive("sandbox: no such path");
  EXPECT_EQ(count(replies, "HTTP/1.1 200"), 2u);
  EXPECT_NE(replies.find("HTTP/1.1 404"), std::string::npos);
  EXPECT_LT(replies.find("HTTP/1.1 200"), replies.find("HTTP/1.1 404"));

  // A client that sends its requests and closes its side still gets every reply.
  std::string halfClosed = rawExchange(f.port(), page + page, /*halfClose=*/true);
  EXPECT_EQ(count(halfClosed, "HTTP/1.1 200"), 2u);
  EXPECT_EQ(halfClosed.find("<recv timed out>"), std::string::npos);
  // A half-closed connection whose request is not complete is closed without a reply.
  EXPECT_EQ(rawExchange(f.port(), "GET /sdkapiv3/Agreement/xieyi HTTP/1.1\r\nHost:", true), "");
  expectServedWithinASecond(f);
}

TEST(HostileClients, SlowHeadsAndBodiesAreCutOffWhileOthersAreServed) {
  SandboxFixture f(Via::Http, {}, tightLimits());
  struct Case {
    const char* name;
    std::string prefix;   // sent at once
    std::string trickle;  // then one byte every 50 ms
  } cases[] = {
      {"a head that trickles in", "P", "OST /sdkapiv3/login/dologin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: abcdefghijklmnop\r\n\r\n"},
      {"a body that trickles in", "POST /sdkapiv3/login/dologin HTTP/1.1\r\nContent-Length: 40\r\n\r\n",
       "0123456789012345678901234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twenty slow clients at once, each sending a byte every 50 ms: none may
    // hold the listener, and each is cut off at the deadline for its request.
    std::vector<std::unique_ptr<LoopbackClient>> slow;
    for (int i = 0; i < 20; ++i) {
      slow.push_back(std::make_unique<LoopbackClient>(f.port()));
      slow.back()->send(c.prefix);
    }
    bool cutOff = false;
    for (std::size_t i = 0; i < c.trickle.size() && !cutOff; ++i) {
      for (auto& s : slow) cutOff |= !s->send(c.trickle.substr(i, 1));
      if (i == 5) expectServedWithinASecond(f);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& s : slow) {
      std::string reply = s->receiveAll();
      EXPECT_EQ(reply.find("<recv timed out>"), std::string::npos);
      EXPECT_TRUE(reply.empty() || reply.rfind("HTTP/1.1 408", 0) == 0) << statusLine(reply);
    }
    expectServedWithinASecond(f);
  }
}

TEST(HostileClients, TheConsoleShowsRequestsThatHeldBytesThatAreNotUtf8) {
  SandboxFixture f(Via::Http);
  for (const char* query : {"?z=%FF", "?z=%C3%28&y=%ED%A0%80", "?%FE%FF=1"}) {
    EXPECT_EQ(f.raw("GET", std::string("/sdkapiv3/Agreement/xieyi") + query, "").status, 200) << query;
  }
  f.raw("POST", "/sdkapiv3/Sdkhome/yzm", "sj=%FF%FE&type=8", {{"Content-Type", "application/x-www-form-urlencoded"}});
  HttpResponse console = f.raw("GET", "/", "");
  EXPECT_EQ(console.status, 200);
  EXPECT_NE(console.body.find("\xEF\xBF\xBD"), std::string::npos);  // shown as U+FFFD
  EXPECT_EQ(f.raw("GET", "/sandbox/admin/state", "").status, 200);
}

}  // namespace
