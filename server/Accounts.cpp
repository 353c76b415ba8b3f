#include "server/Accounts.h"

#include <cmath>

#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/IdNumber.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

Account Account::fromRow(const Value& row) {
  Account a;
  a.id = valueInt(row, "id");
  a.username = normalized(row, "username");
  a.phone = normalized(row, "phone");
  a.verified = valueInt(row, "verified") != 0;
  a.forceRz = valueInt(row, "force_rz") != 0;
  a.playLimited = valueInt(row, "play_limited") != 0;
  a.birth = normalized(row, "birth");
  a.realName = normalized(row, "real_name");
  a.idMasked = normalized(row, "id_masked");
  return a;
}

namespace accounts {

namespace {
constexpr int kSecretsKept = 5;
constexpr int kSignsKeptPerName = 5;
const char* kAccountColumns =
    "SELECT id, username, phone, verified, force_rz, play_limited, birth, real_name, id_masked FROM accounts ";

std::string timeText(double t) { return std::to_string(static_cast<long long>(std::floor(t))); }
}  // namespace

bool validUsername(std::string_view name) {
  if (name.size() < 6 || name.size() > 20) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool validPassword(std::string_view password) {
  if (password.size() < 6 || password.size() > 32) return false;
  for (unsigned char c : password)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool validPhone(std::string_view phone) {
  if (phone.size() != 11) return false;
  for (char c : phone)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<Account> byName(Sandbox& sandbox, std::string_view username) {
  auto row = sandbox.storage().queryOne(std::string(kAccountColumns) + "WHERE username = ?", {std::string(username)});
  if (!row) return std::nullopt;
  return Account::fromRow(*row);
}

std::optional<Account> byPhone(Sandbox& sandbox, std::string_view phone) {
  if (phone.empty()) return std::nullopt;
  auto row = sandbox.storage().queryOne(std::string(kAccountColumns) + "WHERE phone = ?", {std::string(phone)});
  if (!row) return std::nullopt;
  return Account::fromRow(*row);
}

std::optional<Account> byId(Sandbox& sandbox, long long id) {
  auto row = sandbox.storage().queryOne(std::string(kAccountColumns) + "WHERE id = ?", {id});
  if (!row) return std::nullopt;
  return Account::fromRow(*row);
}

std::optional<Account> create(Sandbox& sandbox, const NewAccount& a) {
  Storage& db = sandbox.storage();
  if (db.queryOne("SELECT id FROM accounts WHERE username = ?", {a.username})) return std::nullopt;
  if (!a.phone.empty() && db.queryOne("SELECT id FROM accounts WHERE phone = ?", {a.phone})) return std::nullopt;
  Value salt = nullptr, hash = nullptr;
  int iterations = 0;
  if (!a.password.empty()) {
    PasswordHash h = hashPassword(a.password, sandbox.options().passwordIterations);
    salt = h.salt;
    hash = h.hash;
    iterations = h.iterations;
  }
  db.exec(
      "INSERT INTO accounts(username, phone, pw_salt, pw_hash, pw_iter, force_rz, play_limited, created_at) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
      {a.username, a.phone.empty() ? Value(nullptr) : Value(a.phone), salt, hash, iterations, a.forceRz ? 1 : 0,
       a.playLimited ? 1 : 0, sandbox.now()});
  long long id = db.lastInsertId();
  if (!a.idNumber.empty()) setRealName(sandbox, id, a.realName, a.idNumber);
  return byId(sandbox, id);
}

void setPassword(Sandbox& sandbox, long long accountId, std::string_view password) {
  PasswordHash h = hashPassword(password, sandbox.options().passwordIterations);
  Storage& db = sandbox.storage();
  db.transaction([&] {
    db.exec("UPDATE accounts SET pw_salt = ?, pw_hash = ?, pw_iter = ? WHERE id = ?",
            {h.salt, h.hash, h.iterations, accountId});
    // A new password retires every login made with the old one.
    endSessions(sandbox, accountId);
  });
}

bool checkCredential(Sandbox& sandbox, const Account& account, std::string_view candidate) {
  Storage& db = sandbox.storage();
  if (candidate.size() == 32 &&
      db.queryOne("SELECT 1 AS ok FROM signin_secrets WHERE hash = ? AND account_id = ?",
                  {sha256Hex(candidate), account.id})) {
    return true;
  }
  auto row = db.queryOne("SELECT pw_salt, pw_hash, pw_iter FROM accounts WHERE id = ?", {account.id});
  if (!row || (*row)["pw_hash"].is_null()) {
    burnCredentialCheck(sandbox, candidate);
    return false;
  }
  // The hash runs beside other requests; a password changed meanwhile was
  // changed after this login began, like one changed just after it.
  return sandbox.outsideWorkLock([&] {
    return verifyPassword(candidate, normalized(*row, "pw_salt"), normalized(*row, "pw_hash"),
                          static_cast<int>(valueInt(*row, "pw_iter")));
  });
}

void burnCredentialCheck(Sandbox& sandbox, std::string_view candidate) {
  (void)sha256Hex(candidate);
  sandbox.outsideWorkLock([&] { burnPasswordCheck(candidate, sandbox.options().passwordIterations); });
}

LoginGrant grantLogin(Sandbox& sandbox, const Account& account, std::string_view gameId) {
  Storage& db = sandbox.storage();
  prune(sandbox);
  LoginGrant g;
  g.token = randomHex(16);
  g.sessionHash = sha256Hex(g.token);
  g.sid = randomHex(8);
  double now = sandbox.now();
  g.loginTime = timeText(now);
  db.transaction([&] {
    db.exec("INSERT INTO sessions(token_hash, account_id, game_id, sid, login_time, last_beat) VALUES(?, ?, ?, ?, ?, ?)",
            {g.sessionHash, account.id, std::string(gameId), sha256Hex(g.sid), static_cast<long long>(std::floor(now)),
             now});
    g.sign = signFor(sandbox, account.id, account.username, g.loginTime, g.sessionHash);
    g.secret = issueSecret(sandbox, account.id, g.sessionHash);
  });
  return g;
}

std::string issueSecret(Sandbox& sandbox, long long accountId, std::string_view sessionHash) {
  Storage& db = sandbox.storage();
  std::string secret = randomHex(16);
  db.transaction([&] {
    db.exec("INSERT INTO signin_secrets(hash, account_id, created_at, session_hash) VALUES(?, ?, ?, ?)",
            {sha256Hex(secret), accountId, sandbox.now(), std::string(sessionHash)});
    db.exec(
        "DELETE FROM signin_secrets WHERE account_id = ? AND hash NOT IN "
        "(SELECT hash FROM signin_secrets WHERE account_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?)",
        {accountId, accountId, kSecretsKept});
  });
  return secret;
}

Value loginReply(Sandbox& sandbox, const Account& account, const LoginGrant& grant, std::string_view message) {
  double now = sandbox.now();
  Value r = Value::object();
  r["z"] = 1;
  r["x"] = std::string(message);
  r["b"] = account.username;
  r["c"] = grant.secret;
  r["d"] = grant.sign;
  r["e"] = grant.loginTime;
  r["tk"] = grant.token;
  r["url"] = sandbox.baseUrl() + "/cdcloud/welcome/box";
  r["rz"] = account.verified ? "0" : "1";
  r["ic"] = "0";
  r["sid"] = grant.sid;
  r["isck"] = account.verified ? "1" : "0";
  r["frz"] = (!account.verified && account.forceRz) ? 1 : 0;
  r["nrz"] = realNameStatus(account, now);
  r["lmit"] = limitText(sandbox, account);
  return r;
}

namespace {
constexpr const char* kSessionColumns = "SELECT token_hash, account_id, login_time, last_beat, game_id FROM sessions ";

// Retires what the sessions matching `where` handed out, then ends them.
void retire(Sandbox& sandbox, const std::string& where, const Value& key) {
  Storage& db = sandbox.storage();
  db.transaction([&] {
    const std::string sessions = "(SELECT token_hash FROM sessions WHERE " + where + ")";
    db.exec("DELETE FROM signs WHERE session_hash IN " + sessions, {key});
    db.exec("DELETE FROM signin_secrets WHERE session_hash IN " + sessions, {key});
    db.exec("UPDATE publisher_users SET token_hash = '', session_hash = '' WHERE session_hash IN " + sessions, {key});
    db.exec("UPDATE sessions SET ended = 1 WHERE " + where, {key});
  });
}
}  // namespace

std::optional<Value> sessionByToken(Sandbox& sandbox, std::string_view token) {
  if (token.empty()) return std::nullopt;
  return sandbox.storage().queryOne(std::string(kSessionColumns) + "WHERE token_hash = ? AND ended = 0 AND last_beat > ?",
                                    {sha256Hex(token), sandbox.now() - sandbox.options().signLifetime});
}

std::optional<Value> liveSession(Sandbox& sandbox, long long accountId) {
  return sandbox.storage().queryOne(
      std::string(kSessionColumns) +
          "WHERE account_id = ? AND ended = 0 AND last_beat > ? ORDER BY login_time DESC, rowid DESC LIMIT 1",
      {accountId, sandbox.now() - sandbox.options().signLifetime});
}

void endSessions(Sandbox& sandbox, long long accountId) {
  Storage& db = sandbox.storage();
  db.transaction([&] {
    retire(sandbox, "account_id = ?", accountId);
    // Signs and secrets from before sessions kept their key go too.
    db.exec("DELETE FROM signs WHERE account_id = ?", {accountId});
    db.exec("DELETE FROM signin_secrets WHERE account_id = ?", {accountId});
    db.exec("UPDATE publisher_users SET token_hash = '', session_hash = '' WHERE account_id = ?", {accountId});
  });
}

void endSession(Sandbox& sandbox, std::string_view token) { retire(sandbox, "token_hash = ?", sha256Hex(token)); }

std::string signFor(Sandbox& sandbox, long long accountId, std::string_view username, std::string_view loginTime,
                    std::string_view sessionHash) {
  Storage& db = sandbox.storage();
  std::string sign = randomHex(16);
  db.transaction([&] {
    db.exec(
        "INSERT INTO signs(username, sign, login_time, account_id, issued_at, session_hash) VALUES(?, ?, ?, ?, ?, ?)",
        {std::string(username), sha256Hex(sign), std::string(loginTime), accountId, sandbox.now(),
         std::string(sessionHash)});
    // Each listing of the sub-accounts hands out new signs; the newest few of a name stay valid.
    db.exec(
        "DELETE FROM signs WHERE username = ? AND session_hash = ? AND sign NOT IN "
        "(SELECT sign FROM signs WHERE username = ? AND session_hash = ? ORDER BY issued_at DESC, rowid DESC LIMIT ?)",
        {std::string(username), std::string(sessionHash), std::string(username), std::string(sessionHash),
         kSignsKeptPerName});
  });
  return sign;
}

std::optional<SignedLogin> checkSign(Sandbox& sandbox, std::string_view username, std::string_view sign,
                                     std::string_view loginTime) {
  if (username.empty() || sign.empty()) return std::nullopt;
  auto row = sandbox.storage().queryOne(
      "SELECT s.account_id, s.login_time, s.session_hash FROM signs s JOIN sessions n ON n.token_hash = s.session_hash "
      "WHERE s.username = ? AND s.sign = ? AND s.issued_at > ? AND n.ended = 0",
      {std::string(username), sha256Hex(sign), sandbox.now() - sandbox.options().signLifetime});
  if (!row || !equalSecrets(normalized(*row, "login_time"), loginTime)) return std::nullopt;
  return SignedLogin{valueInt(*row, "account_id"), normalized(*row, "session_hash")};
}

void prune(Sandbox& sandbox) {
  Storage& db = sandbox.storage();
  double before = sandbox.now() - sandbox.options().signLifetime;
  db.transaction([&] {
    db.exec("DELETE FROM signs WHERE issued_at <= ?", {before});
    db.exec("DELETE FROM sessions WHERE last_beat <= ?", {before});
    db.exec("DELETE FROM mini_sessions WHERE issued_at <= ?", {before});
    db.exec("DELETE FROM sms_codes WHERE created_at <= ?", {before});
  });
}

std::optional<int> age(const Account& account, double now) {
  if (!account.verified) return std::nullopt;
  return ageOn(account.birth, now);
}

bool isMinor(const Account& account, double now) {
  auto a = age(account, now);
  return a && *a < 18;
}

bool isPlayLimited(const Account& account, double now) { return account.playLimited || isMinor(account, now); }

double playedToday(Sandbox& sandbox, const Account& account) {
  auto row = sandbox.storage().queryOne("SELECT seconds FROM play_time WHERE account_id = ? AND day = ?",
                                        {account.id, dateText(sandbox.now())});
  return row ? valueDouble(*row, "seconds") : 0;
}

double addPlayTime(Sandbox& sandbox, const Account& account, double seconds) {
  sandbox.storage().exec(
      "INSERT INTO play_time(account_id, day, seconds) VALUES(?, ?, ?) "
      "ON CONFLICT(account_id, day) DO UPDATE SET seconds = seconds + excluded.seconds",
      {account.id, dateText(sandbox.now()), seconds});
  return playedToday(sandbox, account);
}

std::string realNameStatus(const Account& account, double now) {
  if (!account.verified) return "0";
  return isMinor(account, now) ? "2" : "1";
}

std::string limitText(Sandbox& sandbox, const Account& account) {
  if (!isPlayLimited(account, sandbox.now())) return "";
  double left = sandbox.options().playLimitSeconds - playedToday(sandbox, account);
  return timeText(left < 0 ? 0 : left);
}

void setRealName(Sandbox& sandbox, long long accountId, std::string_view name, std::string_view idNumber) {
  sandbox.storage().exec(
      "UPDATE accounts SET verified = 1, real_name = ?, id_masked = ?, birth = ? WHERE id = ?",
      {std::string(name), maskIdNumber(idNumber), idBirthDate(idNumber), accountId});
}

std::optional<std::string> smsLimitReason(Sandbox& sandbox, std::string_view phone) {
  Storage& db = sandbox.storage();
  const SandboxOptions& o = sandbox.options();
  double minuteAgo = sandbox.now() - 60;
  long long toPhone = valueInt(
      *db.queryOne("SELECT COUNT(*) AS n FROM sms_codes WHERE phone = ? AND created_at > ?", {std::string(phone), minuteAgo}),
      "n");
  long long toAll = valueInt(*db.queryOne("SELECT COUNT(*) AS n FROM sms_codes WHERE created_at > ?", {minuteAgo}), "n");
  if (toPhone >= o.smsPerPhonePerMinute || toAll >= o.smsPerMinute) return "验证码发送过于频繁，请稍后再试";
  return std::nullopt;
}

std::string issueSmsCode(Sandbox& sandbox, std::string_view phone, std::string_view username, int type) {
  std::string code = sandbox.options().fixedSmsCode;
  if (code.empty()) {
    std::string hex = randomHex(8);
    unsigned long long n = std::stoull(hex, nullptr, 16) % 1000000ULL;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06llu", n);
    code = buf;
  }
  double now = sandbox.now();
  sandbox.storage().exec(
      "INSERT INTO sms_codes(phone, username, type, code, created_at, expires_at) VALUES(?, ?, ?, ?, ?, ?)",
      {std::string(phone), std::string(username), type, code, now, now + sandbox.options().smsCodeLifetime});
  std::string to = phone.empty() ? std::string(username) : maskPhone(phone);
  sandbox.log(LogLevel::Info, "SMS code " + code + " for " + to + " (type " + std::to_string(type) + ")");
  return code;
}

bool consumeSmsCode(Sandbox& sandbox, std::string_view phone, int type, std::string_view code) {
  if (phone.empty() || code.empty()) return false;
  Storage& db = sandbox.storage();
  auto row = db.queryOne(
      "SELECT id, code FROM sms_codes WHERE phone = ? AND type = ? AND used = 0 AND expires_at > ? "
      "ORDER BY id DESC LIMIT 1",
      {std::string(phone), type, sandbox.now()});
  if (!row) return false;
  if (!equalSecrets(normalized(*row, "code"), code)) {
    // Wrong guesses burn the code: the player asks for a new one.
    db.exec("UPDATE sms_codes SET tries = tries + 1, used = CASE WHEN tries + 1 >= ? THEN 1 ELSE used END WHERE id = ?",
            {sandbox.options().smsCodeTries, valueInt(*row, "id")});
    return false;
  }
  db.exec("UPDATE sms_codes SET used = 1 WHERE id = ?", {valueInt(*row, "id")});
  return true;
}

}  // namespace accounts
}  // namespace zentu::sandbox
