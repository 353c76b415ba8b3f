/*
 * Keeps one row per key in login_failures, holding the failure count, the time of the last failure
 * and the time until which the key is blocked. recordFailure updates the account key and the
 * address key in one transaction. waitReason reads both keys and reports the longer remaining
 * wait, and recordSuccess deletes only the account's row. Every time value comes from
 * sandbox.now().
 */
#include "server/LoginLimits.h"

#include <algorithm>
#include <cmath>

#include "common/ValueHelpers.h"
#include "server/Sandbox.h"

namespace zentu::sandbox::loginLimits {

namespace {

// Seconds until the key may try again; 0 when it may now.
double waitOf(Sandbox& sandbox, const std::string& key) {
  auto row = sandbox.storage().queryOne("SELECT blocked_until FROM login_failures WHERE key = ?", {key});
  if (!row) return 0;
  // A missing row and a block that has already passed both give a wait of 0.
  return std::max(0.0, valueDouble(*row, "blocked_until") - sandbox.now());
}

void fail(Sandbox& sandbox, const std::string& key, int freeFailures) {
  Storage& db = sandbox.storage();
  const SandboxOptions& o = sandbox.options();
  double now = sandbox.now();
  auto row = db.queryOne("SELECT failures, last_at FROM login_failures WHERE key = ?", {key});
  long long failures = 1;
  // last_at is rewritten on every failure, so the window counts from the most recent failure. A
  // stale or missing row restarts the count at 1.
  if (row && now - valueDouble(*row, "last_at") < o.loginFailureWindow) failures = valueInt(*row, "failures") + 1;
  double blockedUntil = 0;
  if (failures > freeFailures) {
    // With 5 free failures, the 6th waits 2^0 = 1 s, the 7th waits 2 s and the 8th waits 4 s, up
    // to loginDelayMax. The exponent itself stops at 30.
    double exponent = std::min<double>(static_cast<double>(failures - freeFailures - 1), 30);
    blockedUntil = now + std::min(o.loginDelayMax, std::pow(2.0, exponent));
  }
  // The upsert overwrites all three columns. So a count that restarted inside the free failures
  // also sets blocked_until back to 0.
  db.exec(
      "INSERT INTO login_failures(key, failures, last_at, blocked_until) VALUES(?, ?, ?, ?) ON CONFLICT(key) DO UPDATE "
      "SET failures = excluded.failures, last_at = excluded.last_at, blocked_until = excluded.blocked_until",
      {key, failures, now, blockedUntil});
}

}  // namespace

std::string accountKey(std::string_view kind, std::string_view username) {
  return "account:" + std::string(kind) + ":" + std::string(username);
}

std::string addressKey(std::string_view address) { return "address:" + std::string(address); }

std::optional<std::string> waitReason(Sandbox& sandbox, const std::string& account, const std::string& address) {
  double wait = std::max(waitOf(sandbox, account), waitOf(sandbox, address));
  if (wait <= 0) return std::nullopt;
  // The remaining wait is shown in whole seconds rounded up, so 1.2 s reads as 2.
  return "密码错误次数过多，请" + std::to_string(static_cast<long long>(std::ceil(wait))) + "秒后再试";
}

void recordFailure(Sandbox& sandbox, const std::string& account, const std::string& address) {
  Storage& db = sandbox.storage();
  db.transaction([&] {
    // Accounts and addresses each have their own number of free failures.
    fail(sandbox, account, sandbox.options().loginFreeFailures);
    fail(sandbox, address, sandbox.options().loginFreeFailuresPerAddress);
  });
}

void recordSuccess(Sandbox& sandbox, const std::string& account) {
  // Most logins have no failures to clear: a read costs less than a write that changes nothing.
  Storage& db = sandbox.storage();
  if (db.queryOne("SELECT 1 AS x FROM login_failures WHERE key = ?", {account})) {
    db.exec("DELETE FROM login_failures WHERE key = ?", {account});
  }
}

}  // namespace zentu::sandbox::loginLimits
