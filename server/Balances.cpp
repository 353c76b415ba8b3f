/*
 * Converts between decimal money text and integer cents, so all arithmetic stays in integers and
 * text appears only in replies. Each balance kind maps to a column name, which is also its
 * bill-kind name. move and set both create the account's balance row on demand. move changes a
 * balance and appends a balance_moves record inside one storage transaction, while set overwrites
 * the column without any record.
 */
#include "server/Balances.h"

#include <cstdio>

#include "common/ValueHelpers.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

// Reads digits left to right. "12.30" gives whole 12 and a two-digit fraction 30, so 1230 cents;
// "6.5" has one fraction digit, scaled to 50, so 650. Signs, spaces, a second dot or text over 16
// characters return nothing.
std::optional<long long> parseCents(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  long long whole = 0;
  long long fraction = 0;
  int fractionDigits = 0;
  bool seenDot = false;
  bool seenDigit = false;
  for (char c : text) {
    if (c == '.') {
      if (seenDot) return std::nullopt;
      seenDot = true;
    } else if (c >= '0' && c <= '9') {
      seenDigit = true;
      if (!seenDot) {
        whole = whole * 10 + (c - '0');
        // Stops as soon as the whole part exceeds one million, so the running value never grows
        // large.
        if (whole > 1000000) return std::nullopt;
      } else {
        // Extra fraction digits are allowed only as zeros: "6.500" parses to 650, while "6.501" is
        // refused.
        if (fractionDigits == 2) {
          if (c != '0') return std::nullopt;  // sub-cent amounts are not money
          continue;
        }
        fraction = fraction * 10 + (c - '0');
        ++fractionDigits;
      }
    } else {
      return std::nullopt;
    }
  }
  // A lone "." is refused; ".5" gives 50 and "5." gives 500.
  if (!seenDigit) return std::nullopt;
  if (fractionDigits == 1) fraction *= 10;
  long long cents = whole * 100 + fraction;
  // The cap admits exactly 1000000.00; "1000000.01" becomes 100000001 and is refused.
  if (cents > 100000000) return std::nullopt;
  return cents;
}

// Works on the magnitude and adds the sign last. -650 becomes "6" plus ".50", the trailing zero is
// dropped to "6.5", then "-6.5". 605 stays "6.05" because only a final zero is removed.
std::string centsText(long long cents) {
  bool negative = cents < 0;
  long long v = negative ? -cents : cents;
  std::string s = std::to_string(v / 100);
  long long f = v % 100;
  if (f != 0) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02lld", f);
    s += '.';
    s += buf;
    if (s.back() == '0') s.pop_back();
  }
  return negative ? "-" + s : s;
}

std::string centsFixed(long long cents) {
  char buf[40];
  bool negative = cents < 0;
  long long v = negative ? -cents : cents;
  // Always prints two decimals of the magnitude: -5 gives "-0.05".
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative ? "-" : "", v / 100, v % 100);
  return buf;
}

Value centsValue(long long cents) {
  // -650 % 100 is -50, so negative amounts with cents also come out as doubles (-6.5).
  if (cents % 100 == 0) return cents / 100;
  return static_cast<double>(cents) / 100.0;
}

const char* balanceKindName(BalanceKind kind) {
  switch (kind) {
    case BalanceKind::Coin: return "ptb";
    case BalanceKind::Voucher: return "djq";
    case BalanceKind::StarCoin: return "starcoin";
    case BalanceKind::Wallet: return "wallet";
  }
  // Reached only for a value outside the four enumerators.
  return "ptb";
}

std::optional<BalanceKind> balanceKindFromName(std::string_view name) {
  // The inverse of balanceKindName. "xb" is a pay-type code, not a name, so it returns nothing
  // here.
  for (BalanceKind k : {BalanceKind::Coin, BalanceKind::Voucher, BalanceKind::StarCoin, BalanceKind::Wallet})
    if (name == balanceKindName(k)) return k;
  return std::nullopt;
}

std::optional<BalanceKind> balanceKindOfPayType(std::string_view payType) {
  if (payType == "ptb") return BalanceKind::Coin;
  if (payType == "djq") return BalanceKind::Voucher;
  if (payType == "xb") return BalanceKind::StarCoin;
  return std::nullopt;
}

namespace balances {

namespace {
// Column names come from the fixed enum above, never from a request.
std::string column(BalanceKind kind) { return balanceKindName(kind); }

// INSERT OR IGNORE leaves an existing row untouched, so calling this before each update is
// harmless.
void ensureRow(Sandbox& sandbox, long long accountId) {
  sandbox.storage().exec("INSERT OR IGNORE INTO balances(account_id) VALUES(?)", {accountId});
}
}  // namespace

// An account with no balances row reads as 0.
long long get(Sandbox& sandbox, long long accountId, BalanceKind kind) {
  auto row = sandbox.storage().queryOne("SELECT " + column(kind) + " AS v FROM balances WHERE account_id = ?",
                                        {accountId});
  return row ? valueInt(*row, "v") : 0;
}

bool move(Sandbox& sandbox, const Movement& m) {
  // Zero or negative amounts are refused before any storage work.
  if (m.cents <= 0) return false;
  Storage& db = sandbox.storage();
  bool done = false;
  db.transaction([&] {
    ensureRow(sandbox, m.accountId);
    std::string col = column(m.kind);
    long long changed = 0;
    if (m.income) {
      changed = db.exec("UPDATE balances SET " + col + " = " + col + " + ? WHERE account_id = ?", {m.cents, m.accountId});
    } else {
      // The balance condition makes spending all-or-nothing: with 500 held, taking 600 matches no
      // row, changed stays 0 and the balance is untouched.
      changed = db.exec("UPDATE balances SET " + col + " = " + col + " - ? WHERE account_id = ? AND " + col + " >= ?",
                        {m.cents, m.accountId, m.cents});
    }
    // Returning from the lambda here skips the movement insert, so no bill row exists for a change
    // that did not happen, and done stays false.
    if (changed == 0) return;
    db.exec(
        "INSERT INTO balance_moves(account_id, kind, income, screen, cents, remark, ref, at) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {m.accountId, balanceKindName(m.kind), m.income ? 1 : 0, m.screen, m.cents, m.remark, m.ref, sandbox.now()});
    done = true;
  });
  return done;
}

void set(Sandbox& sandbox, long long accountId, BalanceKind kind, long long cents) {
  ensureRow(sandbox, accountId);
  // Negative amounts are stored as 0.
  sandbox.storage().exec("UPDATE balances SET " + column(kind) + " = ? WHERE account_id = ?",
                         {cents < 0 ? 0 : cents, accountId});
}

}  // namespace balances
}  // namespace zentu::sandbox
