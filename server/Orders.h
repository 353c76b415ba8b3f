// Channel pay orders: game purchases matched against the publisher order,
// and platform-coin and wallet top-ups. The sandbox decides each order's
// outcome when it is created (a forced outcome from the console, else the
// amount or the product name), and the simulated payment apps settle it.
// Callers hold the sandbox's work lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "server/Balances.h"

namespace zentu::sandbox {

class Sandbox;

// What the player does in the payment app, as the sandbox decides it.
enum class PayOutcome { Paid, Cancelled, Failed };
const char* payOutcomeName(PayOutcome o);
std::optional<PayOutcome> payOutcomeFromName(std::string_view name);

// Kinds of pay orders.
inline constexpr const char* kOrderPurchase = "purchase";
inline constexpr const char* kOrderCoinTopUp = "ptb_topup";
inline constexpr const char* kOrderWalletTopUp = "wallet_topup";

struct NewPayOrder {
  std::string kind = kOrderPurchase;
  std::string clientOrder;  // the client's own order number ("xx")
  long long accountId = 0;
  std::string subUsername;
  std::string gameId;
  std::string publisherOrderId;
  std::string payType;
  long long amountCents = 0;
  long long payCents = 0;
  std::optional<long long> userCouponId;
  std::string product;
};

namespace orders {

// The key of the signed order strings and payment results: generated for each
// database when first needed (and logged), changed by the consoles.
std::string payResultKey(Sandbox& sandbox);
void setPayResultKey(Sandbox& sandbox, std::string_view key);
std::string setting(Sandbox& sandbox, std::string_view key, std::string_view fallback);
void setSetting(Sandbox& sandbox, std::string_view key, std::string_view value);

// Forces the outcome of the next `count` hand-off orders (-1: until cleared).
void forceOutcome(Sandbox& sandbox, PayOutcome outcome, int count);
void clearForcedOutcomes(Sandbox& sandbox);
// The outcome a new order gets: a forced one (consumed), else "cancel"/"取消"
// in the product name or an amount ending in .01 cancels, "fail"/"失败" or
// .02 fails, anything else is paid.
PayOutcome decideOutcome(Sandbox& sandbox, long long amountCents, std::string_view product);

// Creates the order (status "created") and returns its number; `outcome` is stored with it.
std::string create(Sandbox& sandbox, const NewPayOrder& order, PayOutcome outcome);
std::optional<Value> byNumber(Sandbox& sandbox, std::string_view orderNo);
std::optional<Value> byHandoff(Sandbox& sandbox, std::string_view token);

// Marks a purchase paid: the publisher order at most once, the coupon used by
// at most one order. False (nothing changes, `refusal` says why) when the
// publisher order was already paid or the coupon already used.
bool markPurchasePaid(Sandbox& sandbox, const Value& order, std::string* refusal = nullptr);

enum class SettleResult { Paid, Cancelled, Failed, AlreadyPaid, Refused };
// Applies the outcome to an order in state created, cancelled or failed:
// paid credits a top-up or completes a purchase; an order already paid, or a
// purchase whose publisher order another payment completed, is refused.
SettleResult settle(Sandbox& sandbox, std::string_view orderNo, PayOutcome outcome);

// The signed Alipay-style order string of an order ("alipay_sdk=...&sign=...").
std::string alipayOrderString(Sandbox& sandbox, const Value& order);
// Text followed by "&sign=" and the HMAC-SHA256 of the text with the result key.
std::string signText(Sandbox& sandbox, const std::string& text);
// The text before "&sign=" when the sign is right; nothing otherwise.
std::optional<std::string> verifySignedText(Sandbox& sandbox, std::string_view signedText);

}  // namespace orders
}  // namespace zentu::sandbox
