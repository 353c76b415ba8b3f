// The user centre's content: every reply's shape against the fields the
// pages read, paging to the last page of each list shape, empty states,
// filters, and claiming coupons and gifts once.
#include <functional>
#include <set>

#include "server/Coupons.h"
#include "tests/server/pay/PayFixture.h"

namespace zentu::sandbox::testing {
namespace {

// Selects where fetch finds the rows and the two page counters in a reply. The counters are named
// now_page and total_page in the first two layouts but nowpage and allnum in Messages, so a new
// list endpoint must be given the layout its reply really has.
enum class Shape {
  TopLevel,    // "lists", "now_page", "total_page" at the top
  UnderC,      // "a", "b", "c": {"lists", "now_page", "total_page"}
  Messages,    // "a", "b", "c": [rows], "nowpage", "allnum"
};

// One paged list endpoint: the keys every row must carry and the number of rows the seeded player
// has in kGame. The paging test pages in tens, so 23 rows means total_page 3 with pages of 10, 10
// and 3. Both the row count and the count of distinct rows must equal seededRows.
struct ListCase {
  const char* name;
  const char* path;
  // Chooses channel() with its gzip body coding over plain(); every listed case uses the plain
  // form POST.
  bool coded;  // channel coding (else a plain form POST)
  Shape shape;
  std::vector<const char*> rowKeys;
  int seededRows;  // rows the seeded player sees in kGame
};

// A function-local static, so the table is built on first use and shared by the paging and
// empty-state tests; a changed seededRows needs the seed data changed with it.
const std::vector<ListCase>& listCases() {
  static const std::vector<ListCase> cases = {
      {"coin income", "Userexpand/getptblog", false, Shape::UnderC, {"time", "remark", "money"}, 23},
      {"coin spending", "Userexpand/payptblog", false, Shape::UnderC, {"time", "remark", "money"}, 12},
      {"voucher income", "Sdkhome/getdjqlog", false, Shape::UnderC, {"time", "remark", "money"}, 25},
      {"voucher spending", "Sdkhome/paydjqlog", false, Shape::UnderC, {"time", "remark", "money"}, 21},
      {"star income", "Sdkhome/getstarcoinlog", false, Shape::UnderC, {"time", "remark", "money"}, 22},
      {"star spending", "Sdkhome/paystarcoinlog", false, Shape::UnderC, {"time", "remark", "money"}, 11},
      {"my usable coupons", "Sdkhomexiao/mycoupon", false, Shape::TopLevel,
       {"gamename", "time", "cid", "coupon_money", "pay_money", "is_get", "end_time", "condition", "condition2",
        "remain_counts"},
       13},
      {"bookings", "Sdkhome/bookinglist", false, Shape::TopLevel,
       {"id", "pic1", "welfare", "booking", "box_discount", "downloadnum", "gamesize", "gamename", "fuli"}, 24},
      {"my bookings", "Sdkhome/mybookinglist", false, Shape::TopLevel,
       {"id", "pic1", "welfare", "booking", "box_discount", "downloadnum", "gamesize", "gamename", "fuli"}, 12},
      {"activities", "Sdkdetail/gameActivity", false, Shape::TopLevel,
       {"post_title", "post_date", "pic1", "openurl", "flag", "flag_color"}, 13},
      {"guides", "Sdkdetail/gonglue", false, Shape::TopLevel, {"post_title", "post_date", "pic1", "openurl"}, 16},
      {"servers", "Server/lists2", false, Shape::TopLevel, {"servername", "day", "hour", "status"}, 25},
      {"messages", "Mynews/listnews", false, Shape::Messages, {"id", "status", "title", "content", "addtime", "url"},
       14},
      {"comments", "Sdkcomments/get", false, Shape::UnderC,
       {"id", "full_name", "avatar", "content", "createtime", "plpic", "number_reply", "good", "isgood", "level",
        "goldcoin", "vippic", "paypic"},
       23},
  };
  return cases;
}

// Signs three players in on the channel during SetUp, filling sessions_ so any test can switch to
// one of them with actAs.
class CenterTest : public PayFixture {
 protected:
  // Each player signs in; requests go with the player's session (actAs switches).
  void SetUp() override {
    PayFixture::SetUp();
    // channelLogin leaves the last login's session as the one sent, so kPlayer goes last and tests
    // act as kPlayer until they call actAs.
    for (const char* user : {"minor01", "unverified01", kPlayer}) channelLogin(user);
  }

  // One parameter set sent to every list endpoint; tests override single fields such as screen,
  // status, px, lx or pagecode on the returned object before sending it.
  Value listParams(const std::string& user, const std::string& game, long long page) {
    return {{"username", user}, {"appid", "app1"}, {"gid", game},   {"cpsId", "sandbox"}, {"channel", "sandbox"},
            {"type", "ios"},    {"screen", 0},     {"status", 1},   {"xiaohao_id", "1"},  {"px", 1},
            {"pagecode", page}};
  }

  struct PageView {
    Value rows;
    long long now = 0;
    long long total = 0;
  };
  // Sends the request in the case's coding, records expectations on the layout of its Shape and
  // copies the rows and counters out of it.
  PageView fetch(const ListCase& c, const Value& params) {
    Value r = c.coded ? channel(c.path, params) : plain(c.path, params);
    PageView v;
    switch (c.shape) {
      case Shape::TopLevel:
        v.rows = r["lists"];
        v.now = valueInt(r, "now_page");
        v.total = valueInt(r, "total_page");
        EXPECT_TRUE(r.contains("now_page") && r.contains("total_page")) << r.dump();
        break;
      case Shape::UnderC:
        // UnderC replies must report success as an "a" of 1, with a string "b" beside the "c"
        // payload that holds the list.
        EXPECT_EQ(valueInt(r, "a"), 1) << r.dump();
        EXPECT_TRUE(r["b"].is_string());
        v.rows = r["c"]["lists"];
        v.now = valueInt(r["c"], "now_page");
        v.total = valueInt(r["c"], "total_page");
        break;
      case Shape::Messages:
        EXPECT_EQ(valueInt(r, "a"), 1) << r.dump();
        // In the Messages layout "c" is the row array itself and the counters sit at the top
        // level.
        v.rows = r["c"];
        v.now = valueInt(r, "nowpage");
        v.total = valueInt(r, "allnum");
        EXPECT_TRUE(r.contains("nowpage") && r.contains("allnum"));
        break;
    }
    EXPECT_TRUE(v.rows.is_array()) << c.name << ": " << r.dump();
    // A reply without a row array fails once at the expectation above and then reads as empty, so
    // callers can iterate and take sizes without checking again.
    if (!v.rows.is_array()) v.rows = Value::array();
    return v;
  }
};

// Walks every case from page 1 to its total_page. With the 16 guides, for instance, total_page is
// 2, page 1 holds 10 rows and page 2 holds 6, seen and the distinct count are both 16, and page 3
// comes back empty.
TEST_F(CenterTest, EveryListPagesToItsLastPageWithTheFieldsThePagesRead) {
  for (const ListCase& c : listCases()) {
    SCOPED_TRACE(c.name);
    PageView first = fetch(c, listParams(kPlayer, kGame, 1));
    EXPECT_EQ(first.now, 1);
    // ASSERT ends the test at the first case with too few seeded rows, since a one-page list would
    // leave the paging checks untried.
    ASSERT_GT(first.total, 1) << "seeded with more than one page";
    int seen = 0;
    std::set<std::string> distinct;
    for (long long page = 1; page <= first.total; ++page) {
      PageView p = fetch(c, listParams(kPlayer, kGame, page));
      EXPECT_EQ(p.now, page);
      EXPECT_EQ(p.total, first.total);
      EXPECT_GE(p.rows.size(), 1u);
      EXPECT_LE(p.rows.size(), 10u);
      // Only the last page may be short; every earlier one must hold the full 10.
      if (page < first.total) {
        EXPECT_EQ(p.rows.size(), 10u);
      }
      for (const Value& row : p.rows) {
        for (const char* key : c.rowKeys) EXPECT_TRUE(row.contains(key)) << key << " in " << row.dump();
        // The whole dumped row is the set key, so a row served on two pages lowers the distinct
        // count below seededRows.
        distinct.insert(row.dump());
        ++seen;
      }
    }
    EXPECT_EQ(seen, c.seededRows);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(c.seededRows)) << "pages do not overlap";
    // One page past the end must give an empty row array, not a repeat of the last page; fetch
    // still requires the rows to be an array.
    PageView past = fetch(c, listParams(kPlayer, kGame, first.total + 1));
    EXPECT_TRUE(past.rows.empty());
  }
}

// Each of these page values goes to the guide list, which holds 16 rows; every reply must still
// carry a row array, a now_page of at least 1 and the real total_page of 2.
TEST_F(CenterTest, OutOfRangePageNumbersAreHarmless) {
  for (const char* page : {"0", "-3", "abc", "99999999999999999999", "9223372036854775807"}) {
    SCOPED_TRACE(page);
    Value p = listParams(kPlayer, kGame, 1);
    p["pagecode"] = page;
    Value r = plain("Sdkdetail/gonglue", p);
    EXPECT_TRUE(r["lists"].is_array());
    EXPECT_GE(valueInt(r, "now_page"), 1);
    EXPECT_EQ(valueInt(r, "total_page"), 2);
  }
}

TEST_F(CenterTest, EmptyStatesAreReachable) {
  // A player without money, coupons, bookings or messages; a game without content.
  actAs("unverified01");
  for (const ListCase& c : listCases()) {
    SCOPED_TRACE(c.name);
    if (std::string(c.path) == "Sdkhome/bookinglist") continue;  // the box's catalogue is the same for everyone
    // An empty list must still report page 1 of 1, not a total_page of 0.
    PageView p = fetch(c, listParams("unverified01", kEmptyGameId, 1));
    EXPECT_TRUE(p.rows.empty()) << p.rows.dump();
    EXPECT_EQ(p.now, 1);
    EXPECT_EQ(p.total, 1);
  }
  Value welfare = plain("Sdkdetail/fuli", listParams("unverified01", kEmptyGameId, 1));
  EXPECT_TRUE(welfare["c"]["vipList"].empty());
  // The gift list replies with a bare array rather than an a/b/c object, so emptiness is checked
  // on the reply itself.
  EXPECT_TRUE(plain("Sdkdetail1/card", listParams("unverified01", kEmptyGameId, 1)).empty());
  Value centre = plain("Sdkdetailxiaov3/couponlists", listParams("unverified01", kEmptyGameId, 1));
  EXPECT_TRUE(centre["c"]["data"].empty());
}

TEST_F(CenterTest, HomeCarriesAccountBalancesAndCoupons) {
  Value r = channel("Sdkhomexiaov3/index", {{"username", kPlayer}, {"appid", "app1"}, {"gid", kGame},
                                            {"xiaohao_id", "1"}, {"cpsId", "sandbox"}});
  ASSERT_EQ(valueInt(r, "a"), 1) << r.dump();
  const Value& u = r["c"]["uinfo"];
  for (const char* key : {"avatar", "vippic", "paypic", "nicename", "user_login", "money1", "djq", "starcoin", "wallet",
                          "ismobile", "mobile", "id_card", "weidu"})
    EXPECT_TRUE(u.contains(key)) << key;
  EXPECT_EQ(normalized(u, "user_login"), kPlayer);
  // These seed balances (500 platform coins, 100 vouchers, 200 star coins) are the ones the
  // pay-way list shows as yue.
  EXPECT_EQ(valueDouble(u, "money1"), 500.0);
  EXPECT_EQ(normalized(u, "djq"), "100");
  EXPECT_EQ(normalized(u, "starcoin"), "200");
  EXPECT_EQ(valueDouble(u, "wallet"), 50.0);
  EXPECT_TRUE(valueBool(u, "ismobile"));
  EXPECT_EQ(normalized(u, "mobile"), "138****0001");
  EXPECT_TRUE(valueBool(u, "id_card"));
  EXPECT_EQ(valueInt(u, "weidu"), 3);
  EXPECT_FALSE(normalized(u, "vippic").empty());
  EXPECT_EQ(valueInt(r["c"]["coupon"], "count"), 13);
  EXPECT_TRUE(r["c"]["coupon"].contains("money"));

  actAs("unverified01");
  Value plainUser = channel("Sdkhomexiaov3/index", {{"username", "unverified01"}, {"gid", kGame}});
  const Value& p = plainUser["c"]["uinfo"];
  EXPECT_EQ(normalized(p, "nicename"), "");
  EXPECT_EQ(normalized(p, "vippic"), "");
  EXPECT_FALSE(valueBool(p, "id_card"));
  EXPECT_EQ(valueInt(p, "weidu"), 0);
  EXPECT_EQ(valueInt(plainUser["c"]["coupon"], "count"), 0);

  Value unknown = channel("Sdkhomexiaov3/index", {{"username", "nobody"}});
  EXPECT_EQ(valueInt(unknown, "a"), 0);
  EXPECT_FALSE(normalized(unknown, "b").empty());
}

TEST_F(CenterTest, BillFiltersPickTheirCategory) {
  // Collects the first word of each remark on page 1 of a bill list for one screen value. find
  // gives npos for a remark without a space, and substr then keeps the whole remark.
  auto remarks = [&](const char* path, long long screen) {
    Value p = listParams(kPlayer, kGame, 1);
    p["screen"] = screen;
    std::set<std::string> kinds;
    Value reply = plain(path, p);
    for (const Value& row : reply["c"]["lists"]) {
      std::string remark = normalized(row, "remark");
      kinds.insert(remark.substr(0, remark.find(' ')));
    }
    return kinds;
  };
  // On voucher spending, screen 0 yields both kinds of remark while 1 and 2 each yield one; the
  // income lists use their own screen numbers for their categories.
  EXPECT_EQ(remarks("Sdkhome/paydjqlog", 0), (std::set<std::string>{"游戏充值", "代理撤回"}));
  EXPECT_EQ(remarks("Sdkhome/paydjqlog", 1), (std::set<std::string>{"游戏充值"}));
  EXPECT_EQ(remarks("Sdkhome/paydjqlog", 2), (std::set<std::string>{"代理撤回"}));
  EXPECT_EQ(remarks("Sdkhome/getdjqlog", 3), (std::set<std::string>{"渠道代充"}));
  EXPECT_EQ(remarks("Sdkhome/getstarcoinlog", 2), (std::set<std::string>{"金币兑换"}));
  // Kinds without categories ignore the filter (a tab switch sends 1).
  EXPECT_EQ(remarks("Userexpand/payptblog", 1), remarks("Userexpand/payptblog", 0));
}

TEST_F(CenterTest, MyCouponsByStatus) {
  auto count = [&](int status) {
    Value p = listParams(kPlayer, kGame, 1);
    p["status"] = status;
    long long total = 0;
    Value first = plain("Sdkhomexiao/mycoupon", p);
    for (long long page = 1; page <= valueInt(first, "total_page"); ++page) {
      p["pagecode"] = page;
      total += static_cast<long long>(plain("Sdkhomexiao/mycoupon", p)["lists"].size());
    }
    return total;
  };
  EXPECT_EQ(count(coupons::kUsable), 13);
  EXPECT_EQ(count(coupons::kUsed), 2);
  EXPECT_EQ(count(coupons::kUnusable), 2);
}

TEST_F(CenterTest, ACouponIsClaimedOnce) {
  auto centre = [&] {
    Value r = plain("Sdkdetailxiaov3/couponlists", listParams(kPlayer, kGame, 1));
    EXPECT_EQ(valueInt(r, "a"), 1);
    for (const Value& m : r["c"]["data"])
      for (const char* key : {"gamename", "time", "cid", "coupon_money", "pay_money", "is_get", "end_time", "condition",
                              "condition2", "remain_counts"})
        EXPECT_TRUE(m.contains(key)) << key;
    return r["c"]["data"];
  };
  // Reads is_get of one coupon from a fresh centre list; a cid absent from the list reads as not
  // claimed.
  auto isGet = [&](long long cid) {
    for (const Value& m : centre())
      if (valueInt(m, "cid") == cid) return valueBool(m, "is_get");
    return false;
  };
  auto claim = [&](const char* cid) {
    return channel("Sdkdetailxiaov3/getcoupon", {{"cid", cid}, {"username", kPlayer}, {"xiaohao_id", "1"}});
  };
  // cid 5 goes from unclaimed to claimed, and a second claim gets "a" 0 with its message. cid 7
  // answers with another message, while 999 and the non-numeric "x" are refused.
  EXPECT_FALSE(isGet(5));
  EXPECT_EQ(valueInt(claim("5"), "a"), 1);
  EXPECT_TRUE(isGet(5));
  Value again = claim("5");
  EXPECT_EQ(valueInt(again, "a"), 0);
  EXPECT_EQ(normalized(again, "b"), "您已领取过该抵扣券");
  EXPECT_EQ(normalized(claim("7"), "b"), "抵扣券已领完");
  EXPECT_EQ(valueInt(claim("999"), "a"), 0);
  EXPECT_EQ(valueInt(claim("x"), "a"), 0);

  // The last one of "满328减88" (id 6) goes to the first claimer only.
  Value all = channel("Sdkdetailxiaov3/getcouponal", {{"gid", kGame}, {"username", kPlayer}, {"xiaohao_id", "1"}});
  EXPECT_EQ(valueInt(all, "a"), 1) << all.dump();
  EXPECT_TRUE(isGet(4));
  EXPECT_TRUE(isGet(6));
  // A second bulk claim finds nothing left for the player and answers "a" of 0.
  EXPECT_EQ(valueInt(channel("Sdkdetailxiaov3/getcouponal", {{"gid", kGame}, {"username", kPlayer}}), "a"), 0);
  actAs("minor01");
  // minor01 gets the same message as for cid 7, since kPlayer's bulk claim took the last of cid 6.
  Value other = channel("Sdkdetailxiaov3/getcoupon", {{"cid", "6"}, {"username", "minor01"}});
  EXPECT_EQ(normalized(other, "b"), "抵扣券已领完");
}

TEST_F(CenterTest, AGiftIsClaimedOnceAndThenCopied) {
  auto list = [&](long long lx) {
    Value p = listParams(kPlayer, kGame, 1);
    p["lx"] = lx;
    Value r = plain("Sdkdetail1/card", p);
    EXPECT_TRUE(r.is_array()) << r.dump();
    for (const Value& g : r)
      for (const char* key : {"id", "name", "status", "code", "card_context", "end_time", "excerpt"})
        EXPECT_TRUE(g.contains(key)) << key;
    return r;
  };
  // lx picks the view: 0 lists all 8 gifts and 2 the player's claimed ones; after one claim, lx 1
  // lists 7.
  EXPECT_EQ(list(0).size(), 8u);
  EXPECT_EQ(list(2).size(), 0u);
  Value claim = channel("Card1/receive", {{"cardid", "1"}, {"username", kPlayer}, {"xiaohao_id", "1"}});
  ASSERT_EQ(valueInt(claim, "a"), 1) << claim.dump();
  std::string code = normalized(claim["c"], "code");
  // The claim's message text carries the same code the reply holds in c.code.
  EXPECT_NE(normalized(claim, "b").find(code), std::string::npos);
  Value claimed = list(2);
  ASSERT_EQ(claimed.size(), 1u);
  EXPECT_TRUE(valueBool(claimed[0], "status"));
  EXPECT_EQ(normalized(claimed[0], "code"), code);
  EXPECT_EQ(list(1).size(), 7u);
  Value again = channel("Card1/receive", {{"cardid", "1"}, {"username", kPlayer}});
  EXPECT_EQ(valueInt(again, "a"), 0);
  EXPECT_FALSE(normalized(again, "b").empty());
  EXPECT_EQ(valueInt(channel("Card1/receive", {{"cardid", "8"}, {"username", kPlayer}}), "a"), 0) << "sold out";
  actAs("minor01");
  // Another player can still claim card 1, so the once-only rule holds per player.
  EXPECT_EQ(valueInt(channel("Card1/receive", {{"cardid", "1"}, {"username", "minor01"}}), "a"), 1);
}

TEST_F(CenterTest, WelfareServersAndMessages) {
  Value welfare = plain("Sdkdetail/fuli", listParams(kPlayer, kGame, 1));
  ASSERT_EQ(valueInt(welfare, "a"), 1);
  EXPECT_FALSE(normalized(welfare["c"], "fanli").empty());
  EXPECT_FALSE(normalized(welfare["c"], "box_content").empty());
  for (const Value& row : welfare["c"]["vipList"]) EXPECT_TRUE(row.contains("item1") && row.contains("item2"));
  EXPECT_GE(welfare["c"]["vipList"].size(), 4u);
  // Pages whose client may be either one answer in the coding they were asked in.
  EXPECT_EQ(channel("Sdkdetail/fuli", listParams(kPlayer, kGame, 1)), welfare);

  // Page 1 of the 25 seeded servers holds 10 rows, so index 5 exists. The admin change lasts only
  // for this test, since every test gets a new sandbox in SetUp.
  Value servers = plain("Server/lists2", {{"gid", kGame}, {"pagecode", 1}});
  EXPECT_TRUE(valueBool(servers, "auto"));
  EXPECT_FALSE(valueBool(servers["lists"][0], "status")) << "the newest server is still to open";
  EXPECT_TRUE(valueBool(servers["lists"][5], "status"));
  ASSERT_TRUE(valueBool(admin("/sandbox/admin/pay/servers", {{"auto", false}}), "ok"));
  EXPECT_FALSE(valueBool(plain("Server/lists2", {{"gid", kGame}, {"pagecode", 1}}), "auto"));

  Value msgs = plain("Mynews/listnews", listParams(kPlayer, kGame, 1));
  long long unread = 0;
  std::string unreadId;
  for (const Value& m : msgs["c"]) {
    if (normalized(m, "status") == "0") {
      ++unread;
      unreadId = normalized(m, "id");
    }
  }
  EXPECT_EQ(unread, 3);
  // Reading one of the 3 unread messages lowers the home reply's weidu from 3 to 2.
  EXPECT_EQ(valueInt(channel("Mynews/news", {{"id", unreadId}, {"username", kPlayer}}), "a"), 1);
  Value home = channel("Sdkhomexiaov3/index", {{"username", kPlayer}});
  EXPECT_EQ(valueInt(home["c"]["uinfo"], "weidu"), 2);
  actAs("minor01");
  // minor01 is refused when asking for the id of kPlayer's message.
  EXPECT_EQ(valueInt(plain("Mynews/news", {{"id", unreadId}, {"username", "minor01"}}), "a"), 0)
      << "another player's message";
}

TEST_F(CenterTest, CommentsSortLikeAndReply) {
  // Returns page 1 of the comment board for a sort value. px 1 orders by likes, non-increasing,
  // and px 0 gives another order whose first row differs.
  auto board = [&](long long px) {
    Value p = listParams(kPlayer, kGame, 1);
    p["px"] = px;
    return plain("Sdkcomments/get", p)["c"]["lists"];
  };
  Value byLikes = board(1);
  for (std::size_t i = 1; i < byLikes.size(); ++i)
    EXPECT_GE(valueInt(byLikes[i - 1], "good"), valueInt(byLikes[i], "good"));
  Value byTime = board(0);
  EXPECT_NE(byTime[0].dump(), byLikes[0].dump());

  std::string id = normalized(byTime[0], "id");
  long long good = valueInt(byTime[0], "good");
  Value like = plain("Sdkcomments/good", {{"username", kPlayer}, {"appid", "app1"}, {"comments_id", id}});
  EXPECT_EQ(valueInt(like, "a"), 1);
  EXPECT_EQ(valueInt(plain("Sdkcomments/good", {{"username", kPlayer}, {"comments_id", id}}), "a"), 0);
  // The same comment must still head the px 0 board after the like, with good one higher and
  // isgood 1 for the liker.
  Value after = board(0)[0];
  EXPECT_EQ(valueInt(after, "good"), good + 1);
  EXPECT_EQ(valueInt(after, "isgood"), 1);

  Value posted = plain("Sdkcomments/commit", {{"gid", kGame}, {"username", kPlayer}, {"appid", "app1"},
                                              {"content", "<script>沙盒</script>"}, {"cpsId", "sandbox"}});
  EXPECT_EQ(valueInt(posted, "a"), 1);
  // The new comment must come first in px 0 order, with its content returned as sent, markup
  // included; whitespace-only content is refused.
  EXPECT_EQ(normalized(board(0)[0], "content"), "<script>沙盒</script>");
  EXPECT_EQ(valueInt(plain("Sdkcomments/commit", {{"gid", kGame}, {"username", kPlayer}, {"content", "  "}}), "a"), 0);

  Value reply = plain("Sdkcomments/commit",
                      {{"gid", kGame}, {"username", kPlayer}, {"content", "回复一下"}, {"pid", id}});
  EXPECT_EQ(valueInt(reply, "a"), 1);
  Value replies = plain("Sdkcomments/listscomments", {{"username", kPlayer}, {"comments_id", id}, {"pagecode", 1}});
  ASSERT_EQ(valueInt(replies, "a"), 1);
  EXPECT_EQ(normalized(replies["c"]["lists"][0], "content"), "回复一下");
  EXPECT_EQ(valueInt(plain("Sdkcomments/listscomments", {{"comments_id", "0"}, {"pagecode", 1}}), "a"), 0);
}

}  // namespace
}  // namespace zentu::sandbox::testing
