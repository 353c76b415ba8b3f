// Seed data of the payment and user-centre groups. The rich account is
// "adult01": balances with bills on several pages, coupons in every state,
// bookings and messages; every other seeded account starts empty, and game
// kEmptyGameId has no content, so each empty state can be reached.
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Balances.h"
#include "server/Coupons.h"
#include "server/Orders.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Writes count ledger rows for one balance kind. Amounts cycle through seven steps, so with
// baseCents 1000 the rows are 1000, 1100 … 1600, then 1000 again. Each row is one hour older than
// the one before, starting one hour before sandbox.now().
void addMoves(Sandbox& sandbox, long long accountId, BalanceKind kind, bool income, int count,
              const std::vector<std::pair<int, std::string>>& categories, long long baseCents) {
  double now = sandbox.now();
  for (int i = 0; i < count; ++i) {
    int screen = 0;
    std::string remark = income ? "后台充值" : "游戏消费";
    // With categories, row i takes entry i modulo their count. For three categories, row 3 reuses
    // the first screen and remark. An empty list keeps screen 0 and the default remark chosen by
    // income.
    if (!categories.empty()) {
      const auto& c = categories[static_cast<std::size_t>(i) % categories.size()];
      screen = c.first;
      remark = c.second;
    }
    // The remark gets a "#n" suffix counted from 1 so that rows sharing a category stay distinct.
    // The ref is always "seed".
    sandbox.storage().exec(
        "INSERT INTO balance_moves(account_id, kind, income, screen, cents, remark, ref, at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {accountId, balanceKindName(kind), income ? 1 : 0, screen, baseCents + 100 * (i % 7), remark + " #" +
                                                                                                  std::to_string(i + 1),
         "seed", now - kHour * (i + 1)});
  }
}

}  // namespace

void seedPayData(Sandbox& sandbox) {
  Storage& db = sandbox.storage();
  // The offers and small coupons commit in their own transaction before the account lookup. They
  // therefore exist even when adult01 is absent.
  db.transaction([&] {
    // Coupon centre offers: every game's and one game-specific per page of tests.
    struct Offer {
      const char* name;
      long long pay;
      long long off;
      long long remain;
      const char* paytypes;
      const char* condition2;
    };
    // Amounts are in cents; for example, 3000 pay and 500 off is the 30/5 offer. The last offer
    // has remain 0, so the coupon centre holds one offer that is already used up.
    const Offer offers[] = {
        {"新人专享券", 600, 100, 100, "", "新用户专享"},
        {"满30减5", 3000, 500, 100, "", ""},
        {"满50减10", 5000, 1000, 50, "", ""},
        {"满98减20", 9800, 2000, 20, "zfb,wx", "仅限支付宝、微信支付"},
        {"满198减50", 19800, 5000, 10, "", ""},
        {"满328减88", 32800, 8800, 1, "", "限量1张"},
        {"满648减150", 64800, 15000, 0, "", "已领完"},
    };
    for (const Offer& o : offers) {
      db.exec(
          "INSERT INTO coupons(game_id, gamename, name, pay_cents, coupon_cents, remain, condition, condition2, "
          "paytypes, valid_days) VALUES('', '全部游戏', ?, ?, ?, ?, ?, ?, ?, 30)",
          {o.name, o.pay, o.off, o.remain, "满" + centsText(o.pay) + "元可用", o.condition2, o.paytypes});
    }
    // Extra small coupons owned by adult01, enough for two pages of "my coupons".
    for (int i = 0; i < 14; ++i) {
      db.exec(
          "INSERT INTO coupons(game_id, gamename, name, pay_cents, coupon_cents, remain, condition, condition2, "
          "paytypes, valid_days) VALUES('', '全部游戏', ?, ?, ?, 0, ?, '', '', 30)",
          {"活动赠券" + std::to_string(i + 1), 1000 + 100 * i, 100 + 10 * i, "满" + centsText(1000 + 100 * i) + "元可用"});
    }
  });

  auto adult = accounts::byName(sandbox, "adult01");
  // Without adult01, balances, claims and settings are all skipped. The pay data then holds only
  // coupons.
  if (!adult) return;
  long long id = adult->id;
  double now = sandbox.now();
  db.transaction([&] {
    balances::set(sandbox, id, BalanceKind::Coin, 50000);
    balances::set(sandbox, id, BalanceKind::Voucher, 10000);
    balances::set(sandbox, id, BalanceKind::StarCoin, 20000);
    balances::set(sandbox, id, BalanceKind::Wallet, 5000);
    // The per-kind counts differ, for example 23 and 12 coin rows, so that income and spending
    // each fill a different number of bill pages.
    addMoves(sandbox, id, BalanceKind::Coin, true, 23, {}, 1000);
    addMoves(sandbox, id, BalanceKind::Coin, false, 12, {}, 600);
    addMoves(sandbox, id, BalanceKind::Voucher, true, 25, {{1, "后台代充"}, {2, "金币兑换"}, {3, "渠道代充"}}, 500);
    addMoves(sandbox, id, BalanceKind::Voucher, false, 21, {{1, "游戏充值"}, {2, "代理撤回"}}, 300);
    addMoves(sandbox, id, BalanceKind::StarCoin, true, 22, {{1, "后台发放"}, {2, "金币兑换"}}, 200);
    addMoves(sandbox, id, BalanceKind::StarCoin, false, 11, {}, 100);
    addMoves(sandbox, id, BalanceKind::Wallet, true, 3, {}, 1000);
    // Claimed coupons: the 14 small ones and "新人专享券" usable, two used, two expired.
    auto rows = db.query("SELECT id FROM coupons ORDER BY id");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      long long couponId = valueInt(rows[i], "id");
      int status = coupons::kUsable;
      double end = now + 30 * kDay;
      // Index 1 is the 30/5 offer and index 2 the 50/10 offer, both marked used and given
      // used_order "seed".
      if (i == 1 || i == 2) status = coupons::kUsed;
      // Indices 7 and 8, the first two small coupons, end one day in the past while keeping usable
      // status.
      if (i == 7 || i == 8) end = now - kDay;  // expired
      // This skip comes after status and end are chosen, so offers 3–6 never get a user_coupons
      // row.
      if (i >= 3 && i <= 6) continue;          // left to claim in the coupon centre
      // Claim times step back one hour per index from one day ago. Index 0 is claimed 24h ago and
      // index 20 is claimed 44h ago.
      db.exec("INSERT INTO user_coupons(coupon_id, account_id, status, claimed_at, end_at, used_order) "
              "VALUES(?, ?, ?, ?, ?, ?)",
              {couponId, id, status, now - kDay - static_cast<double>(i) * kHour, end,
               status == coupons::kUsed ? "seed" : ""});
    }
    // Both settings are keyed by the account id in text, for example "vip:5" for id 5.
    orders::setSetting(sandbox, "vip:" + std::to_string(id), "1");
    orders::setSetting(sandbox, "nickname:" + std::to_string(id), "沙盒玩家");
  });
}

void seedCenterContent(Sandbox& sandbox) {
  Storage& db = sandbox.storage();
  // Addresses are stored from the path on; replies put the sandbox's address in front.
  std::string base;
  double now = sandbox.now();
  // Builds a static image path from a bare name. pic("game") yields "/sandbox/static/game.png".
  auto pic = [&](const char* name) { return "/sandbox/static/" + std::string(name) + ".png"; };
  db.transaction([&] {
    const char* names[] = {"星河战纪", "仙侠奇缘", "三国霸业", "海岛物语", "机甲风暴", "幻想大陆", "龙城传说",
                           "萌宠乐园", "赛车狂飙", "末日生存", "江湖夜雨", "星际矿工", "梦幻厨房", "王者征途",
                           "魔法学院", "深海探险", "功夫熊猫馆", "古城密室", "空岛争霸", "像素农场", "极速足球",
                           "修真世界", "海盗船长", "雪山救援"};
    int i = 0;
    for (const char* n : names) {
      // The welfare tags depend on i. Index 0 gets all three tags, index 3 gets only the last one
      // (3%4==3, 3 is odd, 3%3==0), and index 1 gets only the first one.
      Value fuli = Value::array();
      if (i % 4 != 3) fuli.push_back("送VIP5");
      if (i % 2 == 0) fuli.push_back("648元充值卡");
      if (i % 3 == 0) fuli.push_back("无限元宝");
      // For i=1 the row has size "337M", 1731 downloads, discount "2折" and booking 213. Every i
      // divisible by 3 gets an empty discount.
      db.exec("INSERT INTO games(gamename, pic1, welfare, gamesize, downloadnum, box_discount, fuli, booking) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
              {n, pic("game"), i % 2 ? "角色扮演" : "策略", std::to_string(300 + 37 * i) + "M", 1000 + 731 * i,
               i % 3 == 0 ? std::string() : std::to_string(1 + i % 9) + "折", fuli.dump(), 200 + 13 * i});
      ++i;
    }
    auto adult = accounts::byName(sandbox, "adult01");
    if (adult) {
      // The SELECT inserts a booking only when a game with id g exists, so absent ids add no row
      // rather than an error.
      for (long long g = 1; g <= 12; ++g)
        db.exec("INSERT INTO bookings(account_id, game, at) SELECT ?, id, ? FROM games WHERE id = ?",
                {adult->id, now - kDay * static_cast<double>(g), g});
    }

    // Activities cycle through these three label/colour pairs by k modulo 3.
    const char* flags[][2] = {{"进行中", "#FF6A00"}, {"预告", "#3296F7"}, {"已结束", "#999999"}};
    for (int k = 0; k < 13; ++k) {
      db.exec("INSERT INTO articles(game_id, kind, title, posted_at, pic1, openurl, flag, flag_color) "
              "VALUES('', 'activity', ?, ?, ?, ?, ?, ?)",
              {"限时活动第" + std::to_string(k + 1) + "期：充值返利", now - kDay * k, pic("article"),
               base + "/sdkapiv3/Agreement/xieyi?activity=" + std::to_string(k + 1), flags[k % 3][0], flags[k % 3][1]});
    }
    for (int k = 0; k < 16; ++k) {
      // Guides are posted one hour before the activity with the same k, so the two kinds never
      // share a timestamp.
      db.exec("INSERT INTO articles(game_id, kind, title, posted_at, pic1, openurl) VALUES('', 'guide', ?, ?, ?, ?)",
              {"新手攻略（" + std::to_string(k + 1) + "）：快速升级技巧", now - kDay * k - kHour, pic("article"),
               base + "/sdkapiv3/Agreement/xieyi?guide=" + std::to_string(k + 1)});
    }

    for (int k = 0; k < 8; ++k) {
      // Only the eighth gift (k==7) has remain 0. The first and last gifts get their own titles
      // and the rest get the weekly title.
      db.exec("INSERT INTO gifts(game_id, name, card_context, excerpt, end_at, remain) VALUES('', ?, ?, ?, ?, ?)",
              {"礼包" + std::to_string(k + 1) + (k == 0 ? "：新手礼包" : k == 7 ? "：限量礼包" : "：每周礼包"),
               "进入游戏后在设置-兑换码处输入礼包码领取。", "钻石×" + std::to_string(100 * (k + 1)) + "，金币×5000",
               now + 30 * kDay, k == 7 ? 0 : 1000});
    }

    // Open time is now + 3 days − k days + 10 hours. k=3 opens in 10 hours, while k=4 opened 14
    // hours ago.
    for (int k = 0; k < 25; ++k) {
      // Four servers still to open, the rest open.
      db.exec("INSERT INTO game_servers(game_id, servername, open_at) VALUES('', ?, ?)",
              {"双线" + std::to_string(k + 1) + "服", now + kDay * 3 - kDay * k + 10 * kHour});
    }

    if (adult) {
      for (int k = 0; k < 14; ++k) {
        // Messages are five hours apart, and only the first three (k 0–2) are unread.
        db.exec("INSERT INTO messages(account_id, title, content, url, added_at, is_read) VALUES(?, ?, ?, ?, ?, ?)",
                {adult->id, "系统消息" + std::to_string(k + 1), "这是第" + std::to_string(k + 1) + "条沙盒消息。",
                 base + "/sdkapiv3/Agreement/xieyi?message=" + std::to_string(k + 1), now - kHour * 5 * k,
                 k < 3 ? 0 : 1});
      }
    }

    const char* authors[] = {"风中的少年", "夜雨声烦", "小小策划", "路过的咸鱼", "氪金大佬"};
    // Because 7 and 23 share no factor, (k*7)%23 gives each count 0–22 exactly once over the 23
    // comments. The level text is "V" plus k%4, empty when k%4 is 0, and vip is set for k = 4, 9,
    // 14, 19.
    for (int k = 0; k < 23; ++k) {
      db.exec("INSERT INTO comments(game_id, pid, author, full_name, content, created_at, good, level, goldcoin, vip) "
              "VALUES('', 0, ?, ?, ?, ?, ?, ?, ?, ?)",
              {"seed", authors[k % 5], "第" + std::to_string(k + 1) + "条评论：这个游戏的画面和玩法都不错。",
               now - kHour * 3 * k, (k * 7) % 23, k % 4, k % 4 ? "V" + std::to_string(k % 4) : std::string(),
               k % 5 == 4 ? 1 : 0});
    }
    // The replies below all hang under the comment with the smallest id. That is the first one
    // inserted above when the table started empty.
    long long first = valueInt(*db.queryOne("SELECT MIN(id) AS id FROM comments"), "id");
    for (int k = 0; k < 12; ++k) {
      db.exec("INSERT INTO comments(game_id, pid, author, full_name, content, created_at, good) "
              "VALUES('', ?, 'seed', ?, ?, ?, 0)",
              {first, authors[(k + 1) % 5], "回复" + std::to_string(k + 1) + "：同意楼主。", now - kHour * k});
    }
  });
}

}  // namespace zentu::sandbox
