/*
 * Implements the channel pay orders declared in Orders.h, with their settings and forced outcomes
 * kept in the sandbox's storage. decideOutcome picks an outcome before an order exists. create
 * stores that outcome with the order in state "created", along with a random hand-off token.
 * byNumber and byHandoff find the order again. settle then applies an outcome inside a
 * transaction: it credits a balance for top-ups, or completes a purchase through markPurchasePaid.
 * signText and verifySignedText both use the key from payResultKey, which creates and saves a key
 * the first time it is needed.
 */
#include "server/Orders.h"

#include <ctime>

#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/IdNumber.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

// The return after the switch covers values outside the three enumerators.
const char* payOutcomeName(PayOutcome o) {
  switch (o) {
    case PayOutcome::Paid: return "paid";
    case PayOutcome::Cancelled: return "cancelled";
    case PayOutcome::Failed: return "failed";
  }
  return "paid";
}

// Tries each outcome's name in turn; any other text gives nothing.
std::optional<PayOutcome> payOutcomeFromName(std::string_view name) {
  for (PayOutcome o : {PayOutcome::Paid, PayOutcome::Cancelled, PayOutcome::Failed})
    if (name == payOutcomeName(o)) return o;
  return std::nullopt;
}

namespace orders {

std::string setting(Sandbox& sandbox, std::string_view key, std::string_view fallback) {
  auto row = sandbox.storage().queryOne("SELECT value FROM pay_settings WHERE key = ?", {std::string(key)});
  return row ? normalized(*row, "value") : std::string(fallback);
}

// Upserts by key, so each key has at most one row, which setting reads back or replaces with its
// fallback.
void setSetting(Sandbox& sandbox, std::string_view key, std::string_view value) {
  sandbox.storage().exec(
      "INSERT INTO pay_settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      {std::string(key), std::string(value)});
}

// An empty stored key counts as missing. A new random key is saved, logged in full and returned,
// so signing never uses an empty key.
std::string payResultKey(Sandbox& sandbox) {
  std::string key = setting(sandbox, "result_key", "");
  if (key.empty()) {
    // Each database gets its own key on first use; integrators read it in the payment console.
    key = randomHex(16);
    setPayResultKey(sandbox, key);
    sandbox.log(LogLevel::Info, "payment result key of this database: " + key + " (shown in the payment console)");
  }
  return key;
}
void setPayResultKey(Sandbox& sandbox, std::string_view key) { setSetting(sandbox, "result_key", key); }

void forceOutcome(Sandbox& sandbox, PayOutcome outcome, int count) {
  // A count of zero adds nothing, and any negative count is stored as -1; for example, -5 forces
  // the outcome until cleared.
  if (count == 0) return;
  sandbox.storage().exec("INSERT INTO pay_forced_outcomes(outcome, remaining) VALUES(?, ?)",
                         {payOutcomeName(outcome), count < 0 ? -1 : count});
}

void clearForcedOutcomes(Sandbox& sandbox) { sandbox.storage().exec("DELETE FROM pay_forced_outcomes"); }

namespace {
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
}  // namespace

PayOutcome decideOutcome(Sandbox& sandbox, long long amountCents, std::string_view product) {
  Storage& db = sandbox.storage();
  std::optional<PayOutcome> forced;
  // Reading the oldest forced row and consuming it happen in one transaction. Remaining 1 deletes
  // the row, above 1 counts it down, and -1 leaves it in place for every later order.
  db.transaction([&] {
    auto row = db.queryOne("SELECT id, outcome, remaining FROM pay_forced_outcomes ORDER BY id LIMIT 1");
    if (!row) return;
    // A row whose outcome name is not recognized is still consumed but forces nothing, so the
    // rules below decide.
    forced = payOutcomeFromName(normalized(*row, "outcome"));
    long long remaining = valueInt(*row, "remaining");
    if (remaining == 1) {
      db.exec("DELETE FROM pay_forced_outcomes WHERE id = ?", {valueInt(*row, "id")});
    } else if (remaining > 1) {
      db.exec("UPDATE pay_forced_outcomes SET remaining = remaining - 1 WHERE id = ?", {valueInt(*row, "id")});
    }
  });
  if (forced) return *forced;
  // Cancel is tested before fail, so "cancel fail" cancels. The cents decide by remainder: 1001
  // (10.01) cancels and 502 (5.02) fails.
  if (contains(product, "cancel") || contains(product, "取消") || amountCents % 100 == 1) return PayOutcome::Cancelled;
  if (contains(product, "fail") || contains(product, "失败") || amountCents % 100 == 2) return PayOutcome::Failed;
  return PayOutcome::Paid;
}

std::string create(Sandbox& sandbox, const NewPayOrder& o, PayOutcome outcome) {
  // The order number is "QN", the date text and a random decimal. The handoff column gets its own
  // random token, which byHandoff looks up.
  std::string number = "QN" + dateText(sandbox.now()) + std::to_string(std::stoull(randomHex(6), nullptr, 16));
  Value coupon = o.userCouponId ? Value(*o.userCouponId) : Value();
  sandbox.storage().exec(
      "INSERT INTO pay_orders(orderno, kind, client_order, account_id, sub_username, game_id, publisher_orderid, "
      "paytype, amount_cents, pay_cents, user_coupon_id, product, outcome, status, handoff, created_at) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'created', ?, ?)",
      {number, o.kind, o.clientOrder, o.accountId, o.subUsername, o.gameId, o.publisherOrderId, o.payType,
       o.amountCents, o.payCents, coupon, o.product, payOutcomeName(outcome), randomHex(16), sandbox.now()});
  return number;
}

std::optional<Value> byNumber(Sandbox& sandbox, std::string_view orderNo) {
  return sandbox.storage().queryOne("SELECT * FROM pay_orders WHERE orderno = ?", {std::string(orderNo)});
}

std::optional<Value> byHandoff(Sandbox& sandbox, std::string_view token) {
  // An empty token finds nothing without a query.
  if (token.empty()) return std::nullopt;
  return sandbox.storage().queryOne("SELECT * FROM pay_orders WHERE handoff = ?", {std::string(token)});
}

bool markPurchasePaid(Sandbox& sandbox, const Value& order, std::string* refusal) {
  Storage& db = sandbox.storage();
  bool paid = false;
  std::string number = normalized(order, "orderno");
  const Value* coupon = zentu::find(order, "user_coupon_id");
  // A null user_coupon_id column counts as no coupon.
  if (coupon && coupon->is_null()) coupon = nullptr;
  db.transaction([&] {
    // The coupon pays one order: another order that used it first leaves this one unpaid.
    if (coupon && !db.queryOne("SELECT 1 AS x FROM user_coupons WHERE id = ? AND status = 1", {valueInt(*coupon)})) {
      if (refusal) *refusal = "抵扣券已使用";
      return;
    }
    std::string publisherOrder = normalized(order, "publisher_orderid");
    // This conditional UPDATE guarantees at most one payment. Zero changed rows means the
    // publisher order was already paid, and the transaction returns before writing anything.
    if (db.exec("UPDATE orders SET status = 'paid' WHERE orderid = ? AND status != 'paid'", {publisherOrder}) == 0) {
      if (refusal) *refusal = "订单已支付，请勿重复支付";
      return;
    }
    db.exec("UPDATE pay_orders SET status = 'paid', settled_at = ? WHERE orderno = ?", {sandbox.now(), number});
    if (coupon) {
      // The coupon moves from status 1 to 2 and records this order number.
      db.exec("UPDATE user_coupons SET status = 2, used_order = ? WHERE id = ? AND status = 1",
              {number, valueInt(*coupon)});
    }
    paid = true;
  });
  if (paid) sandbox.log(LogLevel::Info, "order " + number + " paid (publisher order " +
                                            normalized(order, "publisher_orderid") + ")");
  return paid;
}

// A missing order and one in state "refused" stay Refused, and "paid" gives AlreadyPaid. Cancelled
// and failed outcomes only set the state and time, so such an order can be settled again later.
SettleResult settle(Sandbox& sandbox, std::string_view orderNo, PayOutcome outcome) {
  Storage& db = sandbox.storage();
  SettleResult result = SettleResult::Refused;
  db.transaction([&] {
    auto order = byNumber(sandbox, orderNo);
    if (!order) return;
    std::string status = normalized(*order, "status");
    if (status == "paid") {
      result = SettleResult::AlreadyPaid;
      return;
    }
    if (status == "refused") return;
    std::string number(orderNo);
    if (outcome != PayOutcome::Paid) {
      db.exec("UPDATE pay_orders SET status = ?, settled_at = ? WHERE orderno = ?",
              {payOutcomeName(outcome), sandbox.now(), number});
      result = outcome == PayOutcome::Cancelled ? SettleResult::Cancelled : SettleResult::Failed;
      return;
    }
    std::string kind = normalized(*order, "kind");
    if (kind == kOrderPurchase) {
      std::string refusal;
      // When the purchase cannot be completed, the pay order is marked "refused" with the reason
      // as its note and reported as AlreadyPaid.
      if (!markPurchasePaid(sandbox, *order, &refusal)) {
        db.exec("UPDATE pay_orders SET status = 'refused', note = ?, settled_at = ? WHERE orderno = ?",
                {refusal, sandbox.now(), number});
        result = SettleResult::AlreadyPaid;
        return;
      }
    } else {
      Movement m;
      m.accountId = valueInt(*order, "account_id");
      // Every kind other than purchase credits a balance by amount_cents rather than pay_cents.
      // Wallet top-ups go to the wallet, and any other kind goes to the coin balance.
      m.kind = kind == kOrderWalletTopUp ? BalanceKind::Wallet : BalanceKind::Coin;
      m.cents = valueInt(*order, "amount_cents");
      m.income = true;
      m.remark = normalized(*order, "paytype") == "wx" ? "微信充值" : "支付宝充值";
      m.ref = number;
      balances::move(sandbox, m);
      db.exec("UPDATE pay_orders SET status = 'paid', settled_at = ? WHERE orderno = ?", {sandbox.now(), number});
    }
    result = SettleResult::Paid;
  });
  return result;
}

std::string signText(Sandbox& sandbox, const std::string& text) {
  return text + "&sign=" + hmacSha256Hex(payResultKey(sandbox), text);
}

std::optional<std::string> verifySignedText(Sandbox& sandbox, std::string_view signedText) {
  // Splits at the last "&sign=", so the signed text may itself contain that marker. For example,
  // "a=1&sign=ff" checks "ff" against the HMAC of "a=1".
  std::size_t at = signedText.rfind("&sign=");
  if (at == std::string_view::npos) return std::nullopt;
  std::string text(signedText.substr(0, at));
  std::string sign(signedText.substr(at + 6));
  std::string expected = hmacSha256Hex(payResultKey(sandbox), text);
  // The sizes are compared first, and equalSecrets compares the contents.
  if (sign.size() != expected.size() || !equalSecrets(sign, expected)) return std::nullopt;
  return text;
}

// Parameters appear in alphabetical key order and the time is UTC in seconds. The whole string is
// signed by signText with the result key.
std::string alipayOrderString(Sandbox& sandbox, const Value& order) {
  Value biz = Value::object();
  biz["out_trade_no"] = normalized(order, "orderno");
  // total_amount comes from pay_cents, not amount_cents. An empty product becomes "充值".
  biz["total_amount"] = centsFixed(valueInt(order, "pay_cents"));
  biz["subject"] = normalized(order, "product").empty() ? std::string("充值") : normalized(order, "product");
  biz["product_code"] = "QUICK_MSECURITY_PAY";
  std::time_t t = static_cast<std::time_t>(sandbox.now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::string text = "alipay_sdk=zentu-sandbox&app_id=sandbox" + percentEscape(normalized(order, "game_id")) +
                     "&biz_content=" + percentEscape(biz.dump()) +
                     "&charset=utf-8&method=alipay.trade.app.pay&sign_type=HMAC-SHA256&timestamp=" +
                     percentEscape(stamp) + "&version=1.0";
  return signText(sandbox, text);
}

}  // namespace orders
}  // namespace zentu::sandbox
