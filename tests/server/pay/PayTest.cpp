// Game purchases, their refusals, paying at most once, coupons and the price
// check, and top-ups, over the real codings of the sandbox.
#include <functional>

#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "server/Orders.h"
#include "tests/server/pay/PayFixture.h"

namespace zentu::sandbox::testing {
namespace {

// Signs kPlayer in on both servers before each test, so the channel session is kPlayer's and
// publisherUser_ names the publisher-side account its orders are made for.
class PayTest : public PayFixture {
 protected:
  void SetUp() override {
    PayFixture::SetUp();
    publisherUser_ = signIn();
  }

  // Plays the payment app's part for an order reply; returns the app's state
  // ("paid", "cancelled", "failed", "refused"), or "settled" when no app was needed.
  std::string completeInApp(const Value& reply, const std::string& action = "pay") {
    // Purchase replies carry the hand-off in "data" and top-up replies in "c", so "c" is read when
    // "data" is empty.
    std::string data = normalized(reply, "data");
    if (data.empty()) data = normalized(reply, "c");
    // An Alipay-style order string goes whole to the sandbox's Alipay app with the action, and
    // that app's state is returned.
    if (data.find("alipay_sdk") != std::string::npos) {
      Value r = admin("/sandbox/apps/alipay", {{"order", data}, {"action", action}});
      EXPECT_TRUE(valueBool(r, "ok")) << r.dump();
      lastAppReply_ = r;
      return normalized(r, "state");
    }
    if (data.rfind("http://", 0) == 0) {
      HttpResponse page = send("GET", data.substr(data.find('/', 7)), "");
      EXPECT_EQ(page.status, 303);
      const std::string* location = page.header("Location");
      EXPECT_TRUE(location && location->rfind("weixin://wap/pay?", 0) == 0);
      // Without a Location header, a state no case expects is returned, so the caller's comparison
      // fails instead of reading through a null pointer.
      if (!location) return "no hand-off";
      Value q = formDecode(location->substr(location->find('?') + 1));
      Value r = admin("/sandbox/apps/weixin", {{"prepayid", normalized(q, "prepayid")}, {"action", action}});
      EXPECT_TRUE(valueBool(r, "ok")) << r.dump();
      lastAppReply_ = r;
      return normalized(r, "state");
    }
    // Balance payments hand off nothing, so no app step runs.
    return "settled";
  }

  // Reads one balance column of kPlayer as stored, in cents: after the admin endpoint sets ptb to
  // "5", this gives 500. The column name is pasted into the SQL text while the user name is bound;
  // no row gives 0.
  long long balanceCents(const char* column) {
    auto row = sandbox_->storage().queryOne(
        std::string("SELECT b.") + column + " AS v FROM balances b JOIN accounts a ON a.id = b.account_id "
        "WHERE a.username = ?", {std::string(kPlayer)});
    return row ? valueInt(*row, "v") : 0;
  }

  std::string publisherUser_;
  Value lastAppReply_;
};

// The pay-way list for 6 comes in a fixed order with every field a string. Balance ways show their
// balance as yue and a reduced price: ptb 5.7 is 6 × 0.95 and xb 5.4 is 6 × 0.9.
TEST_F(PayTest, PayWaysCarryEveryFieldWithBalancesAndDiscounts) {
  Value r = channel("payv2/getPayWay", {{"money", "6"}, {"zz", kPlayer}, {"z", "app1"}, {"b", kGame}, {"bb", "sandbox"}});
  ASSERT_EQ(valueInt(r, "code"), 1) << r.dump();
  ASSERT_TRUE(r["data"].is_array());
  struct Expect {
    const char* paytype;
    const char* yue;
    const char* amount;
    const char* discount;
  };
  const Expect expected[] = {{"zfb", "", "6", ""},
                             {"wx", "", "6", ""},
                             {"ptb", "500", "5.7", "9.5折"},
                             {"djq", "100", "6", ""},
                             {"xb", "200", "5.4", "9折"}};
  ASSERT_EQ(r["data"].size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Value& w = r["data"][i];
    for (const char* key : {"paytype", "name", "yue", "icon", "money_str", "amount_str", "discount", "amount"})
      EXPECT_TRUE(w.contains(key) && w[key].is_string()) << key << " in " << w.dump();
    EXPECT_EQ(normalized(w, "paytype"), expected[i].paytype);
    EXPECT_EQ(normalized(w, "yue"), expected[i].yue) << expected[i].paytype;
    EXPECT_EQ(normalized(w, "amount"), expected[i].amount) << expected[i].paytype;
    EXPECT_EQ(normalized(w, "discount"), expected[i].discount) << expected[i].paytype;
    EXPECT_EQ(normalized(w, "money_str"), "¥6.00");
    // Icon URLs are absolute on the sandbox's base URL; the prefix is cut off and the path must be
    // served.
    EXPECT_EQ(send("GET", normalized(w, "icon").substr(std::string("http://127.0.0.1:18080").size()), "").status, 200);
  }
  // A non-numeric amount is refused with code 0 and a message.
  Value bad = channel("payv2/getPayWay", {{"money", "six"}, {"zz", kPlayer}});
  EXPECT_EQ(valueInt(bad, "code"), 0);
  EXPECT_FALSE(normalized(bad, "msg").empty());
}

// Each case makes a fresh publisher order and pays it one way. The outcome comes from the amount,
// the product name or an outcome forced for the next single payment, and only paid cases move the
// order to "paid".
TEST_F(PayTest, EveryPayWayEndsInTheStateTheSandboxChose) {
  struct Case {
    const char* name;
    const char* paytype;
    const char* amount;
    const char* product;
    const char* forced;  // outcome forced through the admin endpoint, or ""
    int code;            // of the order reply
    const char* appState;
    bool paid;
  };
  const Case cases[] = {
      {"alipay paid", "zfb", "6", "Gems", "", 1, "paid", true},
      {"alipay cancelled by amount", "zfb", "6.01", "Gems", "", 1, "cancelled", false},
      {"alipay failed by product", "zfb", "6", "fail pack", "", 1, "failed", false},
      {"alipay forced cancel", "zfb", "6", "Gems", "cancelled", 1, "cancelled", false},
      {"wechat paid", "wx", "12", "Gems", "", 1, "paid", true},
      {"wechat cancelled by product", "wx", "12", "取消礼包", "", 1, "cancelled", false},
      {"wechat forced failure", "wx", "12", "Gems", "failed", 1, "failed", false},
      {"platform coin", "ptb", "6", "Gems", "", 1, "settled", true},
      {"voucher settles at once", "djq", "6", "Gems", "", 11, "settled", true},
      {"star coin", "xb", "6", "Gems", "", 1, "settled", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.forced) {
      Value f = admin("/sandbox/admin/pay/outcome", {{"outcome", c.forced}, {"count", 1}});
      ASSERT_TRUE(valueBool(f, "ok")) << f.dump();
    }
    auto order = publisherOrder(publisherUser_, c.amount, c.product);
    // The price sent as "b" is looked up from the pay-way list, since a price that does not match
    // is refused.
    Value ways = channel("payv2/getPayWay", {{"money", c.amount}, {"zz", kPlayer}});
    std::string real;
    for (const Value& w : ways["data"])
      if (normalized(w, "paytype") == c.paytype) real = normalized(w, "amount");
    Value reply = channel("Unipayv3/pay", payParams(order, c.paytype, c.amount, real, c.product));
    // Voucher payments answer code 11 because they settle within the request, as in the
    // whole-amount coupon test.
    ASSERT_EQ(valueInt(reply, "code"), c.code) << reply.dump();
    std::string way = c.paytype;
    std::string data = normalized(reply, "data");
    if (way == "zfb") {
      EXPECT_NE(data.find("alipay_sdk"), std::string::npos);
    } else if (way == "wx") {
      EXPECT_EQ(data.rfind("http://127.0.0.1:18080/", 0), 0u);
    } else {
      EXPECT_EQ(data, "");
    }
    EXPECT_EQ(completeInApp(reply), c.appState);
    EXPECT_EQ(publisherOrderStatus(order.orderId), c.paid ? "paid" : "created");
    // z follows the case just run: 1 after a paid one, 0 after any other.
    Value result = channel("Pay/getUserSuccess", {{"z", kPlayer}});
    EXPECT_EQ(valueInt(result, "z"), c.paid ? 1 : 0) << result.dump();
  }
}

// A paid Alipay order returns to the game through a scheme whose name ends in kGame's value, with
// resultStatus 9000. The result string is signed by appending "&sign=" and the HMAC-SHA256 hex of
// everything before it under the sandbox's pay result key.
TEST_F(PayTest, AlipayResultIsSignedAndReturnsThroughTheGameScheme) {
  auto order = publisherOrder(publisherUser_, "6");
  Value reply = channel("Unipayv3/pay", payParams(order, "zfb", "6", "6"));
  ASSERT_EQ(completeInApp(reply), "paid");
  std::string url = normalized(lastAppReply_, "returnUrl");
  EXPECT_EQ(url.rfind("QuenorAliPayScheme1001://safepay/?", 0), 0u) << url;
  Value q = formDecode(url.substr(url.find('?') + 1));
  EXPECT_EQ(normalized(q, "resultStatus"), "9000");
  EXPECT_FALSE(normalized(q, "memo").empty());
  std::string result = normalized(q, "result");
  std::size_t at = result.rfind("&sign=");
  ASSERT_NE(at, std::string::npos);
  // rfind takes the last "&sign=", and the 6 characters of that marker are skipped to reach the
  // signature.
  EXPECT_EQ(result.substr(at + 6), hmacSha256Hex(orders::payResultKey(*sandbox_), result.substr(0, at)));
  EXPECT_NE(result.find("total_amount=6.00"), std::string::npos);
}

// Sets up one valid order for 6, one for 30 whose sign is borrowed, and one belonging to minor01.
// Each case changes one field of an otherwise valid Alipay request and must be refused with code 0
// and a message, leaving both orders "created".
TEST_F(PayTest, ForgedOrChangedOrdersAreRefused) {
  auto order = publisherOrder(publisherUser_, "6");
  auto other = publisherOrder(publisherUser_, "30");
  std::string stranger = signIn("minor01");
  auto strangersOrder = publisherOrder(stranger, "6");
  // signIn switched the channel session to minor01, so kPlayer's is restored before paying.
  actAs(kPlayer);
  struct Case {
    const char* name;
    std::function<void(Value&)> change;
  };
  const Case cases[] = {
      {"forged sign", [](Value& p) { p["sign"] = std::string(32, 'a'); }},
      {"sign of another order", [&](Value& p) { p["sign"] = other.sign; }},
      {"changed amount", [](Value& p) { p["p"] = "0.6"; p["b"] = "0.6"; }},
      {"changed price to pay", [](Value& p) { p["b"] = "1"; }},
      {"unknown order", [](Value& p) { p["y"] = "ZT-none"; }},
      {"another player's order",
       [&](Value& p) { p["y"] = strangersOrder.orderId; p["sign"] = strangersOrder.sign; }},
      {"unknown pay way", [](Value& p) { p["z"] = "card"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value p = payParams(order, "zfb", "6", "6");
    c.change(p);
    Value reply = channel("Unipayv3/pay", p);
    EXPECT_EQ(valueInt(reply, "code"), 0) << reply.dump();
    EXPECT_FALSE(normalized(reply, "msg").empty());
  }
  EXPECT_EQ(publisherOrderStatus(order.orderId), "created");
  EXPECT_EQ(publisherOrderStatus(strangersOrder.orderId), "created");

  // A changed or unsigned order string never reaches a payment.
  Value reply = channel("Unipayv3/pay", payParams(order, "zfb", "6", "6"));
  // A genuine order string with its 6.00 amount replaced must be refused by the app, as must a
  // made-up prepayid.
  std::string forged = normalized(reply, "data");
  forged.replace(forged.find("6.00"), 4, "0.01");
  EXPECT_FALSE(valueBool(admin("/sandbox/apps/alipay", {{"order", forged}}), "ok"));
  EXPECT_FALSE(valueBool(admin("/sandbox/apps/weixin", {{"prepayid", "guess"}}), "ok"));
  EXPECT_EQ(publisherOrderStatus(order.orderId), "created");
}

// The first sub-account from the picker is signed in on the publisher server and gets an order for
// 6. minor01 paying it with the sub-account named in "tr" is refused, while kPlayer with the same
// "tr" pays it from platform coins at 5.7.
TEST_F(PayTest, ASubAccountsOrderIsPaidByItsOwnAccountOnly) {
  Value picker = channel("loginxiao/xiaohao", {{"z", kPlayer}, {"c", kGame}});
  ASSERT_EQ(valueInt(picker, "code"), 1) << picker.dump();
  const Value& sub = picker["data"][0];
  Value extras = {{"username", normalized(sub, "username")},
                  {"sign", normalized(sub, "sign")},
                  {"logintime", normalized(sub, "login_time")}};
  Value pub = publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}, {"gameid", kGame}});
  ASSERT_EQ(valueInt(pub, "a"), 1) << pub.dump();
  auto order = publisherOrder(normalized(pub["c"], "username"), "6");

  // signIn makes minor01's channel session the one sent for the refused attempt.
  signIn("minor01");
  Value foreign = payParams(order, "ptb", "6", "5.7");
  foreign["f"] = "minor01";
  foreign["tr"] = normalized(sub, "username");
  Value refused = channel("Unipayv3/pay", foreign);
  EXPECT_EQ(valueInt(refused, "code"), 0);
  EXPECT_EQ(normalized(refused, "msg"), "订单与账号不符") << "another account's sub-account";

  actAs(kPlayer);
  Value own = payParams(order, "ptb", "6", "5.7");
  own["tr"] = normalized(sub, "username");
  Value paid = channel("Unipayv3/pay", own);
  EXPECT_EQ(valueInt(paid, "code"), 1) << paid.dump();
  EXPECT_EQ(publisherOrderStatus(order.orderId), "paid");
}

// Both hand-offs are created before either is paid. Once the first is paid, a repeat of the same
// string and the second order are both refused with resultStatus 4000.
TEST_F(PayTest, AnOrderIsPaidAtMostOnce) {
  // Two hand-offs of the same publisher order: the second payment is refused.
  auto order = publisherOrder(publisherUser_, "6");
  Value first = channel("Unipayv3/pay", payParams(order, "zfb", "6", "6"));
  Value second = channel("Unipayv3/pay", payParams(order, "wx", "6", "6"));
  EXPECT_EQ(completeInApp(first), "paid");
  EXPECT_EQ(completeInApp(first), "refused") << "the same order string paid twice";
  EXPECT_EQ(normalized(lastAppReply_, "resultStatus"), "4000");
  EXPECT_EQ(completeInApp(second), "refused");
  // A refused order stays refused whatever the app does with it later.
  const std::string refusedNo = normalized(lastAppReply_, "orderNo");
  for (const char* action : {"cancel", "pay"}) {
    SCOPED_TRACE(action);
    EXPECT_EQ(completeInApp(second, action), "refused");
    EXPECT_EQ(normalized(lastAppReply_, "memo"), "订单状态异常");
    // The stored row is looked up by the order number the app reported, so the app's answer and
    // the database must agree.
    EXPECT_EQ(normalized(*orders::byNumber(*sandbox_, refusedNo), "status"), "refused");
  }
  // Once paid, a new order for it is refused before any is written: nothing
  // payable is handed out and no balance is spent.
  auto payOrders = [&] {
    return valueInt(*sandbox_->storage().queryOne("SELECT COUNT(*) AS n FROM pay_orders WHERE publisher_orderid = ?",
                                                  {order.orderId}),
                    "n");
  };
  // Row count and coin balance are taken before the repeats. Each repeat sends its way's matching
  // price, 5.7 for ptb, so its refusal can only come from the paid state.
  const long long rows = payOrders();
  long long coins = balanceCents("ptb");
  for (const auto& [way, price] : {std::pair{"zfb", "6"}, {"wx", "6"}, {"ptb", "5.7"}}) {
    SCOPED_TRACE(way);
    Value again = channel("Unipayv3/pay", payParams(order, way, "6", price));
    EXPECT_EQ(valueInt(again, "code"), 0);
    EXPECT_EQ(normalized(again, "msg"), "订单已支付，请勿重复支付");
    EXPECT_EQ(normalized(again, "data"), "");
  }
  EXPECT_EQ(payOrders(), rows);
  EXPECT_EQ(balanceCents("ptb"), coins);
  // Across all attempts, exactly one row for the order is paid.
  EXPECT_EQ(valueInt(*sandbox_->storage().queryOne(
                         "SELECT COUNT(*) AS n FROM pay_orders WHERE publisher_orderid = ? AND status = 'paid'",
                         {order.orderId}),
                     "n"),
            1);
}

// With 5.00 platform coins the 5.7 price is refused and nothing moves. At 10.00 it pays, leaving
// 1000 − 570 = 430 cents, and the bill's first row shows 5.7 with a remark built from the product
// name. A balance of exactly 5.7 then pays down to 0.
TEST_F(PayTest, BalancePaymentNeedsEnoughBalanceAndIsBilled) {
  Value set = admin("/sandbox/admin/pay/balance", {{"username", kPlayer}, {"kind", "ptb"}, {"amount", "5"}});
  ASSERT_TRUE(valueBool(set, "ok")) << set.dump();
  auto order = publisherOrder(publisherUser_, "6");
  Value poor = channel("Unipayv3/pay", payParams(order, "ptb", "6", "5.7"));
  EXPECT_EQ(valueInt(poor, "code"), 0);
  EXPECT_EQ(normalized(poor, "msg"), "平台币余额不足");
  EXPECT_EQ(balanceCents("ptb"), 500);
  EXPECT_EQ(publisherOrderStatus(order.orderId), "created");

  admin("/sandbox/admin/pay/balance", {{"username", kPlayer}, {"kind", "ptb"}, {"amount", "10"}});
  Value paid = channel("Unipayv3/pay", payParams(order, "ptb", "6", "5.7"));
  EXPECT_EQ(valueInt(paid, "code"), 1);
  EXPECT_EQ(balanceCents("ptb"), 430);
  Value bill = plain("Userexpand/payptblog", {{"username", kPlayer}, {"appid", "app1"}, {"type", "ios"},
                                              {"screen", 0}, {"pagecode", 1}});
  EXPECT_EQ(normalized(bill["c"]["lists"][0], "money"), "5.7");
  EXPECT_EQ(normalized(bill["c"]["lists"][0], "remark"), "游戏充值：Gems");

  // Exactly the whole balance pays, to the last cent.
  admin("/sandbox/admin/pay/balance", {{"username", kPlayer}, {"kind", "ptb"}, {"amount", "5.7"}});
  auto exact = publisherOrder(publisherUser_, "6");
  Value all = channel("Unipayv3/pay", payParams(exact, "ptb", "6", "5.7"));
  EXPECT_EQ(valueInt(all, "code"), 1) << all.dump();
  EXPECT_EQ(balanceCents("ptb"), 0);
  EXPECT_EQ(publisherOrderStatus(exact.orderId), "paid");
}

// Price checks through pre_pay: with coupon 4, 98 becomes 78 and 100 becomes 80. Requests for
// 97.99, for ptb, with the used coupon 2 or with the unclaimed 5 are refused, and without a coupon
// 98 stays 98.
TEST_F(PayTest, CouponThresholdAndPriceCheck) {
  // "满98减20" (id 4) applies to Alipay and WeChat only; claim it first.
  Value claim = channel("Sdkdetailxiaov3/getcoupon", {{"cid", "4"}, {"username", kPlayer}, {"xiaohao_id", "1"}});
  ASSERT_EQ(valueInt(claim, "a"), 1) << claim.dump();
  struct Case {
    const char* paytype;
    const char* money;
    const char* cid;
    int code;
    const char* amount;
  };
  const Case cases[] = {
      {"zfb", "98", "4", 1, "78"},  {"wx", "100", "4", 1, "80"}, {"zfb", "97.99", "4", 0, ""},
      {"ptb", "98", "4", 0, ""},    {"ptb", "100", "1", 1, "94.05"}, {"zfb", "98", "2", 0, ""},  // 2 is used
      {"zfb", "98", "5", 0, ""},    // never claimed
      {"zfb", "98", "", 1, "98"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paytype) + " " + c.money + " coupon " + c.cid);
    Value r = channel("payv2/pre_pay", {{"z", c.paytype}, {"c", kPlayer}, {"f", kGame}, {"os", "ios"}, {"j", "app1"},
                                        {"p", c.money}, {"cid", c.cid}});
    EXPECT_EQ(valueInt(r, "code"), c.code) << r.dump();
    if (c.code == 1) {
      EXPECT_EQ(normalized(r["data"], "amount"), c.amount);
      EXPECT_FALSE(normalized(r["data"], "amount_str").empty());
    } else {
      EXPECT_FALSE(normalized(r, "msg").empty());
    }
  }

  // The coupon list of an order marks what applies with "av".
  auto avOf = [&](const char* money, const char* paytype) {
    // Marks coupon 4 with av 1 at 98 by zfb, and with 0 when the amount is under its threshold or
    // the way is ptb; "missing" means the coupon is not listed at all.
    Value r = channel("Payxiaov2/getCoupons", {{"z", kPlayer}, {"b", "app1"}, {"e", kGame}, {"f", "sandbox"},
                                               {"mm", money}, {"paytype", paytype}, {"xiaohao_id", "1"}});
    EXPECT_EQ(valueInt(r, "code"), 1);
    for (const Value& m : r["data"]) {
      for (const char* key : {"gamename", "cid", "coupon_name", "pay_money", "coupon_money", "av_time", "av", "gid",
                              "condition", "money_title"})
        EXPECT_TRUE(m.contains(key)) << key;
      if (normalized(m, "cid") == "4") return normalized(m, "av");
    }
    return std::string("missing");
  };
  EXPECT_EQ(avOf("98", "zfb"), "1");
  EXPECT_EQ(avOf("50", "zfb"), "0");
  EXPECT_EQ(avOf("98", "ptb"), "0");

  // Paying with the coupon uses it up.
  auto order = publisherOrder(publisherUser_, "98");
  // Paying with the coupon needs the reduced price: 98 is refused and 78 accepted, and the order
  // string carries total_amount 78.00 inside URL-encoded JSON.
  EXPECT_EQ(valueInt(channel("Unipayv3/pay", payParams(order, "zfb", "98", "98", "Gems", "4")), "code"), 0)
      << "a price that ignores the coupon is refused";
  Value reply = channel("Unipayv3/pay", payParams(order, "zfb", "98", "78", "Gems", "4"));
  ASSERT_EQ(valueInt(reply, "code"), 1) << reply.dump();
  EXPECT_NE(normalized(reply, "data").find("total_amount%22%3A%2278.00"), std::string::npos) << normalized(reply, "data");
  EXPECT_EQ(completeInApp(reply), "paid");
  // Once paid, coupon 4 leaves the usable list and shows up in the list for status 2.
  EXPECT_EQ(avOf("98", "zfb"), "missing");
  Value used = plain("Sdkhomexiao/mycoupon", {{"username", kPlayer}, {"gid", kGame}, {"status", 2}, {"pagecode", 1}});
  bool found = false;
  for (const Value& m : used["lists"]) found = found || normalized(m, "cid") == "4";
  EXPECT_TRUE(found) << used.dump();
}

// Coupon 1 set to 600 cents covers the whole 6, so a price of 0 settles within the request with
// code 11 and no app step; exec must report exactly one updated row.
TEST_F(PayTest, CouponCoveringTheWholeAmountSettlesAtOnceWithCode11) {
  // The player's 新人专享券 (id 1, threshold 6) made worth the whole amount.
  ASSERT_EQ(sandbox_->storage().exec("UPDATE coupons SET coupon_cents = 600 WHERE id = 1"), 1);
  auto order = publisherOrder(publisherUser_, "6");
  Value reply = channel("Unipayv3/pay", payParams(order, "zfb", "6", "0", "Gems", "1"));
  EXPECT_EQ(valueInt(reply, "code"), 11) << reply.dump();
  EXPECT_EQ(publisherOrderStatus(order.orderId), "paid");
}

// Top-ups credit the balance only when the app pays, and only once: 500 becomes 530 after Alipay
// 30, stays 530 on a repeat, becomes 540.5 after WeChat 10.5 and is unchanged after a cancelled
// 50. A wallet top-up of 20 raises the wallet from 50 to 70.
TEST_F(PayTest, TopUpsRaiseTheBalanceOnceTheAppPays) {
  auto coins = [&] { return channel("Ttbpay/getTTB", {{"z", "app1"}, {"b", kPlayer}}); };
  Value before = coins();
  ASSERT_EQ(valueInt(before, "z"), 1);
  EXPECT_EQ(valueDouble(before, "b"), 500.0);

  Value ali = channel("Alipay/alipay", {{"z", "zfb"}, {"b", "30"}, {"c", kPlayer}, {"os", "ios"}, {"j", kGame}});
  ASSERT_EQ(valueInt(ali, "z"), 1) << ali.dump();
  EXPECT_NE(normalized(ali, "c").find("alipay_sdk"), std::string::npos);
  EXPECT_EQ(valueDouble(coins(), "b"), 500.0) << "nothing is credited before the payment";
  EXPECT_EQ(completeInApp(ali), "paid");
  EXPECT_EQ(valueDouble(coins(), "b"), 530.0);
  EXPECT_EQ(completeInApp(ali), "refused") << "a top-up is credited once";
  EXPECT_EQ(valueDouble(coins(), "b"), 530.0);

  Value wx = channel("Wxh5ptb/wxpay", {{"z", "wx"}, {"b", "10.5"}, {"c", kPlayer}, {"os", "ios"}, {"j", kGame}});
  ASSERT_EQ(valueInt(wx, "z"), 1);
  EXPECT_EQ(completeInApp(wx), "paid");
  EXPECT_EQ(valueDouble(coins(), "b"), 540.5);
  Value bill = plain("Userexpand/getptblog", {{"username", kPlayer}, {"type", "ios"}, {"pagecode", 1}});
  EXPECT_EQ(normalized(bill["c"]["lists"][0], "remark"), "微信充值");
  EXPECT_EQ(normalized(bill["c"]["lists"][0], "money"), "10.5");

  Value cancelled = channel("Alipay/alipay", {{"z", "zfb"}, {"b", "50"}, {"c", kPlayer}});
  EXPECT_EQ(completeInApp(cancelled, "cancel"), "cancelled");
  EXPECT_EQ(valueDouble(coins(), "b"), 540.5);

  Value wallet = channel("Wallet/pay", {{"z", "zfb"}, {"b", "20"}, {"c", kPlayer}, {"os", "ios"}, {"j", kGame}});
  ASSERT_EQ(valueInt(wallet, "z"), 1);
  EXPECT_EQ(completeInApp(wallet), "paid");
  Value home = channel("Sdkhomexiaov3/index", {{"username", kPlayer}, {"appid", "app1"}, {"gid", kGame}});
  EXPECT_EQ(valueDouble(home["c"]["uinfo"], "wallet"), 70.0);

  // Amounts: whole cents from above zero up to one million.
  const std::pair<const char*, bool> amounts[] = {{"0", false},       {"-5", false},     {"abc", false},
                                                  {"", false},        {"6.001", false},  {"1000000.01", false},
                                                  {"1000001", false}, {"1000000", true}, {"6.010", true}};
  // "6.001" and "1000000.01" fall outside the allowed amounts, while "6.010", whose third decimal
  // is zero, is accepted; each refusal carries a message in "b".
  for (const auto& [amount, accepted] : amounts) {
    Value r = channel("Alipay/alipay", {{"z", "zfb"}, {"b", amount}, {"c", kPlayer}});
    EXPECT_EQ(valueInt(r, "z"), accepted ? 1 : 0) << amount << ": " << r.dump();
    if (!accepted) {
      EXPECT_FALSE(normalized(r, "b").empty()) << amount;
    }
  }
  // A wallet top-up by an unknown way is refused.
  EXPECT_EQ(valueInt(channel("Wallet/pay", {{"z", "card"}, {"b", "20"}, {"c", kPlayer}}), "z"), 0);
}

// A forced outcome applies to its count of payments, or to every payment when the count is -1
// until cleared. After each run of forced top-ups the next one must be paid: for example, 3
// cancelled and then a paid fourth.
TEST_F(PayTest, AForcedOutcomeHoldsForItsCountOfPayments) {
  struct Case {
    const char* outcome;
    int count;   // -1: until cleared
    int forced;  // payments that must get the forced outcome
  };
  const Case cases[] = {{"failed", 1, 1}, {"cancelled", 3, 3}, {"failed", -1, 5}};
  auto topUp = [&] {
    return completeInApp(channel("Alipay/alipay", {{"z", "zfb"}, {"b", "30"}, {"c", kPlayer}}));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + " x" + std::to_string(c.count));
    Value f = admin("/sandbox/admin/pay/outcome", {{"outcome", c.outcome}, {"count", c.count}});
    ASSERT_TRUE(valueBool(f, "ok")) << f.dump();
    for (int i = 0; i < c.forced; ++i) EXPECT_EQ(topUp(), c.outcome) << "payment " << i + 1;
    if (c.count < 0) {
      ASSERT_TRUE(valueBool(admin("/sandbox/admin/pay/outcome/clear", Value::object()), "ok"));
    }
    EXPECT_EQ(topUp(), "paid") << "after the forced ones";
  }
}

// Changes the forced outcomes, a balance, the result key and a gift claim, then resets; afterwards
// none of these remain, and page 1 of guides is full again.
TEST_F(PayTest, ResetRestoresBalancesContentAndOutcomes) {
  admin("/sandbox/admin/pay/outcome", {{"outcome", "failed"}, {"count", -1}});
  admin("/sandbox/admin/pay/balance", {{"username", kPlayer}, {"kind", "ptb"}, {"amount", "1"}});
  admin("/sandbox/admin/pay/key", {{"key", "another-result-key"}});
  channel("Card1/receive", {{"cardid", "1"}, {"username", kPlayer}});
  ASSERT_TRUE(valueBool(admin("/sandbox/admin/reset", Value::object()), "ok"));

  Value state = admin("/sandbox/admin/pay/state", Value::object());
  EXPECT_TRUE(state["forcedOutcomes"].empty());
  // The database starts afresh: a new result key, and the player signs in again.
  EXPECT_EQ(normalized(state, "resultKey").size(), 32u);
  EXPECT_NE(normalized(state, "resultKey"), "another-result-key");
  // channelSession_ still holds the session from before the reset, so kPlayer logs in again before
  // the channel calls.
  channelLogin(kPlayer);
  EXPECT_EQ(valueDouble(channel("Ttbpay/getTTB", {{"b", kPlayer}}), "b"), 500.0);
  Value gifts = plain("Sdkdetail1/card", {{"username", kPlayer}, {"gid", kGame}, {"lx", 2}});
  EXPECT_TRUE(gifts.empty());
  Value guides = plain("Sdkdetail/gonglue", {{"gid", kGame}, {"pagecode", 1}});
  EXPECT_EQ(guides["lists"].size(), 10u);
}

// A product name with markup must appear escaped on the console page and never raw. A console
// change posted with another origin's Origin header is answered with 403.
TEST_F(PayTest, ConsoleShowsOrdersEscaped) {
  auto order = publisherOrder(publisherUser_, "6", "<b>Gems</b>");
  channel("Unipayv3/pay", payParams(order, "zfb", "6", "6", "<b>Gems</b>"));
  HttpResponse page = send("GET", "/sandbox/pay", "");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("&lt;b&gt;Gems&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(page.body.find("<b>Gems</b>"), std::string::npos);
  // Changes from another origin are refused.
  HttpResponse cross = send("POST", "/sandbox/pay/outcome", "outcome=failed",
                            {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", "http://evil.example"}});
  EXPECT_EQ(cross.status, 403);
}

// The WeChat order is completed first and takes the coupon. The Alipay one is then refused in the
// app with a note on its pay-order row, and its publisher order stays "created".
TEST_F(PayTest, ACouponPaysOneOrderOnlyAndTheOtherIsRefusedAndLeftUnpaid) {
  // "满98减20" (id 4): two orders made with it while it is still unused both hand off to a payment app.
  ASSERT_EQ(valueInt(channel("Sdkdetailxiaov3/getcoupon", {{"cid", "4"}, {"username", kPlayer}}), "a"), 1);
  auto first = publisherOrder(publisherUser_, "98");
  auto second = publisherOrder(publisherUser_, "98");
  Value a = channel("Unipayv3/pay", payParams(first, "zfb", "98", "78", "Gems", "4"));
  Value b = channel("Unipayv3/pay", payParams(second, "wx", "98", "78", "Gems", "4"));
  ASSERT_EQ(valueInt(a, "code"), 1) << a.dump();
  ASSERT_EQ(valueInt(b, "code"), 1) << b.dump();
  EXPECT_EQ(completeInApp(b), "paid");
  std::string paidNo = normalized(lastAppReply_, "orderNo");
  EXPECT_EQ(completeInApp(a), "refused") << "the coupon was used by the other order";
  std::string refusedNo = normalized(lastAppReply_, "orderNo");
  EXPECT_EQ(publisherOrderStatus(second.orderId), "paid");
  EXPECT_EQ(publisherOrderStatus(first.orderId), "created");
  auto refused = sandbox_->storage().queryOne("SELECT status, note FROM pay_orders WHERE orderno = ?", {refusedNo});
  EXPECT_EQ(normalized(*refused, "status"), "refused");
  EXPECT_EQ(normalized(*refused, "note"), "抵扣券已使用");
  auto coupon = sandbox_->storage().queryOne("SELECT status, used_order FROM user_coupons WHERE coupon_id = 4");
  // The coupon row records status 2 and the order number of the payment that used it.
  EXPECT_EQ(valueInt(*coupon, "status"), 2);
  EXPECT_EQ(normalized(*coupon, "used_order"), paidNo);
  // An order made after that is refused at once.
  auto third = publisherOrder(publisherUser_, "98");
  Value c = channel("Unipayv3/pay", payParams(third, "zfb", "98", "78", "Gems", "4"));
  // The whole reply is compared, so this refusal carries only code and msg.
  EXPECT_EQ(c, (Value{{"code", 0}, {"msg", "抵扣券已使用"}}));
}

}  // namespace
}  // namespace zentu::sandbox::testing
