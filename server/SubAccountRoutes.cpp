// Sub-accounts: the picker's list and add, the login check of the chosen
// one, and the user centre's list and rename. Each sub-account carries its
// own sign for the publisher login, bound to the caller's session. Every path
// answers only the owner's session.
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Callers.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Caps the sub-accounts of one account within one game.
constexpr int kMaxSubAccounts = 10;

// Counts UTF-16 code units. Continuation bytes (10xxxxxx) are skipped, a lead byte of 0xF0 or
// above starts a four-byte character that needs a surrogate pair and counts 2, and any other lead
// counts 1. For example, "小号1" has two three-byte characters and one ASCII byte, giving 3.
std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

bool validNickname(std::string_view name) {
  std::size_t n = utf16Length(name);
  // Names of 1 to 8 units pass. An emoji counts 2, so four emoji already reach the limit.
  return n >= 1 && n <= 8;
}

// The routes use either code/msg or a/b, so each refusal puts 0 under its route's status key and
// the text under its message key.
Reply refuse(const char* statusKey, const char* messageKey, std::string_view message) {
  Value v = Value::object();
  v[statusKey] = 0;
  v[messageKey] = std::string(message);
  return Reply::json(std::move(v));
}

std::vector<Value> subAccounts(Sandbox& sandbox, long long accountId, const std::string& gameId) {
  return sandbox.storage().query(
      "SELECT id, username, nickname, last_used, role_name, zone_name, role_level FROM sub_accounts "
      "WHERE account_id = ? AND game_id = ? ORDER BY id",
      {accountId, gameId});
}

void addSubAccount(Sandbox& sandbox, const Account& account, const std::string& gameId, const std::string& nickname) {
  Storage& db = sandbox.storage();
  // Numbering starts after the account's sub-account count across all games. The loop skips any
  // username already used by anyone, so adult01 with two sub-accounts gets adult01.3, or adult01.4
  // when .3 is taken.
  long long n = valueInt(*db.queryOne("SELECT COUNT(*) AS n FROM sub_accounts WHERE account_id = ?", {account.id}), "n");
  std::string username;
  do {
    username = account.username + "." + std::to_string(++n);
  } while (db.queryOne("SELECT 1 AS x FROM sub_accounts WHERE username = ?", {username}));
  db.exec("INSERT INTO sub_accounts(account_id, game_id, username, nickname, created_at) VALUES(?, ?, ?, ?, ?)",
          {account.id, gameId, username, nickname, sandbox.now()});
}

struct SignedIn {
  Account account;
  std::string loginTime;
  long long sessionId = 0;
};

// The picker's rows, each with a new sign of the caller's session.
Value pickerRows(Sandbox& sandbox, const SignedIn& who, const std::string& gameId) {
  const Account& account = who.account;
  auto rows = subAccounts(sandbox, account.id, gameId);
  // The flagged row has the largest positive last_used, and on ties the earlier id is kept. When
  // no row is above 0, lastId stays 0.
  long long lastId = 0;
  double lastUsed = 0;
  for (const Value& row : rows) {
    if (valueDouble(row, "last_used") > lastUsed) {
      lastUsed = valueDouble(row, "last_used");
      lastId = valueInt(row, "id");
    }
  }
  Value data = Value::array();
  for (const Value& row : rows) {
    std::string username = normalized(row, "username");
    Value item = Value::object();
    item["id"] = valueInt(row, "id");
    item["nickname"] = normalized(row, "nickname");
    item["username"] = username;
    // Each row gets its own sign, made from the caller's session id and that sub-account's
    // username.
    item["sign"] = accounts::signFor(sandbox, who.sessionId, username);
    item["login_time"] = who.loginTime;
    item["lasttime"] = valueInt(row, "id") == lastId ? "1" : "0";
    data.push_back(std::move(item));
  }
  return data;
}

// The caller, when the request carries the live session of `username`.
std::optional<SignedIn> signedIn(const Call& call, const std::string& username, std::string* refusal) {
  // When the session lookup finds nothing, refusal stays as channel left it.
  auto account = callers::channel(call, username, refusal);
  if (!account) return std::nullopt;
  auto session = accounts::sessionByToken(call.sandbox, callers::bearerToken(call.request));
  if (!session) return std::nullopt;
  return SignedIn{*account, normalized(*session, "login_time"), valueInt(*session, "id")};
}

Reply pickerList(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string gameId = call.param("c");
  std::string why;
  auto who = signedIn(call, call.param("z"), &why);
  if (!who) return Reply::json({{"code", 0}, {"msg", why}, {"headimage", ""}, {"data", Value::array()}});
  // The first visit for a game creates a default sub-account, so a successful picker list is never
  // empty.
  if (subAccounts(sandbox, who->account.id, gameId).empty()) addSubAccount(sandbox, who->account, gameId, "小号1");
  Value r = Value::object();
  r["code"] = 1;
  r["msg"] = "成功";
  r["headimage"] = "";
  r["data"] = pickerRows(sandbox, *who, gameId);
  return Reply::json(std::move(r));
}

Reply pickerAdd(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string gameId = call.param("c");
  std::string name = call.param("x");
  std::string why;
  auto who = signedIn(call, call.param("z"), &why);
  if (!who) return refuse("code", "msg", why);
  if (!validNickname(name)) return refuse("code", "msg", "名称不能超过8个字符");
  // The cap counts only this game's sub-accounts, while the number in a new username counts those
  // of every game.
  if (static_cast<int>(subAccounts(sandbox, who->account.id, gameId).size()) >= kMaxSubAccounts) {
    return refuse("code", "msg", "小号数量已达上限");
  }
  addSubAccount(sandbox, who->account, gameId, name);
  Value r = Value::object();
  r["code"] = 1;
  r["msg"] = "添加成功";
  r["data"] = pickerRows(sandbox, *who, gameId);
  return Reply::json(std::move(r));
}

Reply loginCheck(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto who = signedIn(call, call.param("username"), &why);
  if (!who) return refuse("a", "b", why);
  std::string sub = call.param("xh");
  auto row = sandbox.storage().queryOne(
      "SELECT id, game_id FROM sub_accounts WHERE username = ? AND account_id = ?", {sub, who->account.id});
  if (!row) return refuse("a", "b", "小号不存在");
  // The game is checked only when gid is sent; without it, any of the caller's sub-accounts
  // passes.
  if (call.has("gid") && normalized(*row, "game_id") != call.param("gid")) return refuse("a", "b", "小号不属于该游戏");
  double now = sandbox.now();
  Storage& db = sandbox.storage();
  // Setting last_used makes this row the one the picker and the manage list flag with lasttime 1.
  db.exec("UPDATE sub_accounts SET last_used = ? WHERE id = ?", {now, valueInt(*row, "id")});
  db.exec(
      "INSERT INTO login_log(account_id, sub_username, game_id, channel, device, version, at) VALUES(?, ?, ?, ?, ?, ?, ?)",
      {who->account.id, sub, call.param("gid"), call.param("cpsId"), call.param("login_device"), call.param("version"),
       now});
  return Reply::json({{"a", 1}, {"b", "成功"}});
}

Reply manageList(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  // Only channel's check runs here: there is no session lookup and no signs.
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  auto rows = subAccounts(sandbox, account->id, call.param("gid"));
  long long lastId = 0;
  double lastUsed = 0;
  for (const Value& row : rows) {
    if (valueDouble(row, "last_used") > lastUsed) {
      lastUsed = valueDouble(row, "last_used");
      lastId = valueInt(row, "id");
    }
  }
  Value list = Value::array();
  for (const Value& row : rows) {
    list.push_back({{"nickname", normalized(row, "nickname")},
                    {"username", normalized(row, "username")},
                    {"rolename", normalized(row, "role_name")},
                    {"zonename", normalized(row, "zone_name")},
                    {"rolelevel", normalized(row, "role_level")},
                    {"lasttime", valueInt(row, "id") == lastId ? "1" : "0"}});
  }
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(list)}});
}

Reply rename(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  std::string name = call.param("nickname");
  if (!validNickname(name)) return refuse("a", "b", "名称不能超过8个字符");
  long long changed = sandbox.storage().exec(
      "UPDATE sub_accounts SET nickname = ? WHERE username = ? AND account_id = ?",
      {name, call.param("xiaohao"), account->id});
  // Both an unknown sub-account and one owned by another account match no row and give 0. Renaming
  // to the current name still matches a row and counts as changed.
  if (changed == 0) return refuse("a", "b", "小号不存在");
  return Reply::json({{"a", 1}, {"b", "修改成功"}});
}

}  // namespace

void registerSubAccountRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  auto add = [&](std::string_view relative, Coding coding, Handler h, const char* statusKey, const char* messageKey) {
    r.addChannel(relative, coding, std::move(h), statusKey, messageKey);
  };
  add("loginxiao/xiaohao", Coding::Channel, pickerList, "code", "msg");
  add("loginxiao/addxiaohao", Coding::Channel, pickerAdd, "code", "msg");
  // This is the one route added as Plain rather than Channel.
  add("Index/adddllog", Coding::Plain, loginCheck, "a", "b");
  add("Sdkhome/myxiaohao", Coding::Channel, manageList, "a", "b");
  add("Sdkhome/editxiaohao", Coding::Channel, rename, "a", "b");
}

}  // namespace zentu::sandbox
