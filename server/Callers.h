// Who is calling. After sign-in the SDK sends the session it holds in an
// "Authorization: Bearer <token>" header (the channel token on channel paths,
// the publisher token on publisher paths, the mini session on mini paths);
// the bodies stay as the clients send them. A path that reads or changes a
// player's data answers only when that session names the player the body
// names. Callers hold the sandbox's work lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpTransport.h"
#include "server/Accounts.h"
#include "server/Router.h"

namespace zentu::sandbox {

// Refusal texts of a missing or ended session, and of another player's.
inline constexpr const char* kSessionGone = "登录已失效，请重新登录";
inline constexpr const char* kNotYourAccount = "登录账号与操作账号不一致，请重新登录";

namespace callers {

// The bearer token of the request; "" when there is none.
std::string bearerToken(const HttpRequest& request);
// The address password failures count against. The listener accepts only
// loopback connections, so every client shares one address.
std::string clientAddress(const HttpRequest& request);

// The channel account named `username` when the request carries a live
// session of that account; otherwise nothing, and `refusal` says why.
std::optional<Account> channel(const Call& call, std::string_view username, std::string* refusal);
// The same for a sub-account or its owner: the session must be the owner's.
// `sub` is empty for the account itself; a sub-account of another owner is refused.
std::optional<Account> channelOrSub(const Call& call, std::string_view username, std::string_view sub,
                                    std::string* refusal);

// True when the request's bearer token belongs to `holderId`: `query` selects
// "holder" for a token hash and an oldest issue time (the two parameters).
// Otherwise false, and `refusal` says why.
bool tokenHeldBy(const Call& call, const std::string& query, long long holderId, std::string* refusal);

}  // namespace callers
}  // namespace zentu::sandbox
