// The channel accounts of the sandbox: creation, credentials, logins with
// their sign, token and sign-in secret, real-name state, play time and SMS
// codes. Used by the account, sub-account and publisher routes. Callers hold
// the sandbox's work lock (they run inside a route handler or the seeding).
//
// A login is one row of `sessions` (integer key): its token, the account's
// sign and the sign-in secret it handed out, each stored as a SHA-256. The
// sub-accounts' signs (`signs`) name the session's row, and the publisher
// tokens the signs bought carry the session's token hash, so ending the
// session retires them all.
//
// Every value handed out begins with the row it belongs to in hex (eight
// digits or more), followed by 24 random hex digits: a check reads that one
// row by its key and compares hashes, so a login writes one row appended at
// the end of its table and no index on random text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

struct Account {
  long long id = 0;
  std::string username;
  std::string phone;
  bool verified = false;
  bool forceRz = false;
  bool playLimited = false;  // flagged by the sandbox
  std::string birth;         // "YYYYMMDD" once verified
  std::string realName;
  std::string idMasked;

  static Account fromRow(const Value& row);
};

struct NewAccount {
  std::string username;
  std::string password;  // empty: no password (phone-code accounts)
  std::string phone;
  bool forceRz = false;
  bool playLimited = false;
  // Verified real name, when known at creation (seeding).
  std::string realName;
  std::string idNumber;
};

// What a successful login hands out.
struct LoginGrant {
  long long sessionId = 0;  // key of the session row
  std::string token;     // "tk": token login and heartbeat
  std::string sign;      // "d": checked by the publisher login
  std::string loginTime; // "e": Unix seconds
  std::string sid;
  std::string secret;    // "c": accepted by the password login in place of the password
};

namespace accounts {

// 6 to 20 of A-Z, a-z, 0-9 and "_".
bool validUsername(std::string_view name);
// 6 to 32 bytes, no control characters.
bool validPassword(std::string_view password);
// 11 digits.
bool validPhone(std::string_view phone);

std::optional<Account> byName(Sandbox& sandbox, std::string_view username);
std::optional<Account> byPhone(Sandbox& sandbox, std::string_view phone);
std::optional<Account> byId(Sandbox& sandbox, long long id);
// Nothing when the name or phone is taken.
std::optional<Account> create(Sandbox& sandbox, const NewAccount& account);
void setPassword(Sandbox& sandbox, long long accountId, std::string_view password);
// The password, or a sign-in secret the sandbox handed out for this account.
bool checkCredential(Sandbox& sandbox, const Account& account, std::string_view candidate);
// Spends about as long as checkCredential, for unknown accounts.
void burnCredentialCheck(Sandbox& sandbox, std::string_view candidate);
// A sign-in secret for the account without a session (registration). A
// secret works while fewer than five newer sign-ins of its account exist,
// until its session ends or the password changes.
std::string issueSecret(Sandbox& sandbox, long long accountId);
// Starts a session: token, sign and login time, a new sign-in secret.
LoginGrant grantLogin(Sandbox& sandbox, const Account& account, std::string_view gameId);
// The login group's success reply for the account.
Value loginReply(Sandbox& sandbox, const Account& account, const LoginGrant& grant, std::string_view message);
// The session of a token, when it is live: {id, token_hash, account_id, login_time, last_beat, game_id}.
std::optional<Value> sessionByToken(Sandbox& sandbox, std::string_view token);
// The newest live session of the account.
std::optional<Value> liveSession(Sandbox& sandbox, long long accountId);
// Ends every session of the account and retires their signs, secrets and
// publisher tokens (password reset: every sign-in secret goes).
void endSessions(Sandbox& sandbox, long long accountId);
// Ends the token's session and retires its signs, its secret and its publisher tokens.
void endSession(Sandbox& sandbox, std::string_view token);
// A new sign of the session for a sub-account's user name (the newest five of a name stay valid).
std::string signFor(Sandbox& sandbox, long long sessionId, std::string_view username);
struct SignedLogin {
  long long accountId = 0;
  std::string sessionHash;  // the session's token hash
};
// The login that issued this (username, sign, login time), while the sign is
// unexpired and its session not ended; nothing otherwise.
std::optional<SignedLogin> checkSign(Sandbox& sandbox, std::string_view username, std::string_view sign,
                                     std::string_view loginTime);
// Deletes up to `batch` rows of each: expired signs, mini sessions and SMS
// codes, and sessions a day past their last heartbeat (a login stays while
// it is among its account's five newest: its sign-in secret still counts).
// The number deleted; *more is set when a table had more than that to delete.
long long prune(Sandbox& sandbox, long long batch, bool* more);

std::optional<int> age(const Account& account, double now);
bool isMinor(const Account& account, double now);
bool isPlayLimited(const Account& account, double now);
double playedToday(Sandbox& sandbox, const Account& account);
// Adds play time; returns today's total.
double addPlayTime(Sandbox& sandbox, const Account& account, double seconds);
// Real-name status sent to the game: "0" unverified, "1" adult, "2" minor.
std::string realNameStatus(const Account& account, double now);
// Remaining play seconds today as text for limited accounts; "" otherwise.
std::string limitText(Sandbox& sandbox, const Account& account);
// Stores the verified real name and birth date (the number itself is kept masked).
void setRealName(Sandbox& sandbox, long long accountId, std::string_view name, std::string_view idNumber);

// SMS codes. The code is printed in the log; types are the client's ("4", "5", "7", "8").
// Why no code may be sent to that phone now (too many this minute to it, or to all phones); nothing when one may.
std::optional<std::string> smsLimitReason(Sandbox& sandbox, std::string_view phone);
std::string issueSmsCode(Sandbox& sandbox, std::string_view phone, std::string_view username, int type);
// True (and the code is spent) when it is the newest unspent, unexpired code
// of that phone and type. A wrong code counts against the newest one, which
// burns after SandboxOptions::smsCodeTries wrong tries.
bool consumeSmsCode(Sandbox& sandbox, std::string_view phone, int type, std::string_view code);

}  // namespace accounts
}  // namespace zentu::sandbox
