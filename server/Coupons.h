// Coupons: the offers of the coupon centre (threshold, amount off, stock,
// pay ways they apply to) and the ones each account claimed. Callers hold
// the sandbox's work lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

// The game id whose content lists are all empty (to reach the empty states).
inline constexpr const char* kEmptyGameId = "9999";

namespace coupons {

// Statuses of a claimed coupon as the "my coupons" tabs send them.
inline constexpr int kUnusable = 0;  // expired
inline constexpr int kUsable = 1;
inline constexpr int kUsed = 2;

// The offers visible for a game (every-game offers included, none for the empty game).
std::vector<Value> offers(Sandbox& sandbox, const std::string& gameId);
// Claims an offer for the account; nothing on success, else the refusal text.
std::optional<std::string> claim(Sandbox& sandbox, long long accountId, long long couponId, const std::string& gameId);
bool claimed(Sandbox& sandbox, long long accountId, long long couponId);

// A claimed coupon joined with its offer: id (claim), coupon_id, game_id, gamename, name,
// pay_cents, coupon_cents, paytypes, condition, end_at, status (the stored one).
std::optional<Value> owned(Sandbox& sandbox, long long accountId, long long couponId);
// The account's coupons whose effective status (expiry applied) is `status`, newest first.
std::vector<Value> ownedWithStatus(Sandbox& sandbox, long long accountId, int status);
// Why the coupon cannot pay `amountCents` with `payType` for the game; nothing when it can.
std::optional<std::string> unusableReason(Sandbox& sandbox, const Value& owned, long long amountCents,
                                          std::string_view payType, const std::string& gameId);

}  // namespace coupons
}  // namespace zentu::sandbox
