// The sandbox server: the publisher server's and the channel server's paths
// in one request handler, with SQLite storage, switches, a request log and a
// console.
//
// handle() is a plain function from request to response: the HTTP listener
// (HttpListener) calls it for real connections, and InProcessTransport can
// call it directly. It may be called from many threads at once; route
// handlers run one at a time (one work lock), decoding and encoding outside
// it, and a handler lets go of the lock around slow work that touches no
// shared state (password hashing: outsideWorkLock).
//
// Time is the sandbox's own: options.now (tests drive it), defaulting to the
// system clock. Delays of the delay switch go through options.sleep.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpTransport.h"
#include "server/RequestLog.h"
#include "server/Router.h"
#include "server/Storage.h"
#include "server/Switches.h"

namespace zentu::sandbox {

using NowFunction = std::function<double()>;

inline constexpr double kMinRetentionSeconds = 60;

// A phone number as log lines show it: its first three digits and "…".
std::string maskPhone(std::string_view phone);
using SleepFunction = std::function<void(double seconds)>;

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };
std::optional<LogLevel> logLevelFromName(std::string_view name);

struct NoticeSetting {
  bool enabled = true;
  long long status = 0;  // 1: shown on every login; other values: once per id
  long long id = 1;
  std::string content = "欢迎使用沙盒服务器。这是一条测试公告。";
};

struct SandboxOptions {
  std::string databasePath = ":memory:";
  bool seed = true;
  // Every SMS code is this text when set; random six digits otherwise.
  std::string fixedSmsCode;
  LogLevel logLevel = LogLevel::Info;
  NowFunction now;      // default: system time
  SleepFunction sleep;  // default: real sleep
  // Address this sandbox is reached at (links in replies); the listener sets it.
  std::string baseUrl = "http://127.0.0.1";
  // Password of the seeded accounts (published in the README).
  std::string seedPassword = "sandbox123";
  // Key of the signed web pages' sign (the shipped key by default).
  std::string webSignKey = "myzntmv@!quk";
  // Daily play time of minors and of flagged accounts, in seconds.
  double playLimitSeconds = 3600;
  // A heartbeat never counts for more than this many seconds of play.
  double heartbeatCreditSeconds = 240;
  double smsCodeLifetime = 300;
  // Wrong tries that burn an SMS code; codes sent per phone and to all phones within a minute.
  int smsCodeTries = 5;
  int smsPerPhonePerMinute = 5;
  int smsPerMinute = 60;
  // Cost of new password hashes (PBKDF2-HMAC-SHA256 iterations).
  int passwordIterations = 600000;
  // Signs, publisher and mini tokens end this long after they were issued;
  // channel sessions this long after their last heartbeat.
  double signLifetime = 86400;
  // Failed password logins allowed per account, and per client address,
  // within loginFailureWindow; after that each try waits twice as long as the
  // last (from one second up to loginDelayMax) before a password is checked.
  int loginFreeFailures = 5;
  int loginFreeFailuresPerAddress = 30;
  double loginFailureWindow = 900;
  double loginDelayMax = 900;
  NoticeSetting notice;
  std::string updateUrl;  // empty: no update offered
  std::vector<Switch> switches;
  std::size_t requestLogSize = 200;
  // SMS codes, login records and request-log entries older than this are
  // deleted (checked once a minute of sandbox time, as requests come).
  double retentionSeconds = 7 * 86400;
  // Largest request body after gunzip.
  std::size_t maxDecodedBody = 4u << 20;
};

class Sandbox {
 public:
  // Opens (creating and migrating) the database and, when seeding is on and
  // it holds no accounts yet, seeds it. Nothing and a message when the
  // database cannot be used.
  static std::unique_ptr<Sandbox> create(SandboxOptions options, std::string* error);
  ~Sandbox();

  HttpResponse handle(const HttpRequest& request);

  // Deletes every stored row, reseeds (when seeding is on), clears the
  // switches and the request log and restores the configured notice and update address.
  void reset();

  double now() const;
  void sleep(double seconds) const;
  const SandboxOptions& options() const { return options_; }
  Storage& storage() { return *storage_; }
  Router& router() { return router_; }
  const Router& router() const { return router_; }
  Switches& switches() { return switches_; }
  RequestLog& requestLog() { return requestLog_; }

  std::string baseUrl() const;
  void setBaseUrl(std::string url);
  NoticeSetting notice() const;
  void setNotice(NoticeSetting notice);
  std::string updateUrl() const;
  void setUpdateUrl(std::string url);

  // Logs through the platform log when the level is enabled ("sandbox: " prefix).
  void log(LogLevel level, std::string_view text) const;

  // Deletes what is older than the retention time and the sessions, signs and
  // tokens past their lifetime, at most kPruneBatch rows of each table per
  // call (requests do it once a minute of sandbox time, or at the next
  // request while a table had more). The number of stored rows deleted.
  long long pruneExpired();
  static constexpr long long kPruneBatch = 1000;

  // Runs fn with the work lock released when the calling handler holds it
  // (once), so other requests go on meanwhile; fn must touch no shared state
  // and nothing read before it is known to be unchanged after it.
  template <typename F>
  decltype(auto) outsideWorkLock(F&& fn) {
    if (workDepth() != 1) return fn();
    struct Released {
      Sandbox& s;
      explicit Released(Sandbox& sandbox) : s(sandbox) { s.unlockWork(); }
      ~Released() { s.lockWork(); }
    } released(*this);
    return fn();
  }

 private:
  explicit Sandbox(SandboxOptions options);
  Value maskRequest(const Route& route, const Value& params) const;
  // The work lock, counted per thread so outsideWorkLock knows whether it is held once.
  static int& workDepth();
  void lockWork();
  void unlockWork();
  struct WorkLock {
    Sandbox& s;
    explicit WorkLock(Sandbox& sandbox) : s(sandbox) { s.lockWork(); }
    ~WorkLock() { s.unlockWork(); }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;
  };
  Value maskReply(const Route& route, const Value& reply) const;

  SandboxOptions options_;
  std::unique_ptr<Storage> storage_;
  Router router_;
  Switches switches_;
  RequestLog requestLog_;
  std::recursive_mutex work_;  // route handlers run one at a time (reset may run inside one)
  mutable std::mutex settingsMutex_;
  std::string baseUrl_;
  NoticeSetting notice_;
  std::string updateUrl_;
  std::atomic<double> nextPrune_{0};
};

}  // namespace zentu::sandbox
