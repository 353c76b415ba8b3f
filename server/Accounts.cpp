/*
 * Stores and checks the sandbox's channel accounts in SQL tables reached through the sandbox's
 * storage: accounts, sessions, signs, play time and SMS codes. Each token, sign or secret handed
 * out is built by keyedSecret from its row's key plus random digits, and only its SHA-256 is
 * stored. keyedRow reads the key back, so a check fetches one row by id and compares hashes.
 * grantLogin and issueSecret append session rows and signFor appends sign rows tied to a session.
 * retire, reached through endSession or endSessions, blanks secrets and publisher tokens in one
 * transaction. prune deletes old rows in batches but keeps each account's newest sessions, on
 * which outnumbered counts sign-ins.
 */
#include "server/Accounts.h"

#include <cmath>
#include <cstdio>

#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/IdNumber.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

// Reads the columns named in kAccountColumns; each flag is true for any non-zero value.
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
// A sign-in secret stops working once this many newer sessions exist for its account. prune keeps
// sessions by the same count, so a row is deleted only after its secret is already dead.
constexpr int kSecretsKept = 5;
// Per (session, user name) pair; older signs of that pair are deleted in signFor.
constexpr int kSignsKeptPerName = 5;
// keyedSecret asks randomHex for half this count, and keyedRow strips exactly this many trailing
// characters, so the two must agree.
constexpr std::size_t kRandomDigits = 24;
// Ends in a space so a WHERE clause can be appended directly.
const char* kAccountColumns =
    "SELECT id, username, phone, verified, force_rz, play_limited, birth, real_name, id_masked FROM accounts ";

// Floors before converting: 12.7 becomes "12" and -0.5 becomes "-1".
std::string timeText(double t) { return std::to_string(static_cast<long long>(std::floor(t))); }

// A value handed out for the row `id`: the key in hex, then random digits.
std::string keyedSecret(long long id) {
  // "%08llx" pads to at least eight lowercase digits: id 26 gives "0000001a". The 24-byte buffer
  // fits the widest 16-digit key plus its terminator.
  char key[24];
  std::snprintf(key, sizeof key, "%08llx", static_cast<unsigned long long>(id));
  return key + randomHex(kRandomDigits / 2);
}

// The row a handed-out value names; nothing for anything else.
std::optional<long long> keyedRow(std::string_view value) {
  // Accepts 32 to 39 characters, so the key part is 8 to 15 hex digits. Fifteen digits stay below
  // 2^60, so the loop below cannot overflow.
  if (value.size() < 8 + kRandomDigits || value.size() > 15 + kRandomDigits) return std::nullopt;
  long long id = 0;
  for (char c : value.substr(0, value.size() - kRandomDigits)) {
    // Only lowercase hex is accepted, matching "%08llx". The random tail is not inspected here;
    // the hash comparison covers it.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    id = id * 16 + digit;
  }
  // Session and sign keys start at 1, so a zero key names nothing.
  if (id <= 0) return std::nullopt;
  return id;
}

// The key the next session row gets. Pruning never deletes the newest row,
// so keys are never used twice.
long long nextSessionId(Storage& db) {
  // MAX(id) + 1, which is 1 for an empty table. Both callers run it inside the same db.transaction
  // as the INSERT that uses the key.
  return valueInt(*db.queryOne("SELECT IFNULL(MAX(id), 0) + 1 AS id FROM sessions"), "id");
}

// True when the account has signed in at least kSecretsKept times after the sign-in `sessionId`.
bool outnumbered(Storage& db, long long accountId, long long sessionId) {
  // With OFFSET 4 the query finds the fifth newer session of the account. For session 10, newer
  // sessions 11..14 leave it valid; a session 15 makes it outnumbered.
  return db.queryOne("SELECT id FROM sessions WHERE account_id = ? AND id > ? ORDER BY id LIMIT 1 OFFSET ?",
                     {accountId, sessionId, kSecretsKept - 1})
      .has_value();
}
}  // namespace

bool validUsername(std::string_view name) {
  if (name.size() < 6 || name.size() > 20) return false;
  for (char c : name) {
    // Compared as plain chars, so any non-ASCII byte fails.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool validPassword(std::string_view password) {
  if (password.size() < 6 || password.size() > 32) return false;
  // Checked as unsigned bytes, so UTF-8 bytes (0x80 and up) pass while control bytes and DEL fail;
  // the length counts bytes, not characters.
  for (unsigned char c : password)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool validPhone(std::string_view phone) {
  if (phone.size() != 11) return false;
  // Exactly eleven ASCII digits; a leading "+" or spaces fail.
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
  // Accounts without a phone store NULL (see create), so an empty phone is answered without a
  // query.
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

// The name and the phone are each checked before inserting. Either one already taken returns
// nothing and writes nothing.
std::optional<Account> create(Sandbox& sandbox, const NewAccount& a) {
  Storage& db = sandbox.storage();
  if (db.queryOne("SELECT id FROM accounts WHERE username = ?", {a.username})) return std::nullopt;
  if (!a.phone.empty() && db.queryOne("SELECT id FROM accounts WHERE phone = ?", {a.phone})) return std::nullopt;
  Value salt = nullptr, hash = nullptr;
  int iterations = 0;
  // With no password, salt and hash stay NULL and iterations 0. checkCredential then treats the
  // account as passwordless, and only a handed-out secret lets it sign in.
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
  // Runs only when an ID number is given. Re-reading with byId afterwards returns the account with
  // its verified state and birth date filled in.
  if (!a.idNumber.empty()) setRealName(sandbox, id, a.realName, a.idNumber);
  return byId(sandbox, id);
}

void setPassword(Sandbox& sandbox, long long accountId, std::string_view password) {
  PasswordHash h = hashPassword(password, sandbox.options().passwordIterations);
  Storage& db = sandbox.storage();
  // The new hash and the ending of old sessions commit together. No moment exists where the
  // password has changed but old secrets and tokens still work.
  db.transaction([&] {
    db.exec("UPDATE accounts SET pw_salt = ?, pw_hash = ?, pw_iter = ? WHERE id = ?",
            {h.salt, h.hash, h.iterations, accountId});
    // A new password retires every login made with the old one.
    endSessions(sandbox, accountId);
  });
}

bool checkCredential(Sandbox& sandbox, const Account& account, std::string_view candidate) {
  Storage& db = sandbox.storage();
  // The candidate is first tried as a sign-in secret of this account. Retired secrets are stored
  // as '', which no hash matches. If that fails, the same text is still checked as a password.
  if (auto id = keyedRow(candidate)) {
    auto row = db.queryOne("SELECT secret_hash FROM sessions WHERE id = ? AND account_id = ?", {*id, account.id});
    if (row && equalSecrets(normalized(*row, "secret_hash"), sha256Hex(candidate)) &&
        !outnumbered(db, account.id, *id)) {
      return true;
    }
  }
  auto row = db.queryOne("SELECT pw_salt, pw_hash, pw_iter FROM accounts WHERE id = ?", {account.id});
  // Passwordless or missing accounts still spend a password hash's time before failing.
  if (!row || (*row)["pw_hash"].is_null()) {
    burnCredentialCheck(sandbox, candidate);
    return false;
  }
  // The hash runs beside other requests; a password changed meanwhile was
  // changed after this login began, like one changed just after it.
  return sandbox.outsideWorkLock([&] {
    // Uses the iteration count stored with the hash, so passwords hashed under an older setting
    // still verify.
    return verifyPassword(candidate, normalized(*row, "pw_salt"), normalized(*row, "pw_hash"),
                          static_cast<int>(valueInt(*row, "pw_iter")));
  });
}

// Mirrors both costs of checkCredential: one SHA-256 for the secret path and one full password
// hash at the current iteration count.
void burnCredentialCheck(Sandbox& sandbox, std::string_view candidate) {
  (void)sha256Hex(candidate);
  sandbox.outsideWorkLock([&] { burnPasswordCheck(candidate, sandbox.options().passwordIterations); });
}

LoginGrant grantLogin(Sandbox& sandbox, const Account& account, std::string_view gameId) {
  Storage& db = sandbox.storage();
  LoginGrant g;
  // A random value unrelated to the session key.
  g.sid = randomHex(8);
  double now = sandbox.now();
  g.loginTime = timeText(now);
  db.transaction([&] {
    // Token, sign and secret all carry this session's key, but each gets its own random tail and
    // its own stored hash.
    g.sessionId = nextSessionId(db);
    g.token = keyedSecret(g.sessionId);
    g.sign = keyedSecret(g.sessionId);
    g.secret = keyedSecret(g.sessionId);
    // login_time is stored as floored seconds, matching the loginTime text that checkSign compares
    // against.
    db.exec(
        "INSERT INTO sessions(id, account_id, game_id, login_time, last_beat, token_hash, sign_hash, secret_hash) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {g.sessionId, account.id, std::string(gameId), static_cast<long long>(std::floor(now)), now,
         sha256Hex(g.token), sha256Hex(g.sign), sha256Hex(g.secret)});
  });
  return g;
}

std::string issueSecret(Sandbox& sandbox, long long accountId) {
  Storage& db = sandbox.storage();
  std::string secret;
  double now = sandbox.now();
  // A sign-in that starts no session: only its secret works.
  db.transaction([&] {
    // The row is inserted already ended, with empty token and sign hashes. Token lookups and
    // checkSign's session path require ended = 0, so they never match it. retire still blanks its
    // secret, because its condition includes rows whose secret_hash is set.
    long long id = nextSessionId(db);
    secret = keyedSecret(id);
    db.exec(
        "INSERT INTO sessions(id, account_id, login_time, last_beat, ended, token_hash, sign_hash, secret_hash) "
        "VALUES(?, ?, ?, ?, 1, '', '', ?)",
        {id, accountId, static_cast<long long>(std::floor(now)), now, sha256Hex(secret)});
  });
  return secret;
}

Value loginReply(Sandbox& sandbox, const Account& account, const LoginGrant& grant, std::string_view message) {
  double now = sandbox.now();
  Value r = Value::object();
  // The keys are the client's short field names. "z" and "frz" are numbers while the other flags
  // are strings.
  r["z"] = 1;
  r["x"] = std::string(message);
  r["b"] = account.username;
  r["c"] = grant.secret;
  r["d"] = grant.sign;
  r["e"] = grant.loginTime;
  r["tk"] = grant.token;
  r["url"] = sandbox.baseUrl() + "/cdcloud/welcome/box";
  // "rz" is "1" when the account still needs real-name verification; "isck" is its inverse.
  r["rz"] = account.verified ? "0" : "1";
  r["ic"] = "0";
  r["sid"] = grant.sid;
  r["isck"] = account.verified ? "1" : "0";
  // Forced verification is reported only while the account is unverified.
  r["frz"] = (!account.verified && account.forceRz) ? 1 : 0;
  r["nrz"] = realNameStatus(account, now);
  r["lmit"] = limitText(sandbox, account);
  return r;
}

namespace {
constexpr const char* kSessionColumns =
    "SELECT id, token_hash, account_id, login_time, last_beat, game_id FROM sessions ";

// Ends the sessions matching `where` and retires what they handed out.
void retire(Sandbox& sandbox, const std::string& where, const Value& key) {
  Storage& db = sandbox.storage();
  db.transaction([&] {
    // Every statement binds the same single key to the one placeholder in `where`.
    db.exec("DELETE FROM signs WHERE session_id IN (SELECT id FROM sessions WHERE " + where + ")", {key});
    // The `session_hash != ''` guard stops publisher users that were already cleared from matching
    // sessions with an empty token_hash, such as rows made by issueSecret.
    db.exec("UPDATE publisher_users SET token_hash = '', session_hash = '' WHERE session_hash != '' AND session_hash IN "
            "(SELECT token_hash FROM sessions WHERE " + where + ")",
            {key});
    // Rows already ended with a blank secret are skipped, so retiring twice changes nothing.
    db.exec("UPDATE sessions SET ended = 1, secret_hash = '' WHERE (ended = 0 OR secret_hash != '') AND " + where, {key});
  });
}

// The row of a token it names and whose hash it matches, ended or not.
std::optional<Value> sessionRow(Sandbox& sandbox, std::string_view token, const std::string& condition,
                                const SqlParams& params) {
  auto id = keyedRow(token);
  if (!id) return std::nullopt;
  // The key goes first because "id = ?" precedes the caller's condition in the query.
  SqlParams all{*id};
  all.insert(all.end(), params.begin(), params.end());
  auto row = sandbox.storage().queryOne(std::string(kSessionColumns) + "WHERE id = ?" + condition, all);
  if (!row || !equalSecrets(normalized(*row, "token_hash"), sha256Hex(token))) return std::nullopt;
  return row;
}
}  // namespace

std::optional<Value> sessionByToken(Sandbox& sandbox, std::string_view token) {
  // Live means not ended and with a heartbeat newer than signLifetime seconds ago.
  return sessionRow(sandbox, token, " AND ended = 0 AND last_beat > ?",
                    {sandbox.now() - sandbox.options().signLifetime});
}

std::optional<Value> liveSession(Sandbox& sandbox, long long accountId) {
  // When several sessions are live, the one with the highest key is returned.
  return sandbox.storage().queryOne(
      std::string(kSessionColumns) + "WHERE account_id = ? AND ended = 0 AND last_beat > ? ORDER BY id DESC LIMIT 1",
      {accountId, sandbox.now() - sandbox.options().signLifetime});
}

void endSessions(Sandbox& sandbox, long long accountId) {
  Storage& db = sandbox.storage();
  db.transaction([&] {
    retire(sandbox, "account_id = ?", accountId);
    // Clears every publisher user of the account, including those whose session row no longer
    // exists.
    db.exec("UPDATE publisher_users SET token_hash = '', session_hash = '' WHERE account_id = ?", {accountId});
  });
}

void endSession(Sandbox& sandbox, std::string_view token) {
  // With no extra condition an ended session is still found; retire then leaves it as it is.
  if (auto row = sessionRow(sandbox, token, "", {})) retire(sandbox, "id = ?", valueInt(*row, "id"));
}

std::string signFor(Sandbox& sandbox, long long sessionId, std::string_view username) {
  Storage& db = sandbox.storage();
  std::string sign;
  db.transaction([&] {
    // The sign's key comes from the signs table, not from the session, so it can equal a session's
    // key; checkSign tries both tables.
    long long id = valueInt(*db.queryOne("SELECT IFNULL(MAX(id), 0) + 1 AS id FROM signs"), "id");
    sign = keyedSecret(id);
    db.exec("INSERT INTO signs(id, session_id, username, sign_hash, issued_at) VALUES(?, ?, ?, ?, ?)",
            {id, sessionId, std::string(username), sha256Hex(sign), sandbox.now()});
    // Each listing of the sub-accounts hands out new signs; the newest few of a name stay valid.
    db.exec(
        "DELETE FROM signs WHERE session_id = ? AND username = ? AND id <= "
        "(SELECT id FROM signs WHERE session_id = ? AND username = ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
        {sessionId, std::string(username), sessionId, std::string(username), kSignsKeptPerName});
  });
  return sign;
}

std::optional<SignedLogin> checkSign(Sandbox& sandbox, std::string_view username, std::string_view sign,
                                     std::string_view loginTime) {
  auto id = keyedRow(sign);
  // An empty user name or a sign without a valid key fails before any query.
  if (username.empty() || !id) return std::nullopt;
  Storage& db = sandbox.storage();
  double before = sandbox.now() - sandbox.options().signLifetime;
  std::string hash = sha256Hex(sign);
  // The account's own sign is its login's; a sub-account's is a row of its own.
  const std::optional<Value> rows[] = {
      db.queryOne("SELECT s.account_id, s.login_time, s.token_hash, s.sign_hash, a.username FROM sessions s "
                  "JOIN accounts a ON a.id = s.account_id WHERE s.id = ? AND s.ended = 0 AND s.login_time > ?",
                  {*id, before}),
      db.queryOne("SELECT s.account_id, s.login_time, s.token_hash, g.sign_hash, g.username FROM signs g "
                  "JOIN sessions s ON s.id = g.session_id WHERE g.id = ? AND g.issued_at > ? AND s.ended = 0",
                  {*id, before}),
  };
  for (const auto& row : rows) {
    if (row && normalized(*row, "username") == username && equalSecrets(normalized(*row, "sign_hash"), hash) &&
        equalSecrets(std::to_string(valueInt(*row, "login_time")), loginTime)) {
      return SignedLogin{valueInt(*row, "account_id"), normalized(*row, "token_hash")};
    }
  }
  return std::nullopt;
}

long long prune(Sandbox& sandbox, long long batch, bool* more) {
  Storage& db = sandbox.storage();
  double before = sandbox.now() - sandbox.options().signLifetime;
  long long deleted = 0;
  // Each table deletes at most `batch` rows. *more is set when a table used its whole batch, and
  // it is never cleared here, so the caller must reset it. A null `more` is allowed.
  auto drop = [&](const char* table, const char* condition, const SqlParams& params) {
    long long n = db.deleteSome(table, condition, params, batch);
    deleted += n;
    if (n >= batch && more) *more = true;
  };
  db.transaction([&] {
    drop("signs", "issued_at <= ?", {before});
    // Sessions a day past their last heartbeat, unless among their account's
    // newest few (so the newest row stays too).
    drop("sessions",
         "last_beat <= ? AND (SELECT n.id FROM sessions n WHERE n.account_id = sessions.account_id AND "
         "n.id > sessions.id ORDER BY n.id LIMIT 1 OFFSET ?) IS NOT NULL",
         {before, kSecretsKept - 1});
    drop("mini_sessions", "issued_at <= ?", {before});
    drop("sms_codes", "created_at <= ?", {before});
  });
  return deleted;
}

std::optional<int> age(const Account& account, double now) {
  // Unverified accounts have no known age, so isMinor is false for them.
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
  // The upsert adds to the day's total, then re-reads it to return the sum.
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
  // Clamped at zero and floored: a limit of 5400 with 5000.5 played gives "399".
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
  // Codes created in the last 60 seconds are counted, once for this phone and once for all phones.
  // Reaching either limit blocks the send: with a per-phone limit of 1, a second request within
  // the minute is refused.
  long long toPhone = valueInt(
      *db.queryOne("SELECT COUNT(*) AS n FROM sms_codes WHERE phone = ? AND created_at > ?", {std::string(phone), minuteAgo}),
      "n");
  long long toAll = valueInt(*db.queryOne("SELECT COUNT(*) AS n FROM sms_codes WHERE created_at > ?", {minuteAgo}), "n");
  if (toPhone >= o.smsPerPhonePerMinute || toAll >= o.smsPerMinute) return "验证码发送过于频繁，请稍后再试";
  return std::nullopt;
}

std::string issueSmsCode(Sandbox& sandbox, std::string_view phone, std::string_view username, int type) {
  std::string code = sandbox.options().fixedSmsCode;
  // A configured fixed code replaces the random one.
  if (code.empty()) {
    std::string hex = randomHex(8);
    // Reduced modulo 1,000,000 and zero-padded to six digits: 42 becomes "000042". The 8-byte
    // buffer fits six digits and the terminator.
    unsigned long long n = std::stoull(hex, nullptr, 16) % 1000000ULL;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06llu", n);
    code = buf;
  }
  double now = sandbox.now();
  sandbox.storage().exec(
      "INSERT INTO sms_codes(phone, username, type, code, created_at, expires_at) VALUES(?, ?, ?, ?, ?, ?)",
      {std::string(phone), std::string(username), type, code, now, now + sandbox.options().smsCodeLifetime});
  // The log shows the masked phone, or the user name when no phone was given.
  std::string to = phone.empty() ? std::string(username) : maskPhone(phone);
  sandbox.log(LogLevel::Info, "SMS code " + code + " for " + to + " (type " + std::to_string(type) + ")");
  return code;
}

bool consumeSmsCode(Sandbox& sandbox, std::string_view phone, int type, std::string_view code) {
  if (phone.empty() || code.empty()) return false;
  Storage& db = sandbox.storage();
  // Only the newest matching code is considered, so an older unspent code of the same phone and
  // type cannot be redeemed.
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
  // Marking the code used makes it single-use.
  db.exec("UPDATE sms_codes SET used = 1 WHERE id = ?", {valueInt(*row, "id")});
  return true;
}

}  // namespace accounts
}  // namespace zentu::sandbox
