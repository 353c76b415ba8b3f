// The shared URL cache against a real HTTP server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "common/URLCache.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

// Counts the requests each path received; the body says which request answered.
class CachingServer {
 public:
  CachingServer() {
    // Caps each connection at one request, so the server closes the connection after every reply.
    server_.set_keep_alive_max_count(1);
    // Wraps each handler so the per-path counter goes up before the handler runs; n is that count,
    // starting at 1, and it goes into the body.
    auto route = [this](const char* path, std::function<void(const httplib::Request&, httplib::Response&, int n)> f) {
      server_.Get(path, [this, path, f](const httplib::Request& req, httplib::Response& res) {
        // The map is filled before the server starts, so this only increments an existing atomic
        // and never inserts from a server thread.
        int n = ++hits_[path];
        f(req, res, n);
      });
    };
    // Sixty-second lifetime: the cache may answer from memory until the clock passes that.
    route("/fresh", [](const httplib::Request&, httplib::Response& res, int n) {
      res.set_header("Cache-Control", "max-age=60");
      res.set_content("fresh#" + std::to_string(n), "text/plain");
    });
    // Has a validator but no lifetime; when the request sends back the same ETag the reply is an
    // empty 304, so the body must come from the cache.
    route("/etag", [](const httplib::Request& req, httplib::Response& res, int n) {
      res.set_header("ETag", "\"v1\"");
      if (req.get_header_value("If-None-Match") == "\"v1\"") {
        res.status = 304;
        return;
      }
      res.set_content("etag#" + std::to_string(n), "text/plain");
    });
    // no-store wins over the max-age in the same header, so nothing may be kept.
    route("/nostore", [](const httplib::Request&, httplib::Response& res, int n) {
      res.set_header("Cache-Control", "no-store, max-age=60");
      res.set_content("nostore#" + std::to_string(n), "text/plain");
    });
    // Neither lifetime nor validator, so there is nothing to reuse later.
    route("/plain", [](const httplib::Request&, httplib::Response& res, int n) {
      res.set_content("plain#" + std::to_string(n), "text/plain");
    });
    // Port 0 style binding picks any free loopback port; url() builds addresses from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind return, so the join can finish.
  ~CachingServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Only meant for the four preset paths; operator[] on another path would insert a new counter.
  int hits(const std::string& path) { return hits_[path].load(); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Fixed key set built before the server thread starts; std::map never moves its nodes, so the
  // atomics stay valid while handlers run.
  std::map<std::string, std::atomic<int>> hits_ = [] {
    std::map<std::string, std::atomic<int>> m;
    for (const char* path : {"/fresh", "/etag", "/nostore", "/plain"}) m[path] = 0;
    return m;
  }();
};

class URLCacheTest : public ::testing::Test {
 protected:
  // Without a disk argument every cache uses the same folder name, which is what lets a second
  // cache find what the first one stored.
  std::shared_ptr<URLCache> makeCache(std::size_t memory = URLCache::kDefaultMemoryCapacity,
                                      const std::string& disk = "nsurlcache") {
    return std::make_shared<URLCache>(std::make_shared<CurlTransport>(), memory, URLCache::kDefaultDiskCapacity, disk);
  }
  // GETs the path through the cache; the body of the reply.
  std::string get(URLCache& cache, const std::string& path, HttpHeaders headers = {}) {
    HttpRequest request;
    request.url = server.url(path);
    request.headers = std::move(headers);
    std::optional<HttpResponse> reply;
    // The callback only stores the reply; it runs while the main queue is pumped below.
    cache.send(request, [&](HttpResponse r) { reply = std::move(r); });
    // Pumps the main queue until the reply arrives, giving up after the limit of 30.
    EXPECT_TRUE(MainQueue::main().runUntil([&] { return reply.has_value(); }, 30));
    // A timeout gives empty text, so the test's own comparison fails instead of dereferencing an
    // empty optional.
    if (!reply) return "";
    EXPECT_FALSE(reply->failed) << reply->errorMessage;
    EXPECT_EQ(reply->status, 200);
    return reply->body;
  }
  // Moves the manual clock forward from its current time, which is how max-age expiry is reached
  // without waiting.
  void advanceClock(double seconds) { Runtime::manualClock()->set(Runtime::clock().now() + seconds); }

  CachingServer server;
};

// At 59 seconds the entry is still fresh, so no request goes out; at 61 in total it has expired
// and the server answers with its second body.
TEST_F(URLCacheTest, AFreshReplyIsServedWithoutARequestUntilItsMaxAgeRunsOut) {
  auto cache = makeCache();
  EXPECT_EQ(get(*cache, "/fresh"), "fresh#1");
  advanceClock(59);
  // This is the only cache hit in the test, hence hits equal to 1 below.
  EXPECT_EQ(get(*cache, "/fresh"), "fresh#1");
  EXPECT_EQ(server.hits("/fresh"), 1);
  advanceClock(2);
  EXPECT_EQ(get(*cache, "/fresh"), "fresh#2");
  EXPECT_EQ(server.hits("/fresh"), 2);
  EXPECT_EQ(cache->stats().hits, 1u);
}

// Both gets reach the server; the second gets a 304 and the cache serves the first body again.
TEST_F(URLCacheTest, AReplyWithAnETagIsRevalidatedAndA304AnswersFromTheCache) {
  auto cache = makeCache();
  EXPECT_EQ(get(*cache, "/etag"), "etag#1");
  EXPECT_EQ(get(*cache, "/etag"), "etag#1");
  EXPECT_EQ(server.hits("/etag"), 2) << "without a lifetime every use asks the server";
  EXPECT_EQ(cache->stats().revalidated, 1u);
}

// Each path is fetched twice and must reach the server both times; nothing is stored, so memory
// use stays at zero.
TEST_F(URLCacheTest, NoStoreAndUncacheableRepliesAlwaysGoToTheServer) {
  auto cache = makeCache();
  for (const char* path : {"/nostore", "/plain"}) {
    get(*cache, path);
    get(*cache, path);
    EXPECT_EQ(server.hits(path), 2) << path;
  }
  EXPECT_EQ(cache->stats().hits, 0u);
  EXPECT_EQ(cache->currentMemoryUsage(), 0u);
}

TEST_F(URLCacheTest, ARequestAskingForNoCacheBypassesAFreshEntry) {
  auto cache = makeCache();
  get(*cache, "/fresh");
  // The no-cache request header forces a trip to the server even though the stored entry is fresh,
  // so the second body comes back.
  EXPECT_EQ(get(*cache, "/fresh", {{"Cache-Control", "no-cache"}}), "fresh#2");
}

TEST_F(URLCacheTest, TheDiskPartOutlivesTheCacheObject) {
  get(*makeCache(), "/fresh");
  // A new cache (a new process, as far as memory goes) over the same folder.
  auto second = makeCache();
  // A new cache starts with empty memory.
  EXPECT_EQ(second->currentMemoryUsage(), 0u);
  // Served from the shared disk folder, so the server count stays at 1.
  EXPECT_EQ(get(*second, "/fresh"), "fresh#1");
  EXPECT_EQ(server.hits("/fresh"), 1);
}

TEST_F(URLCacheTest, MemoryStaysWithinItsCapacity) {
  // A 4096-byte memory limit with an empty disk name.
  auto cache = makeCache(/*memory=*/4096, /*disk=*/"");
  get(*cache, "/fresh");
  get(*cache, "/etag");
  EXPECT_LE(cache->currentMemoryUsage(), 4096u);
  // At least one of the two replies must fit and stay in memory.
  EXPECT_GT(cache->currentMemoryUsage(), 0u);
}

TEST_F(URLCacheTest, InstallingTwiceNeverStacksCaches) {
  auto inner = std::make_shared<CurlTransport>();
  HttpTransport::setShared(inner);
  // The second install must wrap the original transport, not the first cache, so caches never wrap
  // caches.
  auto first = URLCache::installShared();
  auto second = URLCache::installShared();
  EXPECT_EQ(second->inner(), inner);
  EXPECT_EQ(HttpTransport::shared(), second);
  // Clears the shared transport so later tests do not pick up this cache.
  HttpTransport::setShared(nullptr);
}

}  // namespace
}  // namespace zentu
