// Money of the channel accounts: platform coins, vouchers, star coins and the
// wallet, kept in cents per account, and every movement recorded for the
// bill pages. Callers hold the sandbox's work lock (route handlers, seeding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

// An amount as the clients write it ("6", "6.5", "12.30") in cents; nothing
// for anything else, for negative values and above one million.
std::optional<long long> parseCents(std::string_view text);
// Cents as the shortest decimal text: 600 -> "6", 650 -> "6.5", 1234 -> "12.34".
std::string centsText(long long cents);
// Cents with two decimals: 600 -> "6.00".
std::string centsFixed(long long cents);
// Cents as a JSON number: whole amounts as integers, others as doubles.
Value centsValue(long long cents);

enum class BalanceKind { Coin, Voucher, StarCoin, Wallet };

// "ptb", "djq", "starcoin", "wallet" (the column and the bill kind).
const char* balanceKindName(BalanceKind kind);
std::optional<BalanceKind> balanceKindFromName(std::string_view name);
// The pay-type code that spends this balance ("ptb", "djq", "xb"); nothing for the wallet.
std::optional<BalanceKind> balanceKindOfPayType(std::string_view payType);

struct Movement {
  long long accountId = 0;
  BalanceKind kind = BalanceKind::Coin;
  long long cents = 0;     // > 0
  bool income = true;
  int screen = 0;          // filter category of the bill page (1-based option), 0 none
  std::string remark;
  std::string ref;         // order number or other reference
};

namespace balances {

long long get(Sandbox& sandbox, long long accountId, BalanceKind kind);
// Adds or takes the amount and records the movement, in one transaction.
// A spending larger than the balance changes nothing and returns false.
bool move(Sandbox& sandbox, const Movement& movement);
// Sets a balance outright (seeding, console), recording nothing.
void set(Sandbox& sandbox, long long accountId, BalanceKind kind, long long cents);

}  // namespace balances
}  // namespace zentu::sandbox
