// URLCache: the shared HTTP cache of GET replies, in front of the process's
// HttpTransport, as the channel start-up installs it (memory 4 MiB, disk 32 MiB
// in the data folder's "Caches/nsurlcache").
//
// What is kept, and for how long, follows the replies' own headers:
//  - only GET requests answered 200 are stored; a request or reply saying
//    "Cache-Control: no-store", and a reply with "Vary: *", are never stored;
//  - "max-age=N" (or "s-maxage") makes a reply fresh for N seconds of the
//    runtime clock: a fresh reply is answered from the cache without a request;
//  - a stale reply (or one marked "no-cache", or one without max-age) that has
//    an "ETag" or "Last-Modified" is revalidated with "If-None-Match" /
//    "If-Modified-Since": a 304 answers from the cache and renews it; anything
//    else replaces (or, when not storable, drops) the stored reply;
//  - a request that sets "Cache-Control: no-cache" always goes to the network.
// Memory holds recent replies up to its capacity (least recently used out
// first); the disk part is a QNKVStorage trimmed to its capacity. A reply
// larger than an eighth of a capacity is not kept in that part. Unreadable
// disk entries are dropped, never served.
//
// Threads: send() and the cache's own state are main-queue only (the cache is
// consulted in send() and filled in the completion, both on the main queue);
// the inner transport does the I/O on its workers.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/HttpTransport.h"

namespace zentu {

class QNKVStorage;

class URLCache : public HttpTransport, public std::enable_shared_from_this<URLCache> {
 public:
  static constexpr std::size_t kDefaultMemoryCapacity = 4194304;
  static constexpr std::size_t kDefaultDiskCapacity = 33554432;
  static constexpr const char* kDefaultDiskPath = "nsurlcache";

  // A cache in front of `inner`. diskPath is relative to "<data folder>/Caches"
  // ("" or a path that cannot be opened: memory only).
  URLCache(std::shared_ptr<HttpTransport> inner, std::size_t memoryCapacity, std::size_t diskCapacity,
           const std::string& diskPath);
  ~URLCache() override;

  // Puts a cache with these capacities in front of the current shared transport
  // and makes it the shared transport. Installing again replaces the earlier
  // cache (never stacks one cache on another).
  static std::shared_ptr<URLCache> installShared(std::size_t memoryCapacity = kDefaultMemoryCapacity,
                                                 std::size_t diskCapacity = kDefaultDiskCapacity,
                                                 const std::string& diskPath = kDefaultDiskPath);

  void send(HttpRequest request, Completion completion, Decode decode = {}) override;

  std::size_t memoryCapacity() const { return memoryCapacity_; }
  std::size_t diskCapacity() const { return diskCapacity_; }
  std::size_t currentMemoryUsage() const { return memoryUsage_; }
  std::size_t currentDiskUsage() const;
  const std::shared_ptr<HttpTransport>& inner() const { return inner_; }
  void removeAllCachedResponses();

  // Counters for tests and logs.
  struct Stats {
    std::uint64_t hits = 0;           // answered from the cache without a request
    std::uint64_t revalidated = 0;    // answered from the cache after a 304
    std::uint64_t misses = 0;         // went to the network
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Entry {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::string url;
    double storedAt = 0;
    double maxAge = -1;  // seconds; -1: none given
    bool noCache = false;
    std::string etag;
    std::string lastModified;
    std::size_t cost() const { return body.size() + url.size() + 256; }
  };

  std::optional<Entry> lookup(const std::string& key);
  void store(const std::string& key, const Entry& entry);
  void forget(const std::string& key);
  void remember(const std::string& key, const Entry& entry);
  static std::optional<Entry> entryFor(const HttpRequest& request, const HttpResponse& response, double now);
  static std::string encode(const Entry& entry);
  static std::optional<Entry> decode(const std::string& bytes);
  static HttpResponse responseFrom(const Entry& entry);

  std::shared_ptr<HttpTransport> inner_;
  std::size_t memoryCapacity_;
  std::size_t diskCapacity_;
  std::shared_ptr<QNKVStorage> disk_;
  std::list<std::pair<std::string, Entry>> lru_;  // front: most recent
  std::unordered_map<std::string, std::list<std::pair<std::string, Entry>>::iterator> index_;
  std::size_t memoryUsage_ = 0;
  std::size_t storesSinceTrim_ = 0;
  Stats stats_;
};

}  // namespace zentu
