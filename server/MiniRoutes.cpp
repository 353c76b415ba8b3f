// The publisher's own ("mini") accounts for integrations without the channel
// layer: password login and registration, real-name check, role report,
// platform-coin payment and balance, and a WeChat H5 payment page. The
// login's "d" is the mini session: every path that names a uid answers only
// that uid's unexpired session, sent as a bearer token.
#include <charconv>
#include <cmath>

#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Callers.h"
#include "server/Html.h"
#include "server/IdNumber.h"
#include "server/LoginLimits.h"
#include "server/Routes.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

namespace {

// A public uid is the row id plus this base, so row 7 is uid "500007". accountByUid subtracts the
// base again and refuses any number at or below it, so no uid reaches id 0 or below.
constexpr long long kUidBase = 500000;

// Every refusal puts status 0 under statusKey and the text under messageKey. Each route passes the
// same key pair its success reply uses, such as "z"/"x" for login or "code"/"msg" for the balance.
Reply refuse(const char* statusKey, const char* messageKey, std::string_view message) {
  Value v = Value::object();
  v[statusKey] = 0;
  v[messageKey] = std::string(message);
  return Reply::json(std::move(v));
}

std::string uidOf(long long id) { return std::to_string(kUidBase + id); }

// The whole uid must be decimal digits that fit a long long. Empty text, trailing characters
// ("500007x"), overflow, or a value at or below kUidBase give nothing without a query; "500007"
// looks up row 7.
std::optional<Value> accountByUid(Sandbox& sandbox, const std::string& uid) {
  long long n = 0;
  auto [end, ec] = std::from_chars(uid.data(), uid.data() + uid.size(), n);
  if (uid.empty() || ec != std::errc() || end != uid.data() + uid.size() || n <= kUidBase) return std::nullopt;
  return sandbox.storage().queryOne("SELECT * FROM mini_accounts WHERE id = ?", {n - kUidBase});
}

// The mini account of `uid` when the request carries its live session; else nothing and the refusal text.
std::optional<Value> caller(const Call& call, const std::string& uid, std::string* refusal) {
  Sandbox& sandbox = call.sandbox;
  // The account is looked up before the session, so an unknown uid is refused with "用户不存在" without
  // any token check.
  auto row = accountByUid(sandbox, uid);
  if (!row) {
    *refusal = "用户不存在";
    return std::nullopt;
  }
  // The session query selects the account holding a token hash issued after a given time.
  // tokenHeldBy checks that holder against this account's id, and only then is the row returned.
  if (!callers::tokenHeldBy(call,
                           "SELECT account_id AS holder FROM mini_sessions WHERE token_hash = ? AND issued_at > ?",
                           valueInt(*row, "id"), refusal)) {
    return std::nullopt;
  }
  return row;
}

// Returns nothing when the username is taken. Otherwise it stores a salted hash with the
// configured iteration count on the row, so later logins verify with the row's own pw_iter, and it
// returns the new row id.
std::optional<long long> createMini(Sandbox& sandbox, const std::string& name, const std::string& password,
                                    long long balanceCents) {
  Storage& db = sandbox.storage();
  if (db.queryOne("SELECT id FROM mini_accounts WHERE username = ?", {name})) return std::nullopt;
  PasswordHash h = hashPassword(password, sandbox.options().passwordIterations);
  db.exec(
      "INSERT INTO mini_accounts(username, pw_salt, pw_hash, pw_iter, balance, created_at) VALUES(?, ?, ?, ?, ?, ?)",
      {name, h.salt, h.hash, h.iterations, balanceCents, sandbox.now()});
  return db.lastInsertId();
}

Reply miniLogin(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string password = call.param("b");
  // Failures are throttled on two keys: the name under the "mini" scope and the client address.
  // Both are checked before the account is even looked up.
  std::string accountKey = loginLimits::accountKey("mini", call.param("z"));
  std::string addressKey = loginLimits::addressKey(callers::clientAddress(call.request));
  if (auto wait = loginLimits::waitReason(sandbox, accountKey, addressKey)) return refuse("z", "x", *wait);
  auto row = sandbox.storage().queryOne("SELECT * FROM mini_accounts WHERE username = ?", {call.param("z")});
  bool ok = false;
  if (row) {
    ok = verifyPassword(password, normalized(*row, "pw_salt"), normalized(*row, "pw_hash"),
                        static_cast<int>(valueInt(*row, "pw_iter")));
  } else {
    // An unknown name still spends a password check, so both kinds of failure do the hashing work
    // before giving the same refusal.
    accounts::burnCredentialCheck(sandbox, password);
  }
  if (!ok) {
    // Both keys count the failure, while a success below is recorded only against the account key.
    loginLimits::recordFailure(sandbox, accountKey, addressKey);
    return refuse("z", "x", "账号或密码错误");
  }
  loginLimits::recordSuccess(sandbox, accountKey);
  // Only the SHA-256 of the token is stored. The raw token goes out once as "d", and caller()
  // later matches it through that hash.
  std::string session = randomHex(16);
  sandbox.storage().exec("INSERT INTO mini_sessions(token_hash, account_id, issued_at) VALUES(?, ?, ?)",
                         {sha256Hex(session), valueInt(*row, "id"), sandbox.now()});
  Value r = Value::object();
  r["z"] = 1;
  r["x"] = "登录成功";
  r["b"] = uidOf(valueInt(*row, "id"));
  r["e"] = std::to_string(static_cast<long long>(std::floor(sandbox.now())));
  r["d"] = session;
  return Reply::json(std::move(r));
}

Reply miniRegister(Call& call) {
  std::string name = call.param("z");
  std::string password = call.param("b");
  // Checks run in order: username, then password, then uniqueness in createMini. Only the first
  // failure's text is returned under "d".
  if (!accounts::validUsername(name)) return refuse("z", "d", "用户名须为6-20位字母、数字或下划线");
  if (!accounts::validPassword(password)) return refuse("z", "d", "密码须为6-32位字符");
  if (!createMini(call.sandbox, name, password, 0)) return refuse("z", "d", "用户名已存在");
  return Reply::json({{"z", 1}, {"d", "注册成功"}});
}

Reply miniIdCheck(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto row = caller(call, call.param("i"), &why);
  if (!row) return refuse("z", "b", why);
  std::string name = call.param("r");
  std::string id = call.param("id");
  // A verified account is refused before the name and number are checked, so this path verifies an
  // account at most once.
  if (valueInt(*row, "verified")) return refuse("z", "b", "该账号已完成实名认证");
  if (name.empty()) return refuse("z", "b", "请输入姓名");
  switch (checkIdNumber(id, sandbox.now())) {
    case IdCheck::BadFormat: return refuse("z", "b", "身份证号格式错误");
    case IdCheck::BadDate: return refuse("z", "b", "身份证号出生日期无效");
    case IdCheck::BadCheckDigit: return refuse("z", "b", "身份证号校验失败");
    case IdCheck::Ok: break;
  }
  sandbox.storage().exec("UPDATE mini_accounts SET verified = 1, real_name = ?, id_masked = ?, birth = ? WHERE id = ?",
                         {name, maskIdNumber(id), idBirthDate(id), valueInt(*row, "id")});
  Value r = {{"z", 1}, {"b", "认证成功"}};
  // "age" is added only when ageOn yields a value for the birth date at the current time.
  if (auto age = ageOn(idBirthDate(id), sandbox.now())) r["age"] = *age;
  return Reply::json(std::move(r));
}

Reply miniRole(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto row = caller(call, call.param("z"), &why);
  if (!row) return refuse("z", "b", why);
  // "c" must be present, while "b" and "f" may be empty and still form part of the upsert key.
  if (call.param("c").empty()) return refuse("z", "b", "角色ID不能为空");
  // There is one row per account, "b", "c" and "f". A repeated report replaces the stored params
  // (the whole request, dumped) and the time, and keeps the row.
  sandbox.storage().exec(
      "INSERT INTO mini_roles(account_id, game_id, role_id, server_id, params, updated_at) VALUES(?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(account_id, game_id, role_id, server_id) DO UPDATE SET params = excluded.params, "
      "updated_at = excluded.updated_at",
      {valueInt(*row, "id"), call.param("b"), call.param("c"), call.param("f"), call.params.dump(), sandbox.now()});
  return Reply::json({{"z", 1}, {"b", "成功"}});
}

// A positive amount in cents; nothing for amounts that round to no cents.
std::optional<long long> cents(const std::string& text) {
  // Parses a decimal amount and rounds it to cents: "1.5" gives 150, and "0.004" rounds to 0 and
  // is refused. Trailing characters, infinity, NaN, zero, negatives and values above 1000000 are
  // refused as well.
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v <= 0 ||
      v > 1000000 || std::llround(v * 100) <= 0) {
    return std::nullopt;
  }
  return std::llround(v * 100);
}

// Whole amounts come out as integers and fractional ones as doubles: 150000 cents gives 1500, and
// 12345 gives 123.45.
Value coins(long long balanceCents) {
  if (balanceCents % 100 == 0) return balanceCents / 100;
  return static_cast<double>(balanceCents) / 100.0;
}

std::string newOrderId(Sandbox& sandbox) {
  // The random part is randomHex(6) read as hexadecimal and printed in decimal after "ZM" and the
  // date text.
  return "ZM" + dateText(sandbox.now()) + std::to_string(std::stoull(randomHex(6), nullptr, 16));
}

Reply coinPay(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto row = caller(call, call.param("f"), &why);
  if (!row) return refuse("z", "c", why);
  auto amount = cents(call.param("b"));
  if (!amount) return refuse("z", "c", "金额错误");
  // The balance check and the debit are one conditional UPDATE, so a balance never goes below
  // zero. No changed row means the balance was short, for example 150001 cents against 100000.
  long long changed = sandbox.storage().exec(
      "UPDATE mini_accounts SET balance = balance - ? WHERE id = ? AND balance >= ?",
      {*amount, valueInt(*row, "id"), *amount});
  if (changed == 0) return refuse("z", "c", "平台币余额不足");
  // The order is written only after the debit succeeded, directly in state "paid", with "y" stored
  // as the game's order.
  sandbox.storage().exec(
      "INSERT INTO mini_orders(orderid, account_id, pay_type, amount_cents, game_order, status, params, created_at) "
      "VALUES(?, ?, 'ZTb', ?, ?, 'paid', ?, ?)",
      {newOrderId(sandbox), valueInt(*row, "id"), *amount, call.param("y"), call.params.dump(), sandbox.now()});
  return Reply::json({{"z", 1}, {"c", "支付成功"}});
}

Reply wxPay(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto row = caller(call, call.param("f"), &why);
  if (!row) return refuse("z", "c", why);
  auto amount = cents(call.param("b"));
  if (!amount) return refuse("z", "c", "金额错误");
  std::string orderId = newOrderId(sandbox);
  // Nothing is debited here. The order waits in state "created" until the simulated WeChat app
  // settles it through miniWeixinApp.
  sandbox.storage().exec(
      "INSERT INTO mini_orders(orderid, account_id, pay_type, amount_cents, game_order, status, params, created_at) "
      "VALUES(?, ?, 'wx', ?, ?, 'created', ?, ?)",
      {orderId, valueInt(*row, "id"), *amount, call.param("y"), call.params.dump(), sandbox.now()});
  return Reply::json({{"z", 1}, {"b", sandbox.baseUrl() + "/sdkmini/wxh5/page?order=" + orderId}});
}

// The simulated H5 cashier: hands the player to the WeChat app with the order
// as the prepay id, as a real cashier page does; the app settles it
// (miniWeixinApp). A paid order shows that it is paid.
Reply wxPage(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string orderId = call.param("order");
  // Only orders of pay type "wx" are found, so coin orders from coinPay show as missing.
  auto order = sandbox.storage().queryOne("SELECT orderid, amount_cents, status FROM mini_orders WHERE orderid = ? "
                                          "AND pay_type = 'wx'", {orderId});
  if (!order) return Reply::html(htmlPage("订单不存在", "<h1>订单不存在</h1>"), 404);
  // Orders in "created" and in "cancelled" both redirect, so a cancelled order can be paid again
  // from this page.
  if (normalized(*order, "status") == "paid") {
    return Reply::html(htmlPage("订单已支付", "<h1>订单已支付</h1><p>订单 " + htmlEscape(orderId) + " 已完成支付。</p>"));
  }
  sandbox.log(LogLevel::Info, "mini cashier of order " + orderId + " hands over to WeChat");
  // The order id serves as the prepay id, percent-escaped. The nonce is new on each visit, and the
  // timestamp is in whole seconds.
  return Reply::redirect("weixin://wap/pay?prepayid=" + percentEscape(orderId) + "&package=" +
                         percentEscape("Sign=WXPay") + "&noncestr=" + randomHex(8) +
                         "&timestamp=" + std::to_string(static_cast<long long>(sandbox.now())));
}

Reply balance(Call& call) {
  std::string why;
  auto row = caller(call, call.param("zz"), &why);
  if (!row) return refuse("code", "msg", why);
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"ttb", coins(valueInt(*row, "balance"))}});
}

}  // namespace

// Returns nothing for an unknown or non-"wx" order. A paid order is reported as "refused" with
// errCode -1 and stays paid. Any other order becomes "paid" (errCode 0) or "cancelled" (errCode
// -2), so a cancelled order can still be paid later.
std::optional<Value> miniWeixinApp(Sandbox& sandbox, const std::string& prepayId, bool pay) {
  auto order = sandbox.storage().queryOne("SELECT orderid, status FROM mini_orders WHERE orderid = ? AND pay_type = 'wx'",
                                          {prepayId});
  if (!order) return std::nullopt;
  std::string state = "refused";
  const char* memo = "订单已支付，请勿重复支付";
  if (normalized(*order, "status") != "paid") {
    state = pay ? "paid" : "cancelled";
    memo = pay ? "支付成功" : "用户中途取消";
    sandbox.storage().exec("UPDATE mini_orders SET status = ? WHERE orderid = ?", {pay ? "paid" : "cancelled", prepayId});
  }
  sandbox.log(LogLevel::Info, "WeChat app: mini order " + prepayId + " " + state);
  int errCode = state == "paid" ? 0 : (state == "cancelled" ? -2 : -1);
  return Value{{"ok", true}, {"orderNo", prepayId}, {"state", state}, {"errCode", errCode}, {"memo", memo},
               {"returnUrl", ""}};
}

// The two keys after each handler are the status and message keys that handler's replies use. Only
// the cashier page is served as HTML.
void registerMiniRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  r.add({"/sdkmini/login/dologin", Coding::Publisher, miniLogin, "z", "x", {"b"}, {"d"}});
  r.add({"/sdkmini/login/register", Coding::Publisher, miniRegister, "z", "d", {"b"}});
  r.add({"/sdkmini/login/idcheck", Coding::Publisher, miniIdCheck, "z", "b", {"id"}});
  r.add({"/sdkmini/User/setRole", Coding::Publisher, miniRole, "z", "b"});
  r.add({"/sdkmini/ttbpay/ttbnew", Coding::Publisher, coinPay, "z", "c"});
  r.add({"/sdkmini/wxh5/h5pay", Coding::Publisher, wxPay, "z", "c"});
  r.add({"/sdkmini/wxh5/page", Coding::Html, wxPage, "z", "c"});
  r.add({"/sdkmini/pay/getPayWay", Coding::Publisher, balance, "code", "msg"});
}

// Creating "mini01" with 100000 cents (1000 coins) does nothing when the name already exists, so
// seeding again keeps the current balance and password.
void seedMiniAccounts(Sandbox& sandbox) { createMini(sandbox, "mini01", sandbox.options().seedPassword, 100000); }

}  // namespace zentu::sandbox
