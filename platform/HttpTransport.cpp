/*
 * Sends HTTP requests either through libcurl on a four-thread worker pool or through an in-process
 * handler. In both cases the reply is decoded on the worker thread and the completion is posted to
 * the main queue captured at send time. A process-wide, replaceable transport is kept behind a
 * mutex. The curl path reuses one easy handle per thread and shares connections, DNS and TLS
 * sessions through one share object. Each request must therefore unhook everything it pointed the
 * handle at before returning. Failures are reported inside the response, with status, headers,
 * body and decoded value cleared.
 */
#include "platform/HttpTransport.h"

#include <curl/curl.h>

#include <array>
#include <cmath>
#include <mutex>
#include <strings.h>

#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace zentu {
namespace {

// Matches the name without regard to case. The first match wins, and the pointer is valid only
// while the header list is unchanged.
const std::string* findHeader(const HttpHeaders& headers, const std::string& name) {
  for (const auto& [key, value] : headers)
    if (key.size() == name.size() && strncasecmp(key.c_str(), name.c_str(), name.size()) == 0) return &value;
  return nullptr;
}

void ensureCurl() {
  static std::once_flag once;
  // call_once runs curl_global_init exactly once, on whichever thread first needs curl, so the
  // global setup never races.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One connection, DNS and TLS-session cache for every handle of the process.
// Never destroyed: worker threads may still clean up handles at exit.
class Share {
 public:
  Share() {
    handle_ = curl_share_init();
    if (!handle_) return;
    // These locking callbacks let handles on several threads use the share at the same time.
    curl_share_setopt(handle_, CURLSHOPT_LOCKFUNC, &Share::lock);
    curl_share_setopt(handle_, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
    curl_share_setopt(handle_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(handle_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  CURLSH* handle() const { return handle_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // Each kind of shared data maps to one of the 16 mutexes by its enum value modulo 16.
    static_cast<Share*>(self)->mutexes_[static_cast<std::size_t>(data) % kLocks].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Share*>(self)->mutexes_[static_cast<std::size_t>(data) % kLocks].unlock();
  }
  static constexpr std::size_t kLocks = 16;
  CURLSH* handle_ = nullptr;
  std::array<std::mutex, kLocks> mutexes_;
};

Share& share() {
  // Allocated once and never freed, so the share and its mutexes outlive any thread-local handle
  // cleaned up at thread exit.
  static Share* s = new Share;
  return *s;
}

// One easy handle per thread, reset between requests (its caches survive).
struct ThreadHandle {
  CURL* handle = nullptr;
  ~ThreadHandle() {
    if (handle) curl_easy_cleanup(handle);
  }
};

CURL* threadHandle() {
  // Being thread_local, the slot frees the handle when its thread ends. A failed init leaves the
  // handle null, and init is tried again on the next call.
  thread_local ThreadHandle slot;
  if (!slot.handle) {
    ensureCurl();
    slot.handle = curl_easy_init();
  }
  return slot.handle;
}

struct BodySink {
  HttpResponse* response;
  std::size_t limit;  // 0: none
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  // The check never adds the two sizes, so it cannot overflow. With a limit of 100, 90 bytes held
  // and 20 arriving, 90 > 80 and the transfer stops.
  if (sink->limit && (n > sink->limit || sink->response->body.size() > sink->limit - n)) {
    sink->tooLarge = true;
    return 0;  // curl stops the transfer with a write error
  }
  sink->response->body.append(data, n);
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    response->headers.clear();  // a new reply (after a redirect or an interim 1xx)
    return size * count;
  }
  std::size_t colon = line.find(':');
  // Skips lines with no name before a colon, such as the blank line that ends the headers.
  if (colon == std::string_view::npos || colon == 0) return size * count;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Keeps names in their received case, and keeps duplicate headers in arrival order.
  response->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return size * count;
}

// Codes not listed here fall to kHttpErrorOther. Oversized replies are classified before this is
// consulted.
int errorKind(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return kHttpErrorTimedOut;
    case CURLE_COULDNT_CONNECT:
      return kHttpErrorCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kHttpErrorCannotFindHost;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kHttpErrorBadURL;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return kHttpErrorConnectionLost;
    default:
      return kHttpErrorOther;
  }
}

// Drops everything of a partial reply, so a failed response never carries a status, headers or
// body.
void markFailed(HttpResponse& response, int kind, std::string message) {
  response.failed = true;
  response.errorCode = kind;
  response.errorMessage = std::move(message);
  response.status = 0;
  response.headers.clear();
  response.body.clear();
  response.decoded.reset();
}

void runDecode(HttpResponse& response, const HttpTransport::Decode& decode) {
  if (response.failed || !decode) return;
  try {
    // The decoder runs on the worker thread and sees the whole response, including status and
    // headers.
    response.decoded = decode(response);
  } catch (...) {
    response.decoded.reset();  // a decoder that throws decodes nothing
  }
}

void deliver(const std::shared_ptr<MainQueue>& queue, HttpTransport::Completion completion, HttpResponse response) {
  // With no main queue or no completion, the response is dropped.
  if (!queue || !completion) return;
  queue->post([completion = std::move(completion), response = std::move(response)]() mutable {
    completion(std::move(response));
  });
}

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<HttpTransport>& sharedSlot() {
  static std::shared_ptr<HttpTransport> slot;
  return slot;
}

}  // namespace

const std::string* HttpRequest::header(const std::string& name) const { return findHeader(headers, name); }
const std::string* HttpResponse::header(const std::string& name) const { return findHeader(headers, name); }

// Creates the transport on first use. Each caller gets its own reference, so a transport replaced
// by setShared stays alive while a caller still holds it.
std::shared_ptr<HttpTransport> HttpTransport::shared() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_shared<CurlTransport>();
  return slot;
}

void HttpTransport::setShared(std::shared_ptr<HttpTransport> transport) {
  std::shared_ptr<HttpTransport> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = std::move(sharedSlot());
    sharedSlot() = std::move(transport);
  }
  // The old transport (and its workers) goes away outside the lock.
}

// ---------------------------------------------------------------- curl

struct CurlTransport::Impl {
  WorkerPool pool{4};
};

// Sets up curl's global state before any worker can need it.
CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) { ensureCurl(); }

CurlTransport::~CurlTransport() = default;

void CurlTransport::send(HttpRequest request, Completion completion, Decode decode) {
  // Captured on the caller's thread, so the reply goes to the main queue that is current at send
  // time.
  auto queue = MainQueue::mainPtr();
  impl_->pool.submit([request = std::move(request), completion = std::move(completion), decode = std::move(decode),
                      queue = std::move(queue)]() mutable {
    HttpResponse response = perform(request);
    runDecode(response, decode);
    deliver(queue, std::move(completion), std::move(response));
  });
}

HttpResponse CurlTransport::perform(const HttpRequest& request) {
  HttpResponse response;
  CURL* curl = threadHandle();
  if (!curl) {
    markFailed(response, kHttpErrorOther, "could not create an HTTP handle");
    return response;
  }
  // Clears every option the previous request on this thread set.
  curl_easy_reset(curl);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  bool ok = true;
  // Folds every setopt result into ok. A single failure skips the transfer and reports a set-up
  // failure.
  auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };

  // Joins the process-wide share when it exists. The options that follow allow only http and
  // https, both for the first URL and for redirects. They allow at most 10 redirects and turn on
  // peer and host certificate checks.
  if (share().handle()) set(curl_easy_setopt(curl, CURLOPT_SHARE, share().handle()));
  set(curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer));
  set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L));
  set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L));
  set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
  if (request.timeoutSeconds > 0) {
    // Rounds up to whole milliseconds and caps at the largest 32-bit long. For example, 0.0004
    // seconds becomes 1 ms rather than 0, which curl would take as no timeout.
    double ms = std::ceil(request.timeoutSeconds * 1000.0);
    long timeout = ms > 2147483647.0 ? 2147483647L : static_cast<long>(ms);
    set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout));
  }
  set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody));
  // The sink lives on this stack frame; the handle's pointer to it is cleared before returning.
  BodySink body{&response, request.maxReplyBytes};
  set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body));
  // Lets curl refuse a reply whose announced size is already too large. Replies without an
  // announced size are caught by the sink.
  if (request.maxReplyBytes)
    set(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes)));
  set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader));
  set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response));

  const std::string& method = request.method;
  if (method == "GET") {
    set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
  } else if (method == "HEAD") {
    set(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
  } else {
    // POST always sends a body, even an empty one. Any other method with a body sends it under its
    // own name through CUSTOMREQUEST. A PUT with no body sends none.
    if (method == "POST" || !request.body.empty()) {
      set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
      set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data()));
    }
    if (method != "POST") set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str()));
  }
  bool hasExpect = false;
  for (const auto& [name, value] : request.headers) {
    std::string line = name + ":" + (value.empty() ? std::string() : " " + value);
    // ("X-Empty", "") becomes "X-Empty;".
    if (value.empty()) line = name + ";";  // curl's form for a header with an empty value
    if (strcasecmp(name.c_str(), "Expect") == 0) hasExpect = true;
    headers = curl_slist_append(headers, line.c_str());
  }
  // A caller's own Expect header is kept as given.
  if (!hasExpect) headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
  set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));

  if (!ok) {
    // Reported as a bad URL whichever option failed.
    markFailed(response, kHttpErrorBadURL, "the request could not be set up");
  } else {
    CURLcode rc = curl_easy_perform(curl);
    // A body cut off by the sink ends the transfer with a write error. The size flag is therefore
    // checked before the curl code.
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
      markFailed(response, kHttpErrorReplyTooLarge,
                 "the reply is larger than " + std::to_string(request.maxReplyBytes) + " bytes");
    } else if (rc != CURLE_OK) {
      markFailed(response, errorKind(rc), errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    } else {
      // Status and effective URL are read only on success; a failed response keeps status 0.
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
      char* effective = nullptr;
      if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.effectiveUrl = effective;
    }
  }
  curl_off_t total = 0;
  // curl reports the total time in microseconds, and elapsed is in seconds. It is set for failed
  // requests as well.
  if (curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &total) == CURLE_OK)
    response.elapsed = static_cast<double>(total) / 1e6;
  // Nothing of this request may outlive it in the reused handle.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  // errorBuffer and the sink are locals of this call, and the response is moved out. The reused
  // handle must keep no pointer to any of them.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  // The list is freed only after the handle has stopped pointing at it.
  curl_slist_free_all(headers);
  return response;
}

// ---------------------------------------------------------------- in process

struct InProcessTransport::State {
  Handler handler;
  // Serialises handler calls even when the shared pool runs several sends at once. The other mutex
  // guards only the recorded requests.
  std::mutex handlerMutex;  // one request at a time through the handler
  mutable std::mutex mutex;
  std::vector<HttpRequest> requests;
};

// The state is shared with queued work, so the handler stays alive for requests still in flight
// after the transport is gone.
InProcessTransport::InProcessTransport(Handler handler) : state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
}

void InProcessTransport::send(HttpRequest request, Completion completion, Decode decode) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Recorded on the caller's thread before the work is queued, so requests() includes the
    // request as soon as send returns.
    state_->requests.push_back(request);
  }
  auto queue = MainQueue::mainPtr();
  WorkerPool::shared().submit([state = state_, request = std::move(request), completion = std::move(completion),
                               decode = std::move(decode), queue = std::move(queue)]() mutable {
    HttpResponse response;
    {
      std::lock_guard<std::mutex> lock(state->handlerMutex);
      try {
        if (state->handler) {
          // A handler exception becomes a failed response instead of escaping onto the worker
          // thread.
          response = state->handler(request);
        } else {
          markFailed(response, kHttpErrorCannotConnect, "no handler");
        }
      } catch (const std::exception& e) {
        markFailed(response, kHttpErrorOther, e.what());
      } catch (...) {
        markFailed(response, kHttpErrorOther, "the handler failed");
      }
    }
    if (response.failed) {
      // A handler that returns a failed response has its status forced to 0. A successful one
      // without an effective URL gets the request URL, as if no redirect had happened.
      response.status = 0;
    } else if (response.effectiveUrl.empty()) {
      response.effectiveUrl = request.url;
    }
    runDecode(response, decode);
    deliver(queue, std::move(completion), std::move(response));
  });
}

std::vector<HttpRequest> InProcessTransport::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Returns a copy, so callers can read it while sends continue.
  return state_->requests;
}

}  // namespace zentu
