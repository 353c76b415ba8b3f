/*
 * Adds a GET response cache, kept in memory and optionally on disk, in front of an HTTP transport.
 * send() looks up the request's URL and answers from a fresh entry on the main queue. Otherwise it
 * forwards to the inner transport, adding If-None-Match or If-Modified-Since when the entry can be
 * revalidated. The reply's completion renews the entry on a 304, stores a new cacheable 200, or
 * forgets a 200 that is no longer cacheable. Memory is an LRU list (lru_) with an index (index_)
 * from key to list position, and memoryUsage_ sums entry costs; lookup() falls back to the disk
 * store and promotes what it finds.
 */
#include "common/URLCache.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "common/kv/QNKVStorage.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The directives of a Cache-Control value, lower-cased, as name → argument ("" when none).
std::unordered_map<std::string, std::string> directives(const std::string* header) {
  std::unordered_map<std::string, std::string> out;
  if (!header) return out;
  std::string text = lower(*header);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto trim = [](std::string s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
      return s;
    };
    std::size_t eq = part.find('=');
    std::string name = trim(part.substr(0, eq));
    std::string arg = eq == std::string::npos ? "" : trim(part.substr(eq + 1));
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
    if (!name.empty()) out[name] = arg;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Seconds of a delta-seconds argument; -1 when it is not one.
double seconds(const std::string& arg) {
  // Only 1 to 10 plain digits count, so stod is exact and cannot throw: "60" gives 60, while "-1",
  // "1.5" or "" give -1.
  if (arg.empty() || arg.size() > 10 || arg.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stod(arg);
}

// The key is the URL alone; request headers play no part in it.
std::string cacheKey(const HttpRequest& request) { return "GET " + request.url; }

bool isGet(const HttpRequest& request) { return request.method == "GET"; }

// Replaces the value of the first header whose name matches case-insensitively, otherwise appends
// a new header.
void setHeader(HttpHeaders& headers, const std::string& name, const std::string& value) {
  for (auto& [n, v] : headers)
    if (lower(n) == lower(name)) {
      v = value;
      return;
    }
  headers.emplace_back(name, value);
}

}  // namespace

URLCache::URLCache(std::shared_ptr<HttpTransport> inner, std::size_t memoryCapacity, std::size_t diskCapacity,
                   const std::string& diskPath)
    : inner_(std::move(inner)), memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity) {
  // A disk store is opened only for a non-empty relative path without "..", under the data
  // folder's Caches directory, and only with a nonzero disk capacity. Otherwise disk_ stays empty
  // and the cache works in memory only.
  if (!diskPath.empty() && diskCapacity_ > 0 && diskPath.find("..") == std::string::npos && diskPath.front() != '/') {
    std::string folder = Runtime::dataFolder() + "/Caches/" + diskPath;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    disk_ = QNKVStorage::initWithPath(folder, QNKVStorageTypeSQLite);
    if (!disk_) logLine("URLCache: disk cache unavailable, memory only");
  }
}

URLCache::~URLCache() = default;

std::shared_ptr<URLCache> URLCache::installShared(std::size_t memoryCapacity, std::size_t diskCapacity,
                                                  const std::string& diskPath) {
  auto current = HttpTransport::shared();
  // An installed URLCache is unwrapped first, so installing twice replaces the cache rather than
  // stacking one on another.
  if (auto existing = std::dynamic_pointer_cast<URLCache>(current)) current = existing->inner();
  auto cache = std::make_shared<URLCache>(current, memoryCapacity, diskCapacity, diskPath);
  HttpTransport::setShared(cache);
  return cache;
}

std::size_t URLCache::currentDiskUsage() const {
  // A negative size from the store reads as 0.
  return disk_ ? static_cast<std::size_t>(std::max(0, disk_->getItemsSize())) : 0;
}

void URLCache::removeAllCachedResponses() {
  lru_.clear();
  index_.clear();
  memoryUsage_ = 0;
  if (disk_) disk_->removeAllItems();
}

// ---------------------------------------------------------------- storage

void URLCache::remember(const std::string& key, const Entry& entry) {
  // Any older copy is dropped first, so memoryUsage_ never counts a key twice.
  if (auto it = index_.find(key); it != index_.end()) {
    memoryUsage_ -= it->second->second.cost();
    lru_.erase(it->second);
    index_.erase(it);
  }
  // An entry above one eighth of memoryCapacity_ is not kept in memory at all, e.g. anything over
  // 512 KiB with a 4 MiB capacity; its older copy is still removed.
  if (entry.cost() > memoryCapacity_ / 8) return;
  lru_.emplace_front(key, entry);
  index_[key] = lru_.begin();
  memoryUsage_ += entry.cost();
  // Evicts from the back, the least recently used end, until the total fits.
  while (memoryUsage_ > memoryCapacity_ && !lru_.empty()) {
    memoryUsage_ -= lru_.back().second.cost();
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

std::optional<URLCache::Entry> URLCache::lookup(const std::string& key) {
  if (auto it = index_.find(key); it != index_.end()) {
    // A hit moves to the front without copying the list node.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
  }
  if (!disk_) return std::nullopt;
  auto bytes = disk_->getItemValueForKey(key);
  if (!bytes) return std::nullopt;
  auto entry = decode(*bytes);
  // An unreadable disk item is deleted so it is not decoded again on every lookup.
  if (!entry) {
    disk_->removeItemForKey(key);
    return std::nullopt;
  }
  remember(key, *entry);
  return entry;
}

void URLCache::store(const std::string& key, const Entry& entry) {
  remember(key, entry);
  if (!disk_) return;
  // An entry too large for disk also removes any earlier disk copy, so a stale body cannot be
  // served later.
  if (entry.cost() > diskCapacity_ / 8) {
    disk_->removeItemForKey(key);
    return;
  }
  disk_->saveItemWithKey(key, encode(entry));
  // Trimming walks the manifest: do it every few stores, not on each one.
  if (++storesSinceTrim_ >= 16) {
    storesSinceTrim_ = 0;
    disk_->removeItemsToFitSize(static_cast<std::int32_t>(diskCapacity_));
  }
}

void URLCache::forget(const std::string& key) {
  if (auto it = index_.find(key); it != index_.end()) {
    memoryUsage_ -= it->second->second.cost();
    lru_.erase(it->second);
    index_.erase(it);
  }
  if (disk_) disk_->removeItemForKey(key);
}

// Layout: the decimal length of the JSON metadata, a newline, the metadata, then the raw body, so
// the body needs no escaping.
std::string URLCache::encode(const Entry& entry) {
  Value headers = Value::array();
  for (const auto& [n, v] : entry.headers) headers.push_back(Value::array({n, v}));
  Value meta{{"status", entry.status},   {"url", entry.url},     {"storedAt", entry.storedAt},
             {"maxAge", entry.maxAge},   {"noCache", entry.noCache}, {"etag", entry.etag},
             {"lastModified", entry.lastModified}, {"headers", headers}};
  std::string text = meta.dump();
  return std::to_string(text.size()) + "\n" + text + entry.body;
}

std::optional<URLCache::Entry> URLCache::decode(const std::string& bytes) {
  try {
    std::size_t nl = bytes.find('\n');
    // The length prefix may be at most 12 characters, and the declared length must fit in the
    // bytes that follow. Any missing field or wrong type throws and yields nothing.
    if (nl == std::string::npos || nl > 12) return std::nullopt;
    std::size_t length = std::stoul(bytes.substr(0, nl));
    if (length > bytes.size() - nl - 1) return std::nullopt;
    Value meta = Value::parse(bytes.substr(nl + 1, length));
    Entry e;
    e.status = meta.at("status").get<int>();
    e.url = meta.at("url").get<std::string>();
    e.storedAt = meta.at("storedAt").get<double>();
    e.maxAge = meta.at("maxAge").get<double>();
    e.noCache = meta.at("noCache").get<bool>();
    e.etag = meta.at("etag").get<std::string>();
    e.lastModified = meta.at("lastModified").get<std::string>();
    for (const auto& h : meta.at("headers")) e.headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
    e.body = bytes.substr(nl + 1 + length);
    return e;
  } catch (...) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- policy

std::optional<URLCache::Entry> URLCache::entryFor(const HttpRequest& request, const HttpResponse& response,
                                                  double now) {
  // Only successful 200 replies to GET are stored, and not when either side says no-store or Vary
  // contains '*'.
  if (!isGet(request) || response.failed || response.status != 200) return std::nullopt;
  if (directives(request.header("Cache-Control")).count("no-store")) return std::nullopt;
  auto cc = directives(response.header("Cache-Control"));
  if (cc.count("no-store")) return std::nullopt;
  if (const std::string* vary = response.header("Vary"); vary && vary->find('*') != std::string::npos)
    return std::nullopt;
  Entry e;
  e.status = response.status;
  e.headers = response.headers;
  e.body = response.body;
  e.url = response.effectiveUrl.empty() ? request.url : response.effectiveUrl;
  e.storedAt = now;
  // s-maxage takes precedence; max-age is read only while maxAge is still below zero, which
  // includes an s-maxage that seconds() rejected.
  if (auto it = cc.find("s-maxage"); it != cc.end()) e.maxAge = seconds(it->second);
  if (e.maxAge < 0)
    if (auto it = cc.find("max-age"); it != cc.end()) e.maxAge = seconds(it->second);
  e.noCache = cc.count("no-cache") > 0;
  if (const std::string* etag = response.header("ETag")) e.etag = *etag;
  if (const std::string* lm = response.header("Last-Modified")) e.lastModified = *lm;
  // Nothing to serve it by: neither a lifetime nor a way to revalidate.
  if (e.maxAge <= 0 && e.etag.empty() && e.lastModified.empty()) return std::nullopt;
  return e;
}

HttpResponse URLCache::responseFrom(const Entry& entry) {
  HttpResponse r;
  r.status = entry.status;
  r.headers = entry.headers;
  r.body = entry.body;
  r.effectiveUrl = entry.url;
  return r;
}

void URLCache::send(HttpRequest request, Completion completion, Decode decode) {
  if (!isGet(request)) {
    inner_->send(std::move(request), std::move(completion), std::move(decode));
    return;
  }
  const std::string key = cacheKey(request);
  const double now = Runtime::clock().now();
  // A request carrying Cache-Control: no-cache skips the lookup entirely, so it goes out without
  // conditional headers; its reply can still be stored.
  const bool reload = directives(request.header("Cache-Control")).count("no-cache") > 0;
  std::optional<Entry> cached = reload ? std::nullopt : lookup(key);

  // A fresh entry is served with no network request. Example: storedAt 1000 and maxAge 60 serve
  // until now reaches 1060. Entries marked no-cache are always revalidated.
  if (cached && !cached->noCache && cached->maxAge > 0 && now - cached->storedAt < cached->maxAge) {
    ++stats_.hits;
    HttpResponse response = responseFrom(*cached);
    // Posting keeps the completion asynchronous, like a network reply, and decode runs there too.
    MainQueue::main().post([response = std::move(response), completion = std::move(completion),
                            decode = std::move(decode)]() mutable {
      if (decode) response.decoded = decode(response);
      if (completion) completion(std::move(response));
    });
    return;
  }

  // A stale entry with no validator is treated as a plain miss.
  bool revalidating = cached && (!cached->etag.empty() || !cached->lastModified.empty());
  if (revalidating) {
    if (!cached->etag.empty()) setHeader(request.headers, "If-None-Match", cached->etag);
    if (!cached->lastModified.empty()) setHeader(request.headers, "If-Modified-Since", cached->lastModified);
  }
  ++stats_.misses;
  // The completion holds only a weak reference; if the cache is destroyed first, nothing is stored
  // and the reply passes through unchanged.
  std::weak_ptr<URLCache> weak = weak_from_this();
  // A copy is kept because request is moved into the call, and entryFor needs the request as sent.
  HttpRequest sent = request;
  // The decode step must see the reply the caller gets: for a 304 that is the cached one.
  inner_->send(
      std::move(request),
      [weak, key, sent, cached, revalidating, completion = std::move(completion), decode](HttpResponse response) mutable {
        auto self = weak.lock();
        // A 304 counts as revalidated rather than as a miss. It restarts the entry's age, takes
        // any new max-age and ETag, and hands the caller the cached body with the network timing.
        if (self && revalidating && !response.failed && response.status == 304) {
          ++self->stats_.revalidated;
          --self->stats_.misses;
          Entry renewed = *cached;
          renewed.storedAt = Runtime::clock().now();
          auto cc = directives(response.header("Cache-Control"));
          if (auto it = cc.find("max-age"); it != cc.end()) renewed.maxAge = seconds(it->second);
          if (const std::string* etag = response.header("ETag")) renewed.etag = *etag;
          self->store(key, renewed);
          HttpResponse served = responseFrom(renewed);
          served.elapsed = response.elapsed;
          if (decode) served.decoded = decode(served);
          if (completion) completion(std::move(served));
          return;
        }
        if (self && !response.failed) {
          // A 200 that can no longer be cached removes the old entry so it is neither served nor
          // revalidated again.
          if (auto entry = entryFor(sent, response, Runtime::clock().now()))
            self->store(key, *entry);
          else if (response.status == 200)
            self->forget(key);
        }
        if (completion) completion(std::move(response));
      },
      [decode](const HttpResponse& response) -> std::optional<Value> {
        // The inner transport is not asked to decode a 304, since the cached body is decoded above
        // instead.
        if (!decode || response.status == 304) return std::nullopt;
        return decode(response);
      });
}

}  // namespace zentu
