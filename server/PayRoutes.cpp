// The channel server's payment paths: pay ways, the price check, coupons for
// an order, the order itself (matched against the publisher order), the
// payment result, top-ups of platform coins and of the wallet, the coin
// balance, the H5 cashier page, and the endpoints the simulated payment apps
// call to pay or cancel a hand-off.
#include <cmath>

#include "common/Crypto.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Admin.h"
#include "server/Balances.h"
#include "server/Callers.h"
#include "server/Coupons.h"
#include "server/Html.h"
#include "server/Orders.h"
#include "server/Routes.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

namespace {

// Builds the refusal body with the status key set to 0 and the message under the message key; each
// handler passes the key pair its route was registered with ("code"/"msg" or "z"/"b"), so refusals
// keep that endpoint's reply shape.
Reply refuse(const char* statusKey, const char* messageKey, std::string_view message) {
  Value v = Value::object();
  v[statusKey] = 0;
  v[messageKey] = std::string(message);
  return Reply::json(std::move(v));
}

// One payment way: the code the client sends, its display name, the percent of the order it
// charges, a discount label, and the balance it draws from; a way without a balance (zfb, wx) is
// paid by handing the player to an app.
struct PayWayDef {
  const char* code;
  const char* name;
  int percent;  // price paid, in percent of the order amount
  const char* discount;
  std::optional<BalanceKind> balance;
};

// Built once as a function-local static; getPayWay lists the ways in this order.
const std::vector<PayWayDef>& payWayDefs() {
  static const std::vector<PayWayDef> defs = {
      {"zfb", "支付宝", 100, "", std::nullopt},
      {"wx", "微信支付", 100, "", std::nullopt},
      {"ptb", "平台币", 95, "9.5折", BalanceKind::Coin},
      {"djq", "代金券", 100, "", BalanceKind::Voucher},
      {"xb", "星币", 90, "9折", BalanceKind::StarCoin},
  };
  return defs;
}

// Linear lookup by code; an unknown code gives nullptr, which every caller turns into a refusal.
const PayWayDef* payWay(std::string_view code) {
  for (const PayWayDef& d : payWayDefs())
    if (code == d.code) return &d;
  return nullptr;
}

// What the player pays: the coupon comes off the order amount, then the way's discount applies.
long long priceOf(const PayWayDef& way, long long amountCents, long long couponCents) {
  // Clamped at zero so a coupon larger than the amount makes the price 0, never negative.
  long long base = std::max<long long>(0, amountCents - couponCents);
  // Rounds half up to whole cents; e.g. 1999 cents at 95 percent: 1999*95 = 189905, plus 50 is
  // 189955, divided by 100 gives 1899.
  return (base * way.percent + 50) / 100;
}

std::string yuan(long long cents) { return "¥" + centsFixed(cents); }

// getPayWay asks for "pay_" plus the way code, e.g. /sandbox/static/pay_zfb.png under the
// sandbox's base URL.
std::string staticUrl(Sandbox& sandbox, std::string_view name) {
  return sandbox.baseUrl() + "/sandbox/static/" + std::string(name) + ".png";
}

// The coupon (claimed by the account) chosen for an order; a refusal text when it cannot be used.
struct CouponChoice {
  std::optional<Value> coupon;
  std::string refusal;
};

// An empty cid or "0" means no coupon. Otherwise the cid goes through parseCents and is accepted
// only when that result is a multiple of 100, which is divided back out to give the id. A cid with
// a fractional part therefore gets the same "does not exist" refusal as an unknown id.
CouponChoice chooseCoupon(Call& call, const Account& account, const std::string& cid, long long amountCents,
                          std::string_view payType, const std::string& gameId) {
  CouponChoice choice;
  if (cid.empty() || cid == "0") return choice;
  std::optional<long long> id;
  if (auto c = parseCents(cid); c && *c % 100 == 0) id = *c / 100;
  // The lookup is scoped to this account, so another account's coupon id also reads as
  // nonexistent.
  auto owned = id ? coupons::owned(call.sandbox, account.id, *id) : std::nullopt;
  if (!owned) {
    choice.refusal = "抵扣券不存在";
    return choice;
  }
  // The check gets the amount before any discount, together with the pay way and the game.
  if (auto why = coupons::unusableReason(call.sandbox, *owned, amountCents, payType, gameId)) {
    choice.refusal = *why;
    return choice;
  }
  choice.coupon = std::move(owned);
  return choice;
}

// Lists every pay way with its price for "money" and no coupon. "yue" is filled only for ways
// backed by a balance; zfb and wx get an empty string. A missing or zero amount is refused.
Reply payWays(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("zz"), &why);
  if (!account) return refuse("code", "msg", why);
  auto amount = parseCents(call.param("money"));
  if (!amount || *amount == 0) return refuse("code", "msg", "金额错误");
  Value list = Value::array();
  for (const PayWayDef& d : payWayDefs()) {
    long long pay = priceOf(d, *amount, 0);
    Value w = Value::object();
    w["paytype"] = d.code;
    w["name"] = d.name;
    w["yue"] = d.balance ? centsText(balances::get(sandbox, account->id, *d.balance)) : std::string();
    w["icon"] = staticUrl(sandbox, std::string("pay_") + d.code);
    w["money_str"] = yuan(*amount);
    w["amount_str"] = yuan(pay);
    w["discount"] = d.discount;
    w["amount"] = centsText(pay);
    list.push_back(std::move(w));
  }
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"data", std::move(list)}});
}

// Quotes the price for way "z", amount "p" and optional coupon "cid" on game "f". It uses the same
// chooseCoupon/priceOf steps as purchase, so a client that sends back this amount as "b" passes
// purchase's price check.
Reply prePay(Call& call) {
  std::string why;
  auto account = callers::channel(call, call.param("c"), &why);
  if (!account) return refuse("code", "msg", why);
  const PayWayDef* way = payWay(call.param("z"));
  if (!way) return refuse("code", "msg", "支付方式错误");
  auto amount = parseCents(call.param("p"));
  if (!amount || *amount == 0) return refuse("code", "msg", "金额错误");
  CouponChoice choice = chooseCoupon(call, *account, call.param("cid"), *amount, way->code, call.param("f"));
  if (!choice.refusal.empty()) return refuse("code", "msg", choice.refusal);
  // Without a coupon nothing comes off the amount.
  long long couponCents = choice.coupon ? valueInt(*choice.coupon, "coupon_cents") : 0;
  long long pay = priceOf(*way, *amount, couponCents);
  Value data = {{"amount", centsText(pay)}, {"amount_str", yuan(pay)}};
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"data", std::move(data)}});
}

// Lists every coupon of the account that has the usable status, with "av" "1" only when "mm"
// parses and unusableReason finds nothing. If "mm" does not parse, all coupons are still listed,
// each with "av" "0"; a zero amount is not refused here.
Reply orderCoupons(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("z"), &why);
  if (!account) return refuse("code", "msg", why);
  auto amount = parseCents(call.param("mm"));
  std::string payType = call.param("paytype");
  std::string gameId = call.param("e");
  Value list = Value::array();
  for (const Value& c : coupons::ownedWithStatus(sandbox, account->id, coupons::kUsable)) {
    bool usable = amount && !coupons::unusableReason(sandbox, c, *amount, payType, gameId);
    Value m = Value::object();
    m["gamename"] = normalized(c, "gamename");
    m["cid"] = valueInt(c, "coupon_id");
    m["coupon_name"] = normalized(c, "name");
    m["pay_money"] = centsValue(valueInt(c, "pay_cents"));
    m["coupon_money"] = centsValue(valueInt(c, "coupon_cents"));
    // The end time is read as seconds and formatted as a UTC calendar date; 16 bytes hold
    // "YYYY-MM-DD" and its terminator.
    std::time_t end = static_cast<std::time_t>(valueDouble(c, "end_at"));
    std::tm tm{};
    gmtime_r(&end, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    m["av_time"] = std::string("至") + date;
    m["av"] = usable ? "1" : "0";
    m["gid"] = normalized(c, "game_id");
    m["condition"] = normalized(c, "condition");
    m["money_title"] = "满" + centsText(valueInt(c, "pay_cents")) + "减" + centsText(valueInt(c, "coupon_cents"));
    list.push_back(std::move(m));
  }
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"data", std::move(list)}});
}

// Points at the H5pay/cashier route registered below, passing the order's handoff token as "t";
// cashier() looks the order up by that token.
std::string cashierUrl(Sandbox& sandbox, const Value& order) {
  return sandbox.baseUrl() + std::string(kChannelPrefix) + "H5pay/cashier?t=" + normalized(order, "handoff");
}

// The game purchase: the publisher order named by "y" must carry the same
// sign and amount and belong to the paying account, and not be paid yet.
Reply purchase(Call& call) {
  Sandbox& sandbox = call.sandbox;
  Storage& db = sandbox.storage();
  std::string why;
  auto account = callers::channel(call, call.param("f"), &why);
  if (!account) return refuse("code", "msg", why);
  // The join adds the owner's channel username, which is checked against the paying account
  // further down.
  auto publisher = db.queryOne(
      "SELECT o.*, u.channel_username AS owner FROM orders o JOIN publisher_users u ON u.id = o.publisher_user_id "
      "WHERE o.orderid = ?",
      {call.param("y")});
  if (!publisher) return refuse("code", "msg", "订单不存在");
  std::string expectedSign = normalized(*publisher, "sign");
  std::string sign = call.param("sign");
  // The lengths are compared first, so equalSecrets only ever sees strings of equal length.
  if (sign.size() != expectedSign.size() || !equalSecrets(sign, expectedSign)) {
    sandbox.log(LogLevel::Info, "order refused: wrong sign for publisher order " + call.param("y"));
    return refuse("code", "msg", "订单签名错误");
  }
  auto amount = parseCents(call.param("p"));
  auto ordered = parseCents(normalized(*publisher, "amount"));
  // Both amounts go through parseCents, so cents are compared, not text.
  if (!amount || !ordered || *amount != *ordered) return refuse("code", "msg", "订单金额不符");
  std::string owner = normalized(*publisher, "owner");
  std::string sub = call.param("tr");
  // The order belongs to the account itself or to one of its sub-accounts.
  bool ownSub = !sub.empty() && owner == sub &&
                db.queryOne("SELECT 1 AS x FROM sub_accounts WHERE username = ? AND account_id = ?", {sub, account->id});
  if (owner != account->username && !ownSub) return refuse("code", "msg", "订单与账号不符");
  // Checked before anything is created; markPurchasePaid checks again, which catches a payment
  // that lands in between.
  if (normalized(*publisher, "status") == "paid") return refuse("code", "msg", "订单已支付，请勿重复支付");
  const PayWayDef* way = payWay(call.param("z"));
  if (!way) return refuse("code", "msg", "支付方式错误");
  // "j" names the game; when it is empty, the publisher order's game is used for the coupon check
  // and the new order.
  std::string gameId = call.param("j").empty() ? normalized(*publisher, "game_id") : call.param("j");
  CouponChoice choice = chooseCoupon(call, *account, call.param("cid"), *amount, way->code, gameId);
  if (!choice.refusal.empty()) return refuse("code", "msg", choice.refusal);
  long long couponCents = choice.coupon ? valueInt(*choice.coupon, "coupon_cents") : 0;
  long long pay = priceOf(*way, *amount, couponCents);
  // "b" is the price the client shows. It must equal the price computed here, so a quote from
  // before a balance or coupon change is refused.
  auto stated = parseCents(call.param("b"));
  if (!stated || *stated != pay) return refuse("code", "msg", "支付金额错误，请重新下单");

  NewPayOrder o;
  o.kind = kOrderPurchase;
  o.clientOrder = call.param("xx");
  o.accountId = account->id;
  o.subUsername = sub;
  o.gameId = gameId;
  o.publisherOrderId = call.param("y");
  o.payType = way->code;
  o.amountCents = *amount;
  o.payCents = pay;
  if (choice.coupon) o.userCouponId = valueInt(*choice.coupon, "id");
  o.product = call.param("k");

  // Only zfb and wx orders with something to pay are handed off. Their outcome comes from
  // decideOutcome; every other order is created as Paid and settled below. A zfb order that a
  // coupon brings to 0 is settled here too.
  bool handOff = !way->balance && pay > 0;
  PayOutcome outcome = handOff ? orders::decideOutcome(sandbox, *amount, o.product) : PayOutcome::Paid;
  // The order row exists before any money moves; a failed settlement then marks this same row as
  // refused.
  std::string number = orders::create(sandbox, o, outcome);
  auto order = orders::byNumber(sandbox, number);

  if (handOff) {
    // Alipay gets a signed order string for its app; WeChat gets the cashier page URL.
    std::string data = std::string(way->code) == "zfb" ? orders::alipayOrderString(sandbox, *order)
                                                        : cashierUrl(sandbox, *order);
    return Reply::json({{"code", 1}, {"msg", "下单成功"}, {"data", data}});
  }

  // Settled here: by a balance, or by a coupon that covers the whole amount.
  struct PaidMeanwhile {
    std::string why;
  };
  bool settled = false;
  std::string shortage;
  try {
  db.transaction([&] {
    if (way->balance && pay > 0) {
      Movement m;
      m.accountId = account->id;
      m.kind = *way->balance;
      m.cents = pay;
      m.income = false;
      // Only voucher movements are written with screen 1.
      m.screen = *way->balance == BalanceKind::Voucher ? 1 : 0;
      m.remark = "游戏充值：" + (o.product.empty() ? std::string("商品") : o.product);
      m.ref = number;
      // A false result from balances::move is reported as that way's shortage, and settled stays
      // false.
      if (!balances::move(sandbox, m)) {
        shortage = std::string(way->name) + "余额不足";
        return;
      }
    }
    std::string refusal;
    if (!orders::markPurchasePaid(sandbox, *order, &refusal)) throw PaidMeanwhile{refusal};  // rolls the spending back
    settled = true;
  });
  } catch (const PaidMeanwhile& e) {
    shortage = e.why;
  }
  // Either a shortage or a lost race ends here: the order is kept as refused, with the reason as
  // its note, and the reason is returned.
  if (!settled) {
    db.exec("UPDATE pay_orders SET status = 'refused', note = ? WHERE orderno = ?", {shortage, number});
    return refuse("code", "msg", shortage);
  }
  // Vouchers and fully discounted orders answer 11 (settled at once); the other balances an empty data.
  if (pay == 0 || std::string(way->code) == "djq") return Reply::json({{"code", 11}, {"msg", "支付成功"}});
  return Reply::json({{"code", 1}, {"msg", "支付成功"}, {"data", nullptr}});
}

// The state of the account's newest game purchase ("z" 1: paid).
Reply payResult(Call& call) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param("z"), &why);
  if (!account) return refuse("z", "b", why);
  // Newest by creation time; rowid breaks ties between orders created in the same instant.
  auto row = sandbox.storage().queryOne(
      "SELECT status FROM pay_orders WHERE account_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC LIMIT 1",
      {account->id, kOrderPurchase});
  if (!row) return refuse("z", "b", "没有订单");
  std::string status = normalized(*row, "status");
  if (status == "paid") return Reply::json({{"z", 1}, {"b", "支付成功"}});
  // "created" means not paid yet; every other status that is not paid (refused, failed, cancelled)
  // reads as a failed payment.
  return Reply::json({{"z", 0}, {"b", status == "created" ? "订单未支付" : "支付失败"}});
}

// Shared by the coin and wallet top-ups. The account comes from the param named by userKey. There
// is no coupon or discount, so the pay amount equals the amount. The outcome is decided as for
// hand-off purchases, and "c" carries the Alipay order string or the cashier URL.
Reply topUp(Call& call, const char* kind, std::string_view payType, const char* userKey) {
  Sandbox& sandbox = call.sandbox;
  std::string why;
  auto account = callers::channel(call, call.param(userKey), &why);
  if (!account) return refuse("z", "b", why);
  // Wallet/pay passes the client's "z" as payType, so any way other than zfb and wx is refused
  // here.
  if (payType != "zfb" && payType != "wx") return refuse("z", "b", "支付方式错误");
  auto amount = parseCents(call.param("b"));
  if (!amount || *amount == 0) return refuse("z", "b", "请输入有效金额");
  NewPayOrder o;
  o.kind = kind;
  o.accountId = account->id;
  o.gameId = call.param("j");
  o.payType = std::string(payType);
  o.amountCents = *amount;
  o.payCents = *amount;
  // The product label depends only on the kind: wallet top-up or otherwise platform coins.
  o.product = std::string(kind) == kOrderWalletTopUp ? "钱包充值" : "平台币充值";
  std::string number = orders::create(sandbox, o, orders::decideOutcome(sandbox, *amount, o.product));
  auto order = orders::byNumber(sandbox, number);
  std::string c = payType == "zfb" ? orders::alipayOrderString(sandbox, *order) : cashierUrl(sandbox, *order);
  return Reply::json({{"z", 1}, {"b", "下单成功"}, {"c", c}});
}

// Answers the Coin balance of the account named by "b", as a cents value under "b".
Reply coinBalance(Call& call) {
  std::string why;
  auto account = callers::channel(call, call.param("b"), &why);
  if (!account) return refuse("z", "b", why);
  return Reply::json({{"z", 1}, {"b", centsValue(balances::get(call.sandbox, account->id, BalanceKind::Coin))}});
}

// The H5 cashier: hands the player to the WeChat app, as a real cashier page does.
Reply cashier(Call& call) {
  Sandbox& sandbox = call.sandbox;
  auto order = orders::byHandoff(sandbox, call.param("t"));
  // Only WeChat orders have a cashier page; an unknown token or an Alipay order's token gets the
  // same 404 page.
  if (!order || normalized(*order, "paytype") != "wx") {
    return Reply::html(htmlPage("订单不存在", "<h1>订单不存在</h1>"), 404);
  }
  // A paid order shows a confirmation page instead of starting another hand-off.
  if (normalized(*order, "status") == "paid") {
    return Reply::html(htmlPage("订单已支付", "<h1>订单已支付</h1><p>订单 " +
                                                  htmlEscape(normalized(*order, "orderno")) + " 已完成支付。</p>"));
  }
  // The prepayid carries the handoff token that weixinApp looks up; the nonce is fresh on each
  // visit, and the timestamp is the sandbox clock in whole seconds.
  std::string target = "weixin://wap/pay?prepayid=" + percentEscape(normalized(*order, "handoff")) +
                       "&package=" + percentEscape("Sign=WXPay") + "&noncestr=" + randomHex(8) +
                       "&timestamp=" + std::to_string(static_cast<long long>(sandbox.now()));
  sandbox.log(LogLevel::Info, "cashier of order " + normalized(*order, "orderno") + " hands over to WeChat");
  return Reply::redirect(target);
}

// Accepts only URI scheme syntax: a letter first, then letters, digits, '+', '.' or '-', at most
// 64 characters. alipayApp places the scheme in front of "://".
bool validScheme(std::string_view s) {
  if (s.empty() || s.size() > 64 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
  return true;
}

// App endpoints answer {"ok": false, "error": ...} with HTTP 400 unless told otherwise.
Reply appError(std::string_view why, int status = 400) {
  Reply r = Reply::json({{"ok", false}, {"error", std::string(why)}});
  r.status = status;
  return r;
}

// resultStatus and memo go back in the Alipay app's reply; state is the word logged and returned
// by both apps.
struct AppResult {
  const char* resultStatus;
  const char* memo;
  const char* state;
};

// AlreadyPaid keeps the failure code but reports the state as refused; Refused, and any value not
// listed, falls through to the generic refusal after the switch.
AppResult appResult(orders::SettleResult r) {
  switch (r) {
    case orders::SettleResult::Paid: return {"9000", "支付成功", "paid"};
    case orders::SettleResult::Cancelled: return {"6001", "用户中途取消", "cancelled"};
    case orders::SettleResult::Failed: return {"4000", "订单支付失败", "failed"};
    case orders::SettleResult::AlreadyPaid: return {"4000", "订单已支付，请勿重复支付", "refused"};
    case orders::SettleResult::Refused: break;
  }
  return {"4000", "订单状态异常", "refused"};
}

// The simulated Alipay app: {"order": the order string, "action": "pay" | "cancel", "scheme": return scheme}.
Reply alipayApp(Call& call) {
  Sandbox& sandbox = call.sandbox;
  // The admin request check comes before any order is read, and a request it rejects gets 403.
  if (std::string why; !adminRequestAllowed(call.request, &why)) return appError(why, 403);
  // The order string must carry this sandbox's signature; only the signed text is decoded further.
  auto text = orders::verifySignedText(sandbox, call.param("order"));
  if (!text) return appError("the order string is not signed by this sandbox");
  Value fields = formDecode(*text);
  // Parsed without throwing; malformed JSON comes back discarded and is refused below.
  Value biz = Value::parse(normalized(fields, "biz_content"), nullptr, false);
  if (biz.is_discarded() || !biz.is_object()) return appError("the order string has no biz_content");
  std::string number = normalized(biz, "out_trade_no");
  auto order = orders::byNumber(sandbox, number);
  if (!order || normalized(*order, "paytype") != "zfb") return appError("no such Alipay order", 404);
  std::string action = call.param("action").empty() ? std::string("pay") : call.param("action");
  if (action != "pay" && action != "cancel") return appError("action must be pay or cancel");
  std::string scheme = call.param("scheme");
  // Without a scheme, the return scheme is built from the order's game id.
  if (scheme.empty()) scheme = "QuenorAliPayScheme" + normalized(*order, "game_id");
  if (!validScheme(scheme)) return appError("bad return scheme");

  // Cancel always settles as Cancelled; pay uses the outcome stored when the order was created,
  // and Paid if that name is missing or unknown.
  auto outcome = action == "cancel" ? PayOutcome::Cancelled
                                    : payOutcomeFromName(normalized(*order, "outcome")).value_or(PayOutcome::Paid);
  AppResult r = appResult(orders::settle(sandbox, number, outcome));
  // The result string is signed by this sandbox and covers the order number, the amount paid and
  // the status code.
  std::string result = orders::signText(
      sandbox, "out_trade_no=" + number + "&total_amount=" + centsFixed(valueInt(*order, "pay_cents")) +
                   "&result_status=" + r.resultStatus + "&sign_type=HMAC-SHA256");
  Value dict = {{"resultStatus", r.resultStatus}, {"memo", r.memo}, {"result", result}};
  std::string url = scheme + "://safepay/?" + formEncode(dict);
  sandbox.log(LogLevel::Info, "Alipay app: order " + number + " " + r.state);
  Value reply = {{"ok", true}, {"orderNo", number}, {"state", r.state}, {"resultStatus", r.resultStatus},
                 {"memo", r.memo}, {"result", result}, {"returnUrl", url}};
  return Reply::json(std::move(reply));
}

// The simulated WeChat app: {"prepayid": from the weixin:// address, "action": "pay" | "cancel"}.
Reply weixinApp(Call& call) {
  Sandbox& sandbox = call.sandbox;
  if (std::string why; !adminRequestAllowed(call.request, &why)) return appError(why, 403);
  auto order = orders::byHandoff(sandbox, call.param("prepayid"));
  std::string action = call.param("action").empty() ? std::string("pay") : call.param("action");
  if (action != "pay" && action != "cancel") return appError("action must be pay or cancel");
  // A prepayid that matches no order is offered to miniWeixinApp; only if that also yields nothing
  // does the request fall through to the 404.
  if (!order) {
    if (auto mini = miniWeixinApp(sandbox, call.param("prepayid"), action == "pay")) return Reply::json(*mini);
  }
  if (!order || normalized(*order, "paytype") != "wx") return appError("no such WeChat order", 404);
  auto outcome = action == "cancel" ? PayOutcome::Cancelled
                                    : payOutcomeFromName(normalized(*order, "outcome")).value_or(PayOutcome::Paid);
  std::string number = normalized(*order, "orderno");
  AppResult r = appResult(orders::settle(sandbox, number, outcome));
  // WeChat-style codes: 0 when paid, -2 when cancelled, -1 for every other state.
  int errCode = std::string(r.state) == "paid" ? 0 : (std::string(r.state) == "cancelled" ? -2 : -1);
  sandbox.log(LogLevel::Info, "WeChat app: order " + number + " " + r.state);
  Value reply = {{"ok", true}, {"orderNo", number}, {"state", r.state}, {"errCode", errCode}, {"memo", r.memo},
                 {"returnUrl", ""}};
  return Reply::json(std::move(reply));
}

}  // namespace

void registerPayRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  orders::payResultKey(sandbox);  // generated (and logged) on the database's first start
  // Registers a route relative to the channel prefix with the reply's status and message keys; the
  // Unipayv3/pay and cashier routes also pass extra parameter names to addChannel.
  auto add = [&](std::string_view relative, Coding coding, Handler h, const char* statusKey, const char* messageKey,
                 std::vector<std::string> secretParams = {}) {
    r.addChannel(relative, coding, std::move(h), statusKey, messageKey, std::move(secretParams));
  };
  add("payv2/getPayWay", Coding::Channel, payWays, "code", "msg");
  add("payv2/pre_pay", Coding::Channel, prePay, "code", "msg");
  add("Payxiaov2/getCoupons", Coding::Channel, orderCoupons, "code", "msg");
  add("Unipayv3/pay", Coding::Channel, purchase, "code", "msg", {"sign"});
  add("Pay/getUserSuccess", Coding::Channel, payResult, "z", "b");
  add("Alipay/alipay", Coding::Channel, [](Call& c) { return topUp(c, kOrderCoinTopUp, "zfb", "c"); }, "z", "b");
  add("Wxh5ptb/wxpay", Coding::Channel, [](Call& c) { return topUp(c, kOrderCoinTopUp, "wx", "c"); }, "z", "b");
  add("Wallet/pay", Coding::Channel, [](Call& c) { return topUp(c, kOrderWalletTopUp, c.param("z"), "c"); }, "z", "b");
  add("Ttbpay/getTTB", Coding::Channel, coinBalance, "z", "b");
  add("H5pay/cashier", Coding::Html, cashier, "z", "b", {"t"});

  // The app endpoints are registered directly, not under the channel prefix. They use admin
  // coding, the ok/error keys that appError writes, and switchable set to false.
  for (auto [path, handler] : {std::pair<const char*, Handler>{"/sandbox/apps/alipay", alipayApp},
                               std::pair<const char*, Handler>{"/sandbox/apps/weixin", weixinApp}}) {
    Route route;
    route.path = path;
    route.coding = Coding::Admin;
    route.handler = handler;
    route.statusKey = "ok";
    route.messageKey = "error";
    route.switchable = false;
    r.add(std::move(route));
  }
}

}  // namespace zentu::sandbox
