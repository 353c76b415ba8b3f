/*
 * Keeps the coupon centre in storage: the coupons table holds offers with a remaining stock, and
 * user_coupons holds one row per claim. Offers and owned coupons are matched to a game through
 * appliesToGame, where an offer with an empty game_id counts for every game and kEmptyGameId sees
 * only rows tagged with it. claim does its lookup, duplicate check, stock take and insert inside
 * one storage transaction. ownedWithStatus and unusableReason compare end_at with the sandbox
 * clock rather than relying on a stored expired status.
 */
#include "server/Coupons.h"

#include "common/ValueHelpers.h"
#include "server/Sandbox.h"

namespace zentu::sandbox::coupons {

namespace {
// Column list shared by owned and ownedWithStatus; callers append the WHERE clause, which is why
// the text ends with a space.
constexpr const char* kOwnedColumns =
    "SELECT u.id AS id, u.coupon_id AS coupon_id, u.status AS status, u.end_at AS end_at, u.claimed_at AS claimed_at, "
    "c.game_id AS game_id, c.gamename AS gamename, c.name AS name, c.pay_cents AS pay_cents, "
    "c.coupon_cents AS coupon_cents, c.paytypes AS paytypes, c.condition AS condition "
    "FROM user_coupons u JOIN coupons c ON c.id = u.coupon_id ";

// For kEmptyGameId only offers tagged with that exact id match, so every-game offers (empty
// game_id) are hidden there; for any other game, both every-game offers and the game's own offers
// match.
bool appliesToGame(const std::string& rowGame, const std::string& gameId) {
  if (gameId == kEmptyGameId) return rowGame == gameId;
  return rowGame.empty() || rowGame == gameId;
}
}  // namespace

std::vector<Value> offers(Sandbox& sandbox, const std::string& gameId) {
  std::vector<Value> out;
  for (Value& row : sandbox.storage().query("SELECT * FROM coupons ORDER BY id"))
    if (appliesToGame(normalized(row, "game_id"), gameId)) out.push_back(std::move(row));
  return out;
}

bool claimed(Sandbox& sandbox, long long accountId, long long couponId) {
  return sandbox.storage()
      .queryOne("SELECT 1 AS x FROM user_coupons WHERE account_id = ? AND coupon_id = ?", {accountId, couponId})
      .has_value();
}

std::optional<std::string> claim(Sandbox& sandbox, long long accountId, long long couponId, const std::string& gameId) {
  Storage& db = sandbox.storage();
  std::optional<std::string> refusal;
  db.transaction([&] {
    auto offer = db.queryOne("SELECT * FROM coupons WHERE id = ?", {couponId});
    // An empty gameId skips the game check, so the offer then only has to exist.
    if (!offer || (!gameId.empty() && !appliesToGame(normalized(*offer, "game_id"), gameId))) {
      refusal = "抵扣券不存在";
      return;
    }
    if (claimed(sandbox, accountId, couponId)) {
      refusal = "您已领取过该抵扣券";
      return;
    }
    // Decrementing only while remain is above zero makes the stock check and the take one
    // statement; zero rows changed means sold out, e.g. remain 1 lets one claim through and
    // refuses the next.
    if (db.exec("UPDATE coupons SET remain = remain - 1 WHERE id = ? AND remain > 0", {couponId}) == 0) {
      refusal = "抵扣券已领完";
      return;
    }
    double now = sandbox.now();
    // end_at is the claim time plus valid_days whole days: valid_days 7 gives now + 604800
    // seconds.
    db.exec("INSERT INTO user_coupons(coupon_id, account_id, status, claimed_at, end_at) VALUES(?, ?, 1, ?, ?)",
            {couponId, accountId, now, now + 86400.0 * static_cast<double>(valueInt(*offer, "valid_days"))});
  });
  // An empty optional means the claim row was inserted.
  return refusal;
}

std::optional<Value> owned(Sandbox& sandbox, long long accountId, long long couponId) {
  return sandbox.storage().queryOne(std::string(kOwnedColumns) + "WHERE u.account_id = ? AND u.coupon_id = ?",
                                    {accountId, couponId});
}

std::vector<Value> ownedWithStatus(Sandbox& sandbox, long long accountId, int status) {
  double now = sandbox.now();
  std::vector<Value> out;
  for (Value& row : sandbox.storage().query(std::string(kOwnedColumns) +
                                            "WHERE u.account_id = ? ORDER BY u.claimed_at DESC, u.id DESC",
                                            {accountId})) {
    long long stored = valueInt(row, "status");
    // A used coupon stays used; otherwise end_at at or before now makes it unusable, so a coupon
    // expiring exactly now is already out.
    int effective = stored == kUsed ? kUsed : (valueDouble(row, "end_at") <= now ? kUnusable : kUsable);
    if (effective == status) out.push_back(std::move(row));
  }
  return out;
}

// Checks run in a fixed order and the first failing one is returned: stored status, expiry, game,
// pay type, then threshold.
std::optional<std::string> unusableReason(Sandbox& sandbox, const Value& c, long long amountCents,
                                          std::string_view payType, const std::string& gameId) {
  if (valueInt(c, "status") != kUsable) return "抵扣券已使用";
  if (valueDouble(c, "end_at") <= sandbox.now()) return "抵扣券已过期";
  if (!appliesToGame(normalized(c, "game_id"), gameId)) return "该抵扣券不适用于本游戏";
  // Wrapping in commas lets a pay type match only a whole list item: paytypes "a,b" becomes
  // ",a,b," which contains ",b," but no partial name; an empty list gives ",," and accepts any pay
  // type.
  std::string types = "," + normalized(c, "paytypes") + ",";
  if (types != ",," && types.find("," + std::string(payType) + ",") == std::string::npos) {
    return "该抵扣券不适用于此支付方式";
  }
  // pay_cents is the threshold: an amount of 999 against pay_cents 1000 is refused, 1000 passes.
  if (amountCents < valueInt(c, "pay_cents")) return "未达到抵扣券使用门槛";
  return std::nullopt;
}

}  // namespace zentu::sandbox::coupons
