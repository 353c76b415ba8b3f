/*
 * handle runs each request through one pipeline: route lookup, method check, decoding, an optional
 * switch, an occasional prune, the handler under the work lock, then encoding and a request-log
 * entry. create opens storage, registers every route group and seeds an empty database; reset
 * reseeds under the work lock. The work lock is a recursive mutex with a per-thread depth, so
 * outsideWorkLock can tell whether it is held exactly once. Base URL, notice and update address
 * sit behind their own settings mutex.
 */
#include "server/Sandbox.h"

#include <chrono>
#include <thread>

#include "common/ValueHelpers.h"
#include "platform/Log.h"
#include "server/Accounts.h"
#include "server/Codings.h"
#include "server/Routes.h"

namespace zentu::sandbox {

// "warning" is accepted as well as "warn"; any other name, including a different case, gives
// nullopt.
std::optional<LogLevel> logLevelFromName(std::string_view name) {
  if (name == "error") return LogLevel::Error;
  if (name == "warn" || name == "warning") return LogLevel::Warn;
  if (name == "info") return LogLevel::Info;
  if (name == "debug") return LogLevel::Debug;
  return std::nullopt;
}

std::string maskPhone(std::string_view phone) {
  // Counts bytes: "12345678901" becomes "123…", and three bytes or fewer are returned whole.
  return phone.size() <= 3 ? std::string(phone) : std::string(phone.substr(0, 3)) + "…";
}

Sandbox::Sandbox(SandboxOptions options)
    : options_(std::move(options)), requestLog_(options_.requestLogSize) {
  if (!options_.now) {
    // The defaults are filled in so that now() and sleep() can call the functions without checking
    // them; the default now is wall-clock seconds since the epoch, as a double.
    options_.now = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
  if (!options_.sleep) {
    options_.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
  }
  baseUrl_ = options_.baseUrl;
  notice_ = options_.notice;
  updateUrl_ = options_.updateUrl;
}

Sandbox::~Sandbox() = default;

std::unique_ptr<Sandbox> Sandbox::create(SandboxOptions options, std::string* error) {
  std::unique_ptr<Sandbox> s(new Sandbox(std::move(options)));
  // error is passed on to Storage::open; if it yields no storage, create returns nothing.
  s->storage_ = Storage::open(s->options_.databasePath, error);
  if (!s->storage_) return nullptr;
  for (const RouteGroup& g : routeGroups()) g.registrar(*s);
  for (const Switch& sw : s->options_.switches) s->switches_.add(sw);
  try {
    // Seeds go into a database without accounts: a new one (or one just reset).
    if (s->options_.seed && !s->storage_->queryOne("SELECT id FROM accounts LIMIT 1")) {
      for (const RouteGroup& g : routeGroups())
        if (g.seed) g.seed(*s);
    }
  } catch (const std::exception& e) {
    // A throwing seed fails create as a whole, with the exception's text in error.
    if (error) *error = std::string("cannot seed the database: ") + e.what();
    return nullptr;
  }
  return s;
}

int& Sandbox::workDepth() {
  // thread_local ties the depth to the calling thread rather than to the Sandbox; only lockWork
  // and unlockWork change it.
  thread_local int depth = 0;
  return depth;
}

void Sandbox::lockWork() {
  work_.lock();
  ++workDepth();
}

void Sandbox::unlockWork() {
  --workDepth();
  work_.unlock();
}

void Sandbox::reset() {
  // Holding the work lock keeps handlers out while rows are deleted and reseeded; because the
  // mutex is recursive, a handler can call reset.
  WorkLock lock(*this);
  storage_->clearAll();
  if (options_.seed) {
    for (const RouteGroup& g : routeGroups())
      if (g.seed) g.seed(*this);
  }
  switches_.clear();
  for (const Switch& sw : options_.switches) switches_.add(sw);
  requestLog_.clear();
  {
    std::lock_guard<std::mutex> settings(settingsMutex_);
    // baseUrl_ is left as it is, unlike the notice and the update address.
    notice_ = options_.notice;
    updateUrl_ = options_.updateUrl;
  }
  log(LogLevel::Info, "reset: every stored row deleted" + std::string(options_.seed ? ", seed accounts restored" : ""));
}

double Sandbox::now() const { return options_.now(); }
void Sandbox::sleep(double seconds) const { options_.sleep(seconds); }

std::string Sandbox::baseUrl() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return baseUrl_;
}
void Sandbox::setBaseUrl(std::string url) {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  baseUrl_ = std::move(url);
}
NoticeSetting Sandbox::notice() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return notice_;
}
void Sandbox::setNotice(NoticeSetting notice) {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  notice_ = std::move(notice);
}
std::string Sandbox::updateUrl() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return updateUrl_;
}
void Sandbox::setUpdateUrl(std::string url) {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  updateUrl_ = std::move(url);
}

void Sandbox::log(LogLevel level, std::string_view text) const {
  // Levels compare by value, so with logLevel Info (2) a Debug (3) line is dropped and a Warn (1)
  // line passes.
  if (static_cast<int>(level) > static_cast<int>(options_.logLevel)) return;
  std::string line = "sandbox: ";
  line += text;
  logLine(line);
}

long long Sandbox::pruneExpired() {
  // Tables whose rows only matter for a while, with their time column.
  static const std::pair<const char*, const char*> kRetained[] = {{"sms_codes", "created_at"}, {"login_log", "at"}};
  double at = now();
  // Example: with the default retention of 604800 seconds and a current time of 1000000, rows at
  // or before 395200 are deleted.
  double cutoff = at - options_.retentionSeconds;
  // The request log has its own mutex, so it is trimmed before the work lock is taken.
  requestLog_.dropBefore(cutoff);
  long long deleted = 0;
  bool more = false;
  {
    WorkLock lock(*this);
    // Each table loses at most kPruneBatch rows inside one transaction. A count that reaches the
    // batch size means rows may remain, and accounts::prune is given &more to report the same.
    storage_->transaction([&] {
      for (const auto& [table, column] : kRetained) {
        long long n = storage_->deleteSome(table, std::string(column) + " <= ?", {cutoff}, kPruneBatch);
        deleted += n;
        more = more || n >= kPruneBatch;
      }
      deleted += accounts::prune(*this, kPruneBatch, &more);
    });
  }
  // A full batch leaves the rest to the next request rather than holding up this one.
  if (more) nextPrune_.store(at);
  if (deleted > 0) log(LogLevel::Debug, "pruned " + std::to_string(deleted) + " expired rows");
  return deleted;
}

namespace {
// Keys are top-level names, or "outer.inner" for one level of nesting.
Value maskKeys(const Value& v, const std::vector<std::string>& keys) {
  if (!v.is_object() || keys.empty()) return v;
  Value out = v;
  for (const std::string& k : keys) {
    Value* holder = &out;
    std::string key = k;
    // Only the first dot splits, so "a.b.c" looks for "b.c" inside "a". A missing or non-object
    // outer key skips that entry.
    std::size_t dot = k.find('.');
    if (dot != std::string::npos) {
      auto outer = out.find(k.substr(0, dot));
      if (outer == out.end() || !outer->is_object()) continue;
      holder = &*outer;
      key = k.substr(dot + 1);
    }
    auto it = holder->find(key);
    // Null values stay null; any other value is replaced by maskSecret of its text form.
    if (it != holder->end() && !it->is_null()) *it = maskSecret(valueText(*it));
  }
  return out;
}
}  // namespace

Value Sandbox::maskRequest(const Route& route, const Value& params) const { return maskKeys(params, route.secretParams); }
Value Sandbox::maskReply(const Route& route, const Value& reply) const { return maskKeys(reply, route.secretReplies); }

HttpResponse Sandbox::handle(const HttpRequest& request) {
  auto started = std::chrono::steady_clock::now();
  Target target = splitTarget(request.url);
  RequestLogEntry entry;
  entry.at = now();
  entry.method = request.method;
  entry.path = target.path;

  // Every return path goes through finish, which fills in status and timing, writes the log line
  // and adds the entry. A dropped response is recorded as status 0.
  auto finish = [&](HttpResponse response) {
    entry.status = response.failed ? 0 : response.status;
    entry.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.2f ms", entry.milliseconds);
    std::string line = entry.method + " " + entry.path + " " +
                       (response.failed ? std::string("dropped") : std::to_string(response.status)) + " " + timing;
    if (!entry.note.empty()) line += " (" + entry.note + ")";
    // 404 is logged at Info; other statuses of 400 and above are logged at Warn.
    log(response.status >= 400 && response.status != 404 ? LogLevel::Warn : LogLevel::Info, line);
    // Requests to "/" and anything under "/sandbox/" stay out of the request log. The entry is
    // moved here, so finish must run only once per request.
    if (entry.path.rfind("/sandbox/", 0) != 0 && entry.path != "/") requestLog_.add(std::move(entry));
    return response;
  };

  const Route* route = router_.find(target.path);
  if (!route) {
    entry.note = "no such path";
    return finish(errorReply(404, "sandbox: no such path"));
  }
  entry.coding = codingName(route->coding);
  if (request.method != "GET" && request.method != "POST" && request.method != "HEAD") {
    entry.note = "method not allowed";
    return finish(errorReply(405, "sandbox: method not allowed"));
  }
  std::string error;
  // Decoding happens outside the work lock and is capped at maxDecodedBody; a failure gives a 400
  // carrying the decoder's message.
  auto params = decodeParams(route->coding, request, target.query, options_.maxDecodedBody, &error);
  if (!params) {
    entry.note = "malformed request: " + error;
    return finish(errorReply(400, "sandbox: malformed request: " + error));
  }
  // Only the masked parameters are kept in the entry; the unmasked ones go on to the handler.
  entry.request = maskRequest(*route, *params);

  if (route->switchable) {
    // Routes whose switchable is false are never switched. A switch returned for this path decides
    // the outcome before the handler runs, except Delay, which sleeps and then falls through to
    // the handler.
    if (auto sw = switches_.take(target.path)) {
      entry.note = std::string("switch ") + switchActionName(sw->action);
      switch (sw->action) {
        case SwitchAction::Drop: {
          HttpResponse dropped;
          dropped.failed = true;
          dropped.errorCode = kHttpErrorConnectionLost;
          dropped.errorMessage = "connection dropped by a sandbox switch";
          return finish(dropped);
        }
        case SwitchAction::Undecodable:
          return finish(undecodableReply(route->coding));
        case SwitchAction::Refuse: {
          std::string message = sw->message.empty() ? "沙盒开关：请求被拒绝" : sw->message;
          // Html routes refuse with a 503 page, so the switch's message is not used for them.
          if (route->coding == Coding::Html) {
            return finish(encodeReply(route->coding, Reply::html("<!doctype html><title>refused</title>", 503)));
          }
          Value body = Value::object();
          // The refusal follows the route's shape: with the default keys the body is {"z": 0, "x":
          // message}.
          body[route->statusKey] = 0;
          body[route->messageKey] = message;
          entry.reply = body;
          return finish(encodeReply(route->coding, Reply::json(body)));
        }
        case SwitchAction::Delay:
          sleep(sw->seconds);
          break;
      }
    }
  }

  double at = now();
  double due = nextPrune_.load();
  // nextPrune_ starts at 0, so the first request prunes. The compare-exchange lets only one of
  // several racing threads win, and that thread moves the due time 60 seconds ahead.
  if (at >= due && nextPrune_.compare_exchange_strong(due, at + 60)) {
    try {
      pruneExpired();
    } catch (const std::exception& e) {
      log(LogLevel::Error, std::string("pruning failed: ") + e.what());
    }
  }

  // Handlers see the time read here, which is after any delay switch has slept.
  Call call{*this, request, request.method, target.path, std::move(*params), at};
  Reply reply;
  try {
    // The handler runs under the work lock. Any std::exception becomes a 500, and its text is kept
    // in the note and in the log.
    WorkLock lock(*this);
    reply = route->handler(call);
  } catch (const std::exception& e) {
    entry.note = std::string("handler failed: ") + e.what();
    log(LogLevel::Error, target.path + ": " + e.what());
    return finish(errorReply(500, "sandbox: internal error"));
  }
  if (route->coding == Coding::Html) {
    // Html replies are logged by size only, for example "(HTML page, 512 bytes)".
    entry.reply = Value("(HTML page, " + std::to_string(reply.page.size()) + " bytes)");
  } else {
    entry.reply = maskReply(*route, reply.body);
  }
  // Encoding runs after the try block ends, so the work lock has already been released.
  return finish(encodeReply(route->coding, reply));
}

}  // namespace zentu::sandbox
