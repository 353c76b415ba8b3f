// The publisher server: login confirmation of a channel login, role report
// and order creation. Bodies are scrambled JSON without gzip both ways. The
// login hands out a token; role reports and orders answer only that token
// (sent as a bearer token), while it is unexpired and the channel login whose
// sign bought it has not ended.
#include <charconv>
#include <cmath>

#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Callers.h"
#include "server/IdNumber.h"
#include "server/Routes.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

namespace {

// A publisher user's public name is "zt" plus this base plus the row id, so row 7 is "zt100007".
constexpr long long kPublisherIdBase = 100000;

// Publisher replies put the status under "a" and the message under "b".
Reply refuse(std::string_view message) { return Reply::json({{"a", 0}, {"b", std::string(message)}}); }

std::string publisherName(long long id) { return "zt" + std::to_string(kPublisherIdBase + id); }

// Inverts publisherName: "zt100007" gives 7. It rejects a tail that is not all digits, numbers at
// or below the base, and ids with no publisher_users row.
std::optional<long long> publisherId(Sandbox& sandbox, std::string_view name) {
  if (name.size() < 3 || name.substr(0, 2) != "zt") return std::nullopt;
  long long n = 0;
  auto digits = name.substr(2);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n <= kPublisherIdBase) return std::nullopt;
  long long id = n - kPublisherIdBase;
  if (!sandbox.storage().queryOne("SELECT id FROM publisher_users WHERE id = ?", {id})) return std::nullopt;
  return id;
}

// The publisher user named `name` when the request carries its live token; else a refusal.
std::optional<long long> caller(const Call& call, std::string_view name, std::string* refusal) {
  Sandbox& sandbox = call.sandbox;
  auto id = publisherId(sandbox, name);
  if (!id) {
    *refusal = "用户不存在";
    return std::nullopt;
  }
  // Hands tokenHeldBy the query and the expected holder id; tokenHeldBy fills the query's
  // placeholders, and a refusal text comes back through refusal.
  if (!callers::tokenHeldBy(call, "SELECT id AS holder FROM publisher_users WHERE token_hash = ? AND login_time > ?",
                           *id, refusal)) {
    return std::nullopt;
  }
  return id;
}

Reply login(Call& call) {
  Sandbox& sandbox = call.sandbox;
  // extrasparams must be a JSON object; its username wins, and the plain username param is only a
  // fallback.
  Value extras = Value::parse(call.param("extrasparams"), nullptr, false);
  if (extras.is_discarded() || !extras.is_object()) return refuse("登录参数错误");
  std::string username = normalized(extras, "username");
  if (username.empty()) username = call.param("username");
  // When both usernames are given they must agree, or the login is refused.
  if (call.has("username") && call.param("username") != username) return refuse("登录参数错误");
  std::string gameId = call.param("gameid");
  // Only a sign and login time issued by a channel login pass; the result supplies the account id
  // and the session hash stored with the token.
  auto signed_ = accounts::checkSign(sandbox, username, normalized(extras, "sign"), normalized(extras, "logintime"));
  if (!signed_) {
    sandbox.log(LogLevel::Info, "publisher login refused: no channel login issued that sign for " + username);
    return refuse("登录校验失败，请重新登录");
  }
  Storage& db = sandbox.storage();
  // The raw token is sent to the client once; only its SHA-256 is stored, and that hash is what
  // later requests are matched against.
  std::string token = randomHex(16);
  long long loginTime = static_cast<long long>(std::floor(sandbox.now()));
  long long id = 0;
  // One publisher user per channel username and game. A repeat login rotates the token, session
  // hash, login time and channel, so the previous token stops matching.
  db.transaction([&] {
    auto row = db.queryOne("SELECT id FROM publisher_users WHERE channel_username = ? AND game_id = ?",
                           {username, gameId});
    if (row) {
      id = valueInt(*row, "id");
      db.exec("UPDATE publisher_users SET token_hash = ?, session_hash = ?, login_time = ?, channel = ? WHERE id = ?",
              {sha256Hex(token), signed_->sessionHash, loginTime, call.param("channelname"), id});
    } else {
      db.exec(
          "INSERT INTO publisher_users(channel_username, game_id, channel, account_id, token_hash, session_hash, "
          "login_time, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
          {username, gameId, call.param("channelname"), signed_->accountId, sha256Hex(token), signed_->sessionHash,
           loginTime, sandbox.now()});
      id = db.lastInsertId();
    }
  });
  Value c = Value::object();
  c["username"] = publisherName(id);
  c["token"] = token;
  c["logintime"] = std::to_string(loginTime);
  // The age is added only when the account exists and accounts::age can compute one.
  if (auto account = accounts::byId(sandbox, signed_->accountId)) {
    if (auto age = accounts::age(*account, sandbox.now())) c["age"] = *age;
  }
  return Reply::json({{"a", 1}, {"b", "登录成功"}, {"c", std::move(c)}});
}

Reply roleReport(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto id = caller(call, call.param("username"), &why);
  if (!id) return refuse(why);
  std::string roleId = call.param("roleid");
  if (roleId.empty()) return refuse("角色ID不能为空");
  // One row per user, game, role and server; a repeat report replaces the stored params and time.
  // The whole request is saved as JSON.
  sandbox.storage().exec(
      "INSERT INTO publisher_roles(publisher_user_id, game_id, role_id, server_id, params, updated_at) "
      "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(publisher_user_id, game_id, role_id, server_id) DO UPDATE SET "
      "params = excluded.params, updated_at = excluded.updated_at",
      {*id, call.param("gameid"), roleId, call.param("serverid"), call.params.dump(), sandbox.now()});
  return Reply::json({{"a", 1}, {"b", "成功"}});
}

// A positive amount of at least one cent (amounts that round to no cents are not money).
std::optional<double> parseAmount(const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v <= 0 || v > 1000000 ||
      std::llround(v * 100) == 0) {
    return std::nullopt;
  }
  return v;
}

Reply createOrder(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto id = caller(call, call.param("username"), &why);
  if (!id) return refuse(why);
  if (call.param("cporderid").empty()) return refuse("游戏订单号不能为空");
  if (!parseAmount(call.param("amount"))) return refuse("金额错误");
  std::string count = call.param("count");
  if (count.empty()) count = "1";
  // The order id is "ZT", the date text, and random hex rewritten as a decimal number.
  std::string orderId = "ZT" + dateText(sandbox.now()) + std::to_string(std::stoull(randomHex(6), nullptr, 16));
  // The random sign is returned with the order id; the channel purchase must present the same sign
  // for this order.
  std::string sign = randomHex(16);
  // The amount is stored as the client's text, and purchase parses it to cents when it compares
  // amounts.
  sandbox.storage().exec(
      "INSERT INTO orders(orderid, publisher_user_id, game_id, channel, cporderid, amount, count, goodsid, goodsname, "
      "role_id, server_id, extrasparams, sign, params, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {orderId, *id, call.param("gameid"), call.param("channelname"), call.param("cporderid"), call.param("amount"),
       count, call.param("goodsid"), call.param("goodsname"), call.param("roleid"), call.param("serverid"),
       call.param("extrasparams"), sign, call.params.dump(), sandbox.now()});
  return Reply::json({{"a", 1}, {"b", "下单成功"}, {"c", {{"orderid", orderId}, {"sign", sign}}}});
}

}  // namespace

void registerPublisherRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  r.add({"/sdkstandard/login/index", Coding::Publisher, login, "a", "b", {}, {"c.token"}});
  r.add({"/sdkstandard/role/index", Coding::Publisher, roleReport, "a", "b"});
  r.add({"/sdkstandard/pay/indexnew", Coding::Publisher, createOrder, "a", "b"});
}

}  // namespace zentu::sandbox
