/*
 * Identifies the caller of a player path from its bearer token. bearerToken extracts the token,
 * and channel resolves it through accounts::sessionByToken to an account, which must match the
 * username in the body. channelOrSub adds an ownership check for a named sub-account. tokenHeldBy
 * runs a caller-supplied query over the hashed token instead. Each refusal is reported through the
 * optional refusal text as kSessionGone or kNotYourAccount.
 */
#include "server/Callers.h"

#include <strings.h>

#include "common/ValueHelpers.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox::callers {

std::string bearerToken(const HttpRequest& request) {
  const std::string* value = request.header("Authorization");
  // The scheme match ignores case, so "bearer x" works, and a header of just "Bearer " yields
  // nothing.
  if (!value || value->size() <= 7 || strncasecmp(value->c_str(), "Bearer ", 7) != 0) return {};
  std::string token = value->substr(7);
  std::size_t first = token.find_first_not_of(' ');
  std::size_t last = token.find_last_not_of(' ');
  // A token of only spaces, or a value longer than 256 characters before trimming, counts as
  // absent.
  if (first == std::string::npos || token.size() > 256) return {};
  return token.substr(first, last - first + 1);
}

// The request is ignored; every caller gets the same address.
std::string clientAddress(const HttpRequest&) { return "loopback"; }

std::optional<Account> channel(const Call& call, std::string_view username, std::string* refusal) {
  auto fail = [&](const char* why) -> std::optional<Account> {
    if (refusal) *refusal = why;
    return std::nullopt;
  };
  auto session = accounts::sessionByToken(call.sandbox, bearerToken(call.request));
  if (!session) return fail(kSessionGone);
  auto account = accounts::byId(call.sandbox, valueInt(*session, "account_id"));
  if (!account) return fail(kSessionGone);
  // An empty username never matches, even with a valid session.
  if (username.empty() || account->username != username) return fail(kNotYourAccount);
  return account;
}

std::optional<Account> channelOrSub(const Call& call, std::string_view username, std::string_view sub,
                                    std::string* refusal) {
  auto account = channel(call, username, refusal);
  // With no sub-account named, the result is the owner check alone.
  if (!account || sub.empty()) return account;
  if (!call.sandbox.storage().queryOne("SELECT 1 AS x FROM sub_accounts WHERE username = ? AND account_id = ?",
                                       {std::string(sub), account->id})) {
    if (refusal) *refusal = kNotYourAccount;
    return std::nullopt;
  }
  // The owner's account is returned, not the sub-account.
  return account;
}

bool tokenHeldBy(const Call& call, const std::string& query, long long holderId, std::string* refusal) {
  Sandbox& sandbox = call.sandbox;
  std::string token = bearerToken(call.request);
  // An empty token skips the query. Otherwise the query gets the token's SHA-256 hex and the
  // oldest accepted issue time; now 10000 with a 3600 s lifetime gives 6400.
  auto row = token.empty() ? std::nullopt
                           : sandbox.storage().queryOne(query, {sha256Hex(token),
                                                                sandbox.now() - sandbox.options().signLifetime});
  if (!row) {
    if (refusal) *refusal = kSessionGone;
    return false;
  }
  if (valueInt(*row, "holder") != holderId) {
    if (refusal) *refusal = kNotYourAccount;
    return false;
  }
  return true;
}

}  // namespace zentu::sandbox::callers
