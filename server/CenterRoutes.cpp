// The user centre's content: the home data, bills, the coupon centre and
// claims, my coupons, bookings, welfare, activities, guides, gift codes,
// server openings, messages and game comments. Lists come in pages of
// kPageSize rows; a page past the last is empty. Every path that names a
// player answers only that player's session.
#include <algorithm>
#include <ctime>

#include "common/BodyCoding.h"
#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Balances.h"
#include "server/Callers.h"
#include "server/Codings.h"
#include "server/Coupons.h"
#include "server/Orders.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Rows per page in every paged list below.
constexpr long long kPageSize = 10;
// Limit on a comment's length, counted in bytes of the text as received.
constexpr std::size_t kMaxCommentBytes = 1500;

// Every refusal has this shape: the status key set to 0 and the message under the message key.
// Most handlers pass "a" and "b".
Reply refuse(const char* statusKey, const char* messageKey, std::string_view message) {
  Value v = Value::object();
  v[statusKey] = 0;
  v[messageKey] = std::string(message);
  return Reply::json(std::move(v));
}

// Formats in UTC and drops fractions of a second: t = 0 gives "1970-01-01 00:00".
std::string timeText(double t, const char* format = "%Y-%m-%d %H:%M") {
  std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string image(Sandbox& sandbox, std::string_view name) {
  return sandbox.baseUrl() + "/sandbox/static/" + std::string(name) + ".png";
}

// Stored addresses start at the path; the sandbox's address goes in front.
std::string absolute(Sandbox& sandbox, const std::string& stored) {
  // "/img/x.png" becomes baseUrl + "/img/x.png"; a full address or an empty string comes back
  // unchanged.
  return !stored.empty() && stored.front() == '/' ? sandbox.baseUrl() + stored : stored;
}

// One page of rows: the requested page (at least 1), the number of pages (at least 1).
struct Page {
  long long now = 1;
  long long total = 1;
  Value rows = Value::array();
};

// Pages are 1-based. With 23 rows, total is 3 and page 3 holds rows 20 to 22; page 5 leaves rows
// empty but still reports total 3. A pagecode of 0 or below becomes 1, and the upper clamp keeps
// the offset arithmetic small.
Page pageOf(std::vector<Value> rows, const Call& call) {
  Page p;
  p.now = std::clamp<long long>(valueInt(call.params, "pagecode"), 1, 1000000);
  long long n = static_cast<long long>(rows.size());
  // No rows still reports one page.
  p.total = std::max<long long>(1, (n + kPageSize - 1) / kPageSize);
  long long first = (p.now - 1) * kPageSize;
  for (long long i = first; i < n && i < first + kPageSize; ++i) p.rows.push_back(std::move(rows[i]));
  return p;
}

// Rows of the game ("" rows are every game's); the empty game has none.
bool forGame(const Value& row, const std::string& gameId) {
  std::string g = normalized(row, "game_id");
  // The empty game sees only rows tagged with its own id, not the shared "" rows that other games
  // get.
  if (gameId == kEmptyGameId) return g == gameId;
  return g.empty() || g == gameId;
}

std::string maskedPhone(const std::string& phone) {
  // "13812345678" becomes "138****5678"; any other length, including empty, passes through.
  if (phone.size() != 11) return phone;
  return phone.substr(0, 3) + "****" + phone.substr(7);
}

long long unreadMessages(Sandbox& sandbox, long long accountId) {
  // COUNT(*) always yields one row, so the dereference has a row to read.
  return valueInt(*sandbox.storage().queryOne(
                      "SELECT COUNT(*) AS n FROM messages WHERE account_id = ? AND is_read = 0", {accountId}),
                  "n");
}

bool isVip(Sandbox& sandbox, long long accountId) {
  // VIP: the account has topped up or paid for anything in the sandbox, or was seeded so.
  return orders::setting(sandbox, "vip:" + std::to_string(accountId), "0") == "1";
}

// Needs the caller's own session. Balances go through centsValue, and the coupon summary adds up
// every usable coupon: two worth 500 and 300 cents give money 8 and count 2.
Reply home(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  Value u = Value::object();
  bool vip = isVip(sandbox, account->id);
  u["avatar"] = image(sandbox, "avatar");
  // Empty for a non-VIP, so the client gets the key either way.
  u["vippic"] = vip ? image(sandbox, "vip") : std::string();
  u["paypic"] = image(sandbox, "paybadge");
  u["nicename"] = orders::setting(sandbox, "nickname:" + std::to_string(account->id), "");
  u["user_login"] = account->username;
  u["money1"] = centsValue(balances::get(sandbox, account->id, BalanceKind::Coin));
  u["djq"] = centsValue(balances::get(sandbox, account->id, BalanceKind::Voucher));
  u["starcoin"] = centsValue(balances::get(sandbox, account->id, BalanceKind::StarCoin));
  u["wallet"] = centsValue(balances::get(sandbox, account->id, BalanceKind::Wallet));
  u["ismobile"] = account->phone.empty() ? 0 : 1;
  u["mobile"] = maskedPhone(account->phone);
  u["id_card"] = account->verified ? 1 : 0;
  u["weidu"] = unreadMessages(sandbox, account->id);
  long long sum = 0;
  auto usable = coupons::ownedWithStatus(sandbox, account->id, coupons::kUsable);
  for (const Value& c : usable) sum += valueInt(c, "coupon_cents");
  Value coupon = {{"money", centsValue(sum)}, {"count", static_cast<long long>(usable.size())}};
  Value c = {{"uinfo", std::move(u)}, {"coupon", std::move(coupon)}};
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(c)}});
}

// Bills: movements of one balance in one direction, newest first. "screen"
// picks a category where the kind and direction have categories.
Reply bill(Call& call, BalanceKind kind, bool income, bool hasCategories) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  long long screen = valueInt(call.params, "screen");
  std::vector<Value> rows;
  for (const Value& m : sandbox.storage().query(
           "SELECT cents, remark, screen, at FROM balance_moves WHERE account_id = ? AND kind = ? AND income = ? "
           "ORDER BY at DESC, id DESC",
           {account->id, balanceKindName(kind), income ? 1 : 0})) {
    // Filtering happens before paging, so total_page counts only rows of the chosen category.
    // Screen 0, or a path without categories, keeps every row.
    if (hasCategories && screen > 0 && valueInt(m, "screen") != screen) continue;
    rows.push_back({{"time", timeText(valueDouble(m, "at"))},
                    {"remark", normalized(m, "remark")},
                    {"money", centsText(valueInt(m, "cents"))}});
  }
  Page p = pageOf(std::move(rows), call);
  Value c = {{"lists", std::move(p.rows)}, {"now_page", p.now}, {"total_page", p.total}};
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(c)}});
}

// end_time is the date a claim made now would expire: valid_days 7 gives the date seven days from
// now, in UTC.
Value couponRow(Sandbox& sandbox, const Value& offer, bool isGet) {
  Value m = Value::object();
  m["gamename"] = normalized(offer, "gamename");
  m["time"] = "领取后" + normalized(offer, "valid_days") + "天内有效";
  m["cid"] = valueInt(offer, "id");
  m["coupon_money"] = centsValue(valueInt(offer, "coupon_cents"));
  m["pay_money"] = centsValue(valueInt(offer, "pay_cents"));
  m["is_get"] = isGet;
  m["end_time"] = timeText(sandbox.now() + 86400.0 * valueDouble(offer, "valid_days"), "%Y-%m-%d");
  m["condition"] = normalized(offer, "condition");
  m["condition2"] = normalized(offer, "condition2");
  m["remain_counts"] = valueInt(offer, "remain");
  return m;
}

Reply couponCentre(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  Value data = Value::array();
  for (const Value& offer : coupons::offers(sandbox, call.param("gid")))
    data.push_back(couponRow(sandbox, offer, coupons::claimed(sandbox, account->id, valueInt(offer, "id"))));
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", {{"data", std::move(data)}}}});
}

Reply claimCoupon(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  long long cid = valueInt(call.params, "cid");
  // Ids of zero or below are refused here without calling coupons::claim.
  if (cid <= 0) return refuse("a", "b", "抵扣券不存在");
  // coupons::claim returns a refusal text on failure and nothing on success.
  if (auto why = coupons::claim(sandbox, account->id, cid, "")) return refuse("a", "b", *why);
  return Reply::json({{"a", 1}, {"b", "领取成功"}});
}

Reply claimAllCoupons(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  int n = 0;
  for (const Value& offer : coupons::offers(sandbox, call.param("gid")))
    if (!coupons::claim(sandbox, account->id, valueInt(offer, "id"), call.param("gid"))) ++n;
  // Refused only when not a single offer could be claimed.
  if (n == 0) return refuse("a", "b", "没有可领取的抵扣券");
  return Reply::json({{"a", 1}, {"b", "成功领取" + std::to_string(n) + "张抵扣券"}});
}

Reply myCoupons(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  std::vector<Value> rows;
  {
    // The status code is passed straight to coupons::ownedWithStatus.
    long long status = valueInt(call.params, "status");
    for (const Value& c : coupons::ownedWithStatus(sandbox, account->id, static_cast<int>(status))) {
      Value m = Value::object();
      m["gamename"] = normalized(c, "gamename");
      m["time"] = timeText(valueDouble(c, "claimed_at"));
      m["cid"] = valueInt(c, "coupon_id");
      m["coupon_money"] = centsValue(valueInt(c, "coupon_cents"));
      m["pay_money"] = centsValue(valueInt(c, "pay_cents"));
      m["is_get"] = true;
      m["end_time"] = timeText(valueDouble(c, "end_at"), "%Y-%m-%d");
      m["condition"] = normalized(c, "condition");
      m["condition2"] = "";
      m["remain_counts"] = 0;
      rows.push_back(std::move(m));
    }
  }
  Page p = pageOf(std::move(rows), call);
  // This reply has no "a"/"b" wrapper; the page fields sit at the top level.
  return Reply::json({{"lists", std::move(p.rows)}, {"now_page", p.now}, {"total_page", p.total}});
}

Value bookingRow(Sandbox& sandbox, const Value& g) {
  // Parsed without exceptions. Text that is not a JSON array becomes an empty array instead of
  // failing the row.
  Value fuli = Value::parse(normalized(g, "fuli"), nullptr, false);
  if (fuli.is_discarded() || !fuli.is_array()) fuli = Value::array();
  return {{"id", valueInt(g, "id")},          {"pic1", absolute(sandbox, normalized(g, "pic1"))},
          {"welfare", normalized(g, "welfare")}, {"booking", valueInt(g, "booking")},
          {"box_discount", normalized(g, "box_discount")}, {"downloadnum", valueInt(g, "downloadnum")},
          {"gamesize", normalized(g, "gamesize")}, {"gamename", normalized(g, "gamename")},
          {"fuli", std::move(fuli)}};
}

// The full list needs no session. The "mine" list needs the caller's own session and is ordered
// newest booking first.
Reply bookings(Call& call, bool mine) {
  Sandbox& sandbox = call.sandbox;
  std::vector<Value> rows;
  if (mine) {
    std::string why;
    auto account = callers::channel(call, call.param("username"), &why);
    if (!account) return refuse("a", "b", why);
    {
      for (const Value& g : sandbox.storage().query(
               "SELECT g.* FROM bookings b JOIN games g ON g.id = b.game WHERE b.account_id = ? ORDER BY b.at DESC, g.id",
               {account->id}))
        rows.push_back(bookingRow(sandbox, g));
    }
  } else {
    for (const Value& g : sandbox.storage().query("SELECT * FROM games ORDER BY id")) rows.push_back(bookingRow(sandbox, g));
  }
  Page p = pageOf(std::move(rows), call);
  return Reply::json({{"lists", std::move(p.rows)}, {"now_page", p.now}, {"total_page", p.total}});
}

Reply welfare(Call& call) {
  if (std::string why; !callers::channel(call, call.param("username"), &why)) return refuse("a", "b", why);
  Value c = Value::object();
  // The empty game gets the same keys with empty values.
  if (call.param("gid") == kEmptyGameId) {
    c["fanli"] = "";
    c["vipList"] = Value::array();
    c["box_content"] = "";
  } else {
    c["fanli"] = "单日充值满100元返利10%，满500元返利15%，联系客服申请。";
    Value vip = Value::array();
    // Seven levels, from VIP1 at 100 up to VIP7 at 30000; the loop count must match the array.
    const long long thresholds[] = {100, 500, 1000, 3000, 5000, 10000, 30000};
    for (int i = 0; i < 7; ++i)
      vip.push_back({{"item1", "VIP" + std::to_string(i + 1)}, {"item2", "累计充值" + std::to_string(thresholds[i]) + "元"}});
    c["vipList"] = std::move(vip);
    c["box_content"] =
        "\n  1. 通过游戏盒子登录游戏，每日领取登录礼包。\n2. 盒子内充值享受额外折扣，折扣以支付页面为准。\n"
        "3. 每周参与盒子活动可获得星币奖励，星币可用于游戏内消费。\n4. 累计充值达到VIP等级可领取对应等级礼包。\n"
        "5. 福利发放如有疑问，请联系客服。  \n";
  }
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(c)}});
}

// Open to anyone, since no session is checked. Only "activity" rows gain the flag fields.
Reply articles(Call& call, const char* kind) {
  Sandbox& sandbox = call.sandbox;
  std::string gameId = call.param("gid");
  std::vector<Value> rows;
  for (const Value& a : sandbox.storage().query(
           "SELECT * FROM articles WHERE kind = ? ORDER BY posted_at DESC, id DESC", {std::string(kind)})) {
    if (!forGame(a, gameId)) continue;
    Value r = {{"id", valueInt(a, "id")},
               {"post_title", normalized(a, "title")},
               {"post_date", timeText(valueDouble(a, "posted_at"), "%Y-%m-%d")},
               {"pic1", absolute(sandbox, normalized(a, "pic1"))},
               {"openurl", absolute(sandbox, normalized(a, "openurl"))}};
    if (std::string(kind) == "activity") {
      r["flag"] = normalized(a, "flag");
      r["flag_color"] = normalized(a, "flag_color");
    }
    rows.push_back(std::move(r));
  }
  Page p = pageOf(std::move(rows), call);
  return Reply::json({{"lists", std::move(p.rows)}, {"now_page", p.now}, {"total_page", p.total}});
}

// Gift codes; "lx": 0 every pack, 1 not yet claimed, 2 claimed. The reply is the row array itself.
Reply gifts(Call& call) {
  Sandbox& sandbox = call.sandbox;
  // Without a player the packs come without codes; a named player must be the caller.
  long long accountId = 0;
  if (!call.param("username").empty()) {
    std::string why;
    auto account = callers::channel(call, call.param("username"), &why);
    if (!account) return refuse("a", "b", why);
    accountId = account->id;
  }
  // lx 1 drops packs the player holds and lx 2 drops the rest; other values keep all.
  long long lx = valueInt(call.params, "lx");
  std::string gameId = call.param("gid");
  Value list = Value::array();
  // The LEFT JOIN keeps every pack and fills code only where this account has a claim. An
  // accountId with no claims therefore yields all packs with a null code.
  for (const Value& g : sandbox.storage().query(
           "SELECT g.*, c.code AS code FROM gifts g LEFT JOIN gift_claims c ON c.gift_id = g.id AND c.account_id = ? "
           "ORDER BY g.id",
           {accountId})) {
    if (!forGame(g, gameId)) continue;
    // A pack counts as held only when the joined code column exists and is not null.
    bool got = zentu::find(g, "code") && !g["code"].is_null();
    if ((lx == 1 && got) || (lx == 2 && !got)) continue;
    list.push_back({{"id", valueInt(g, "id")},
                    {"name", normalized(g, "name")},
                    {"status", got},
                    {"code", got ? normalized(g, "code") : std::string()},
                    {"card_context", normalized(g, "card_context")},
                    {"end_time", timeText(valueDouble(g, "end_at"), "%Y-%m-%d")},
                    {"excerpt", normalized(g, "excerpt")},
                    {"remain", valueInt(g, "remain")}});
  }
  // The reply is the bare array, with no status wrapper.
  return Reply::json(std::move(list));
}

Reply claimGift(Call& call) {
  Sandbox& sandbox = call.sandbox;
  Storage& db = sandbox.storage();
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  long long giftId = valueInt(call.params, "cardid");
  std::string refusal;
  std::string code;
  // All checks and the stock change run in one transaction, so another claim cannot slip in
  // between the check and the insert.
  db.transaction([&] {
    auto gift = giftId > 0 ? db.queryOne("SELECT * FROM gifts WHERE id = ?", {giftId}) : std::nullopt;
    if (!gift) {
      refusal = "礼包不存在";
      return;
    }
    // One claim per account per pack.
    if (db.queryOne("SELECT 1 AS x FROM gift_claims WHERE gift_id = ? AND account_id = ?", {giftId, account->id})) {
      refusal = "您已领取过该礼包";
      return;
    }
    // A pack whose end time equals now is already expired.
    if (valueDouble(*gift, "end_at") <= sandbox.now()) {
      refusal = "礼包已过期";
      return;
    }
    // Stock is taken only after the other checks pass, and the remain > 0 condition keeps it from
    // going below zero: with remain 0 no row changes and the claim is refused.
    if (db.exec("UPDATE gifts SET remain = remain - 1 WHERE id = ? AND remain > 0", {giftId}) == 0) {
      refusal = "礼包已领完";
      return;
    }
    code = "ZT";
    // The code is "ZT" followed by randomHex's characters, uppercased.
    for (char ch : randomHex(5)) code += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    db.exec("INSERT INTO gift_claims(gift_id, account_id, code, at) VALUES(?, ?, ?, ?)",
            {giftId, account->id, code, sandbox.now()});
  });
  // The refusal is set inside the transaction and answered only after it ends.
  if (!refusal.empty()) return refuse("a", "b", refusal);
  return Reply::json({{"a", 1}, {"b", "领取成功，礼包码：" + code}, {"c", {{"code", code}}}});
}

Reply servers(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string gameId = call.param("gid");
  double now = sandbox.now();
  std::vector<Value> rows;
  for (const Value& s : sandbox.storage().query("SELECT * FROM game_servers ORDER BY open_at DESC, id DESC")) {
    if (!forGame(s, gameId)) continue;
    double at = valueDouble(s, "open_at");
    rows.push_back({{"id", valueInt(s, "id")},
                    {"servername", normalized(s, "servername")},
                    {"day", timeText(at, "%m-%d")},
                    {"hour", timeText(at, "%H:%M")},
                    {"status", at <= now}});
  }
  Page p = pageOf(std::move(rows), call);
  // The auto flag reads the "servers_auto" setting, which defaults to on, and is always off for
  // the empty game.
  bool autoOpen = orders::setting(sandbox, "servers_auto", "1") == "1" && gameId != kEmptyGameId;
  return Reply::json({{"auto", autoOpen}, {"lists", std::move(p.rows)}, {"now_page", p.now}, {"total_page", p.total}});
}

Reply messages(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  std::vector<Value> rows;
  for (const Value& m : sandbox.storage().query(
           "SELECT * FROM messages WHERE account_id = ? ORDER BY added_at DESC, id DESC", {account->id})) {
    rows.push_back({{"id", valueInt(m, "id")},
                    {"status", valueInt(m, "is_read") ? "1" : "0"},
                    {"title", normalized(m, "title")},
                    {"content", normalized(m, "content")},
                    {"addtime", timeText(valueDouble(m, "added_at"))},
                    {"url", absolute(sandbox, normalized(m, "url"))}});
  }
  Page p = pageOf(std::move(rows), call);
  // Unlike the other lists, paging goes under "nowpage" and "allnum", and the rows sit directly
  // under "c".
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(p.rows)}, {"nowpage", p.now}, {"allnum", p.total}});
}

Reply readMessage(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  // The account_id condition means another player's message id reports "not found" instead of
  // being marked read.
  long long changed = sandbox.storage().exec("UPDATE messages SET is_read = 1 WHERE id = ? AND account_id = ?",
                                             {valueInt(call.params, "id"), account->id});
  if (changed == 0) return refuse("a", "b", "消息不存在");
  return Reply::json({{"a", 1}, {"b", "已读"}});
}

// One comment or reply as the board and the reply list send it. "paypic", the
// author's payment badge, is an array of image addresses: one badge for a VIP
// author, empty otherwise (the rows hide the badge while it is empty and load
// its first address).
Value commentRow(Sandbox& sandbox, const Value& c, const std::string& viewer) {
  long long id = valueInt(c, "id");
  bool liked = sandbox.storage()
                   .queryOne("SELECT 1 AS x FROM comment_likes WHERE comment_id = ? AND username = ?", {id, viewer})
                   .has_value();
  long long replies =
      valueInt(*sandbox.storage().queryOne("SELECT COUNT(*) AS n FROM comments WHERE pid = ?", {id}), "n");
  bool vip = valueInt(c, "vip") != 0;
  Value paypic = Value::array();
  if (vip) paypic.push_back(image(sandbox, "paybadge"));
  return {{"id", std::to_string(id)},
          {"full_name", normalized(c, "full_name")},
          {"avatar", image(sandbox, "avatar")},
          {"content", normalized(c, "content")},
          {"createtime", timeText(valueDouble(c, "created_at"))},
          {"plpic", ""},
          {"number_reply", replies},
          {"good", valueInt(c, "good")},
          {"isgood", liked ? 1 : 0},
          {"level", valueInt(c, "level")},
          {"goldcoin", normalized(c, "goldcoin")},
          {"vippic", vip ? image(sandbox, "vip") : std::string()},
          {"paypic", std::move(paypic)}};
}

// Why the viewer named in the request may not see its likes; nothing when it may (or none is named).
std::optional<std::string> viewerRefusal(const Call& call) {
  std::string why;
  // With no username there is no like state to protect. A named viewer must be the caller, or its
  // refusal text is returned.
  if (call.param("username").empty() || callers::channel(call, call.param("username"), &why)) return std::nullopt;
  return why;
}

Reply commentPage(Call& call, std::vector<Value> rows) {
  Page p = pageOf(std::move(rows), call);
  Value lists = Value::array();
  // Rows are built after paging, so at most kPageSize comments are looked up per reply.
  for (const Value& r : p.rows) lists.push_back(commentRow(call.sandbox, r, call.param("username")));
  Value c = {{"lists", std::move(lists)}, {"now_page", p.now}, {"total_page", p.total}};
  return Reply::json({{"a", 1}, {"b", "成功"}, {"c", std::move(c)}});
}

// The board: "px" 0 newest first, 1 most liked first.
Reply commentBoard(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string gameId = call.param("gid");
  bool byLikes = valueInt(call.params, "px") == 1;
  // Checked before the comments are read, so a refused viewer costs no query.
  if (auto why = viewerRefusal(call)) return refuse("a", "b", *why);
  std::vector<Value> rows;
  // Only top-level comments (pid 0) appear on the board.
  for (Value& c : sandbox.storage().query(
           byLikes ? "SELECT * FROM comments WHERE pid = 0 ORDER BY good DESC, created_at DESC, id DESC"
                   : "SELECT * FROM comments WHERE pid = 0 ORDER BY created_at DESC, id DESC"))
    if (forGame(c, gameId)) rows.push_back(std::move(c));
  return commentPage(call, std::move(rows));
}

Reply commentReplies(Call& call) {
  Sandbox& sandbox = call.sandbox;
  long long id = valueInt(call.params, "comments_id");
  if (auto why = viewerRefusal(call)) return refuse("a", "b", *why);
  // Replies exist only under top-level comments; a reply's own id is refused here.
  if (id <= 0 || !sandbox.storage().queryOne("SELECT 1 AS x FROM comments WHERE id = ? AND pid = 0", {id})) {
    return refuse("a", "b", "评论不存在");
  }
  return commentPage(call, sandbox.storage().query(
                               "SELECT * FROM comments WHERE pid = ? ORDER BY created_at DESC, id DESC", {id}));
}

Reply commitComment(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  std::string content = call.param("content");
  // Content of only spaces, tabs or line breaks counts as empty.
  std::size_t first = content.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return refuse("a", "b", "请输入评论内容");
  if (content.size() > kMaxCommentBytes) return refuse("a", "b", "评论内容过长");
  long long pid = 0;
  // A pid, when sent, must name a top-level comment, so replies nest one level deep. An explicit
  // pid of 0 is refused.
  if (call.has("pid")) {
    pid = valueInt(call.params, "pid");
    if (pid <= 0 || !sandbox.storage().queryOne("SELECT 1 AS x FROM comments WHERE id = ? AND pid = 0", {pid})) {
      return refuse("a", "b", "评论不存在");
    }
  }
  // Shows the nickname when one is set, else the username. VIP status is stored with the comment
  // as it stands at posting time.
  std::string name = orders::setting(sandbox, "nickname:" + std::to_string(account->id), "");
  if (name.empty()) name = account->username;
  sandbox.storage().exec(
      "INSERT INTO comments(game_id, pid, author, full_name, content, created_at, vip) VALUES(?, ?, ?, ?, ?, ?, ?)",
      {call.param("gid"), pid, account->username, name, content, sandbox.now(), isVip(sandbox, account->id) ? 1 : 0});
  return Reply::json({{"a", 1}, {"b", pid ? "回复成功" : "评论成功"}});
}

Reply likeComment(Call& call) {
  Sandbox& sandbox = call.sandbox;
  Storage& db = sandbox.storage();
  std::string why;
  auto account = callers::channel(call, call.param("username"), &why);
  if (!account) return refuse("a", "b", why);
  long long id = valueInt(call.params, "comments_id");
  if (id <= 0 || !db.queryOne("SELECT 1 AS x FROM comments WHERE id = ?", {id})) return refuse("a", "b", "评论不存在");
  bool liked = false;
  db.transaction([&] {
    // An ignored insert changes no row, which means this username already liked the comment. The
    // counter rises only in the same transaction as a new like, so good keeps pace with the like
    // rows.
    if (db.exec("INSERT OR IGNORE INTO comment_likes(comment_id, username) VALUES(?, ?)", {id, account->username}) ==
        0) {
      return;
    }
    db.exec("UPDATE comments SET good = good + 1 WHERE id = ?", {id});
    liked = true;
  });
  if (!liked) return refuse("a", "b", "您已经点过赞了");
  return Reply::json({{"a", 1}, {"b", "点赞成功"}});
}

// For the few pages whose client may send either coding: a gzip body is read
// as the coded client's, and the reply goes back in that coding.
Handler eitherCoding(Handler handler) {
  return [handler = std::move(handler)](Call& call) {
    const std::string& raw = call.request.body;
    // Anything not starting with the gzip magic bytes 0x1f 0x8b goes to the handler as a plain
    // request.
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0x1f || static_cast<unsigned char>(raw[1]) != 0x8b) {
      return handler(call);
    }
    // Inflation is capped at maxDecodedBody, and the decoded body must be a JSON object.
    auto inflated = boundedGunzip(raw, call.sandbox.options().maxDecodedBody);
    auto decoded = inflated ? body::decode(*inflated) : std::nullopt;
    if (!decoded || !decoded->is_object()) return Reply::html("malformed request", 400);
    std::string query = splitTarget(call.request.url).query;
    Value params = query.empty() ? Value::object() : formDecode(query);
    if (!params.is_object()) params = Value::object();
    // Body fields are merged over the URL query's, so a key present in both takes the body's
    // value.
    for (auto& [k, v] : decoded->items()) params[k] = v;
    call.params = std::move(params);
    Reply reply = handler(call);
    // The reply goes back gzip-coded in reply.page as text/html; a coding failure answers 500.
    auto coded = body::encodeGzip(reply.body);
    if (!coded) return Reply::html("reply could not be coded", 500);
    reply.page = std::move(*coded);
    reply.contentType = "text/html";
    return reply;
  };
}

}  // namespace

void registerCenterRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  // Status and message keys default to "a" and "b", the same keys refuse uses.
  auto add = [&](std::string_view relative, Coding coding, Handler h, const char* statusKey = "a",
                 const char* messageKey = "b") { r.addChannel(relative, coding, std::move(h), statusKey, messageKey); };
  add("Sdkhomexiaov3/index", Coding::Channel, home);
  struct BillPath {
    const char* path;
    BalanceKind kind;
    bool income;
    bool categories;
  };
  // Only voucher bills in both directions and star-coin income have categories, so "screen"
  // filters those paths alone.
  for (const BillPath& b : {BillPath{"Userexpand/getptblog", BalanceKind::Coin, true, false},
                            BillPath{"Userexpand/payptblog", BalanceKind::Coin, false, false},
                            BillPath{"Sdkhome/getdjqlog", BalanceKind::Voucher, true, true},
                            BillPath{"Sdkhome/paydjqlog", BalanceKind::Voucher, false, true},
                            BillPath{"Sdkhome/getstarcoinlog", BalanceKind::StarCoin, true, true},
                            BillPath{"Sdkhome/paystarcoinlog", BalanceKind::StarCoin, false, false}}) {
    // b is captured by value because the loop's element is gone once registration ends.
    add(b.path, Coding::Plain, [b](Call& c) { return bill(c, b.kind, b.income, b.categories); });
  }
  add("Sdkdetailxiaov3/couponlists", Coding::Plain, couponCentre);
  add("Sdkdetailxiaov3/getcoupon", Coding::Channel, claimCoupon);
  add("Sdkdetailxiaov3/getcouponal", Coding::Channel, claimAllCoupons);
  add("Sdkhomexiao/mycoupon", Coding::Plain, myCoupons);
  add("Sdkhome/bookinglist", Coding::Plain, [](Call& c) { return bookings(c, false); });
  add("Sdkhome/mybookinglist", Coding::Plain, [](Call& c) { return bookings(c, true); });
  add("Sdkdetail/fuli", Coding::Plain, eitherCoding(welfare));
  add("Sdkdetail/gameActivity", Coding::Plain, [](Call& c) { return articles(c, "activity"); });
  add("Sdkdetail/gonglue", Coding::Plain, [](Call& c) { return articles(c, "guide"); });
  add("Sdkdetail1/card", Coding::Plain, gifts);
  add("Card1/receive", Coding::Channel, claimGift);
  add("Server/lists2", Coding::Plain, servers);
  add("Mynews/listnews", Coding::Plain, messages);
  add("Mynews/news", Coding::Plain, eitherCoding(readMessage));
  add("Sdkcomments/get", Coding::Plain, commentBoard);
  add("Sdkcomments/listscomments", Coding::Plain, commentReplies);
  add("Sdkcomments/commit", Coding::Plain, commitComment);
  add("Sdkcomments/good", Coding::Plain, likeComment);
}

}  // namespace zentu::sandbox
