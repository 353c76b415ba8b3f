// The payment console at "/sandbox/pay": recent orders with their states,
// the balances of every account, the forced outcomes of the next hand-offs,
// and forms to force an outcome, set a balance, change the result key and
// the server-opening mode. The same actions as JSON under
// "/sandbox/admin/pay/...". Changes come only from loopback (as the main
// console's); everything shown is HTML-escaped.
#include <ctime>

#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Admin.h"
#include "server/Balances.h"
#include "server/Html.h"
#include "server/Orders.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Lists the newest 100 orders first, with rowid breaking ties in created_at. The LEFT JOIN keeps
// orders whose account is gone, with a null username, and each order gains "amount" and "pay" as
// text beside the cent columns.
Value payState(Sandbox& sandbox) {
  Storage& db = sandbox.storage();
  Value v = Value::object();
  Value list = Value::array();
  for (const Value& o : db.query(
           "SELECT p.orderno, p.kind, p.client_order, a.username, p.sub_username, p.game_id, p.publisher_orderid, "
           "p.paytype, p.amount_cents, p.pay_cents, p.product, p.outcome, p.status, p.note, p.created_at "
           "FROM pay_orders p LEFT JOIN accounts a ON a.id = p.account_id ORDER BY p.created_at DESC, p.rowid DESC "
           "LIMIT 100")) {
    Value row = o;
    row["amount"] = centsText(valueInt(o, "amount_cents"));
    row["pay"] = centsText(valueInt(o, "pay_cents"));
    list.push_back(std::move(row));
  }
  v["orders"] = std::move(list);
  Value bal = Value::array();
  // Lists at most 200 accounts by id, with each balance kind turned from cents into text.
  for (const Value& a : db.query(
           "SELECT a.username, b.ptb, b.djq, b.starcoin, b.wallet FROM accounts a LEFT JOIN balances b "
           "ON b.account_id = a.id ORDER BY a.id LIMIT 200")) {
    bal.push_back({{"username", normalized(a, "username")},
                   {"ptb", centsText(valueInt(a, "ptb"))},
                   {"djq", centsText(valueInt(a, "djq"))},
                   {"starcoin", centsText(valueInt(a, "starcoin"))},
                   {"wallet", centsText(valueInt(a, "wallet"))}});
  }
  v["balances"] = std::move(bal);
  Value forced = Value::array();
  // Forced outcomes are listed oldest first, the order in which decideOutcome consumes them.
  for (const Value& f : db.query("SELECT outcome, remaining FROM pay_forced_outcomes ORDER BY id")) forced.push_back(f);
  v["forcedOutcomes"] = std::move(forced);
  // This is true while the setting is unset or "1", and false once it is saved as "0".
  v["serversAuto"] = orders::setting(sandbox, "servers_auto", "1") == "1";
  // Reading the result key generates, saves and logs one on the first view of a new database.
  v["resultKey"] = orders::payResultKey(sandbox);
  return v;
}

AdminResult payAction(Sandbox& sandbox, std::string_view action, const Value& params) {
  AdminResult r;
  // fail sets the error and returns r, so each branch stops at its first failed check with nothing
  // changed.
  auto fail = [&](std::string why) {
    r.ok = false;
    r.error = std::move(why);
    return r;
  };
  if (action == "outcome") {
    auto outcome = payOutcomeFromName(normalized(params, "outcome"));
    if (!outcome) return fail("outcome must be paid, cancelled or failed");
    // count defaults to 1 when absent. Valid counts are 1 to 1000 or -1, so 0 and -2 are refused
    // before forceOutcome is called.
    long long count = zentu::find(params, "count") ? valueInt(params, "count") : 1;
    if (count == 0 || count < -1 || count > 1000) return fail("count must be 1 to 1000, or -1");
    orders::forceOutcome(sandbox, *outcome, static_cast<int>(count));
    sandbox.log(LogLevel::Info, std::string("payment outcome forced: ") + payOutcomeName(*outcome));
  } else if (action == "outcome/clear") {
    orders::clearForcedOutcomes(sandbox);
  } else if (action == "balance") {
    // The account is named by username, and the amount is parsed to cents and set as the new
    // balance rather than added.
    auto account = accounts::byName(sandbox, normalized(params, "username"));
    if (!account) return fail("no such account");
    auto kind = balanceKindFromName(normalized(params, "kind"));
    if (!kind) return fail("kind must be ptb, djq, starcoin or wallet");
    auto cents = parseCents(normalized(params, "amount"));
    if (!cents) return fail("amount must be a non-negative amount");
    balances::set(sandbox, account->id, *kind, *cents);
  } else if (action == "key") {
    std::string key = normalized(params, "key");
    // Keys shorter than 8 characters are refused. After a change, strings signed with the old key
    // no longer pass verifySignedText.
    if (key.size() < 8) return fail("the result key needs at least 8 characters");
    orders::setPayResultKey(sandbox, key);
    sandbox.log(LogLevel::Info, "payment result key changed");
  } else if (action == "servers") {
    // Stored as "1" or "0", which payState reads back as serversAuto.
    orders::setSetting(sandbox, "servers_auto", valueBool(params, "auto") ? "1" : "0");
  } else {
    return fail("unknown action");
  }
  return r;
}

// Each name becomes a form route under /sandbox/pay/ and a JSON route under /sandbox/admin/pay/,
// and each must match a branch in payAction.
const char* const kActions[] = {"outcome", "outcome/clear", "balance", "key", "servers"};

// Every value from the database or a setting passes through here before it reaches the page.
std::string esc(const Value& v) { return htmlEscape(normalized(v)); }

// Gives the time in UTC, with fractions of a second dropped.
std::string clockText(double t) {
  std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// inner is inserted as unescaped markup, so callers pass only fixed markup; the button text is
// escaped. The form posts to the action route that the loop in registerPayConsoleRoutes registers.
std::string form(const std::string& action, const std::string& inner, const std::string& button) {
  return "<form method=\"post\" action=\"/sandbox/pay/" + action + "\" style=\"display:inline\">" + inner +
         "<button type=\"submit\">" + htmlEscape(button) + "</button></form>";
}

std::string page(Sandbox& sandbox, const std::string& message) {
  Value s = payState(sandbox);
  std::string b = "<h1>Payments</h1><p><a href=\"/\">main console</a> · <a href=\"/sandbox/pay\">refresh</a> · "
                  "<a href=\"/sandbox/admin/pay/state\">state as JSON</a></p>";
  // The message arrives from a failed action's redirect and is escaped before it is shown.
  if (!message.empty()) b += "<p style=\"color:#b00\">" + htmlEscape(message) + "</p>";
  b += "<h2>Outcome of the next payments in the payment apps</h2><p>Without a forced outcome: a product name "
       "with \"cancel\"/\"取消\" or an amount ending in .01 is cancelled, \"fail\"/\"失败\" or .02 fails, anything "
       "else is paid.</p><ul>";
  for (const Value& f : s["forcedOutcomes"]) {
    // A remaining count of -1 is shown as "until cleared".
    b += "<li>" + esc(f["outcome"]) + " (" +
         (valueInt(f, "remaining") < 0 ? std::string("until cleared") : esc(f["remaining"]) + " left") + ")</li>";
  }
  b += "</ul>";
  b += form("outcome",
            "<select name=\"outcome\"><option value=\"paid\">paid</option><option value=\"cancelled\">cancelled"
            "</option><option value=\"failed\">failed</option></select> for the next <input name=\"count\" "
            "value=\"1\" size=\"4\"> orders (-1: until cleared) ",
            "force outcome");
  b += " " + form("outcome/clear", "", "clear forced outcomes");
  b += "<h2>Balances</h2><table><tr><th>user</th><th>platform coins</th><th>vouchers</th><th>star coins</th>"
       "<th>wallet</th></tr>";
  for (const Value& a : s["balances"]) {
    b += "<tr><td>" + esc(a["username"]) + "</td><td>" + esc(a["ptb"]) + "</td><td>" + esc(a["djq"]) + "</td><td>" +
         esc(a["starcoin"]) + "</td><td>" + esc(a["wallet"]) + "</td></tr>";
  }
  b += "</table>";
  b += form("balance",
            "user <input name=\"username\" size=\"12\"> <select name=\"kind\"><option value=\"ptb\">platform coins"
            "</option><option value=\"djq\">vouchers</option><option value=\"starcoin\">star coins</option>"
            "<option value=\"wallet\">wallet</option></select> amount <input name=\"amount\" size=\"8\"> ",
            "set balance");
  b += "<h2>Settings</h2>";
  // The option matching the stored servers_auto setting is preselected.
  b += form("servers",
            std::string("<select name=\"auto\"><option value=\"1\"") + (valueBool(s, "serversAuto") ? " selected" : "") +
                ">server openings: dynamic (\"auto\" true)</option><option value=\"0\"" +
                (valueBool(s, "serversAuto") ? "" : " selected") + ">server openings: fixed</option></select> ",
            "save");
  b += "<p>Payment result key of this database (HMAC-SHA256 of order strings and payment results): <code>" +
       esc(s["resultKey"]) + "</code></p>";
  b += form("key", "new key <input name=\"key\" type=\"password\" size=\"30\"> ", "change key");
  b += "<h2>Orders</h2><table><tr><th>created</th><th>order</th><th>kind</th><th>user</th><th>game</th>"
       "<th>publisher order</th><th>pay way</th><th>amount</th><th>paid</th><th>product</th><th>decided outcome</th>"
       "<th>state</th><th>note</th></tr>";
  for (const Value& o : s["orders"]) {
    b += "<tr><td>" + htmlEscape(clockText(valueDouble(o, "created_at"))) + "</td><td>" + esc(o["orderno"]) +
         "</td><td>" + esc(o["kind"]) + "</td><td>" + esc(o["username"]) + "<br><small>" + esc(o["sub_username"]) +
         "</small></td><td>" + esc(o["game_id"]) + "</td><td>" + esc(o["publisher_orderid"]) + "</td><td>" +
         esc(o["paytype"]) + "</td><td>" + esc(o["amount"]) + "</td><td>" + esc(o["pay"]) + "</td><td>" +
         esc(o["product"]) + "</td><td>" + esc(o["outcome"]) + "</td><td><b>" + esc(o["status"]) + "</b></td><td>" +
         esc(o["note"]) + "</td></tr>";
  }
  b += "</table>";
  return htmlPage("Zentu sandbox: payments", b);
}

Reply adminReply(const AdminResult& r) {
  // Success is {"ok":true}. Failure adds "error" and status 400, which the callers raise to 403
  // for refused requests.
  Reply reply = Reply::json({{"ok", r.ok}});
  if (!r.ok) {
    reply.status = 400;
    reply.body["error"] = r.error;
  }
  return reply;
}

// Internal routes answer with "ok"/"error" instead of a publisher's keys and are marked not
// switchable.
Route internalRoute(std::string path, Coding coding, Handler h) {
  Route route;
  route.path = std::move(path);
  route.coding = coding;
  route.handler = std::move(h);
  route.statusKey = "ok";
  route.messageKey = "error";
  route.switchable = false;
  return route;
}

}  // namespace

void registerPayConsoleRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  r.add(internalRoute("/sandbox/pay", Coding::Html, [](Call& call) {
    // The page itself accepts any method; only the action routes below require POST.
    if (std::string why; !adminRequestAllowed(call.request, &why)) {
      return Reply::html(htmlPage("Refused", "<p>" + htmlEscape(why) + "</p>"), 403);
    }
    return Reply::html(page(call.sandbox, call.param("message")));
  }));
  r.add(internalRoute("/sandbox/admin/pay/state", Coding::Admin, [](Call& call) {
    if (std::string why; !adminRequestAllowed(call.request, &why)) {
      Reply rep = adminReply({false, why, {}});
      rep.status = 403;
      return rep;
    }
    return Reply::json(payState(call.sandbox));
  }));
  // Each action name is copied into its lambdas, so every route keeps its own action after the
  // loop ends.
  for (const char* a : kActions) {
    std::string name = a;
    r.add(internalRoute("/sandbox/pay/" + name, Coding::Html, [name](Call& call) {
      std::string why;
      // The method is checked before adminRequestAllowed, so a GET gets 405 whatever its origin.
      if (call.method != "POST") return Reply::html(htmlPage("Use POST", "<p>Use the console's forms.</p>"), 405);
      if (!adminRequestAllowed(call.request, &why)) {
        return Reply::html(htmlPage("Refused", "<p>" + htmlEscape(why) + "</p>"), 403);
      }
      AdminResult res = payAction(call.sandbox, name, call.params);
      // Form actions always redirect back to the page. On failure the error goes along
      // percent-escaped in "message", which the page shows.
      return Reply::redirect(res.ok ? std::string("/sandbox/pay") : "/sandbox/pay?message=" + percentEscape(res.error));
    }));
    r.add(internalRoute("/sandbox/admin/pay/" + name, Coding::Admin, [name](Call& call) {
      std::string why;
      // A wrong method answers ok false with status 400 through adminReply.
      if (call.method != "POST") return adminReply({false, "use POST", {}});
      if (!adminRequestAllowed(call.request, &why)) {
        Reply rep = adminReply({false, why, {}});
        rep.status = 403;
        return rep;
      }
      return adminReply(payAction(call.sandbox, name, call.params));
    }));
  }
}

}  // namespace zentu::sandbox
