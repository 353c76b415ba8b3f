/*
 * Serves the sandbox's admin controls over HTTP. registerAdminRoutes adds a state path and one
 * POST path per action, and each is checked by adminRequestAllowed before anything runs. Action
 * paths pass their parameters to runAdminAction, which changes switches, the notice, the update
 * address or account flags, or resets the sandbox; adminReply then turns the AdminResult into
 * JSON. The state path answers with adminState's snapshot of switches, notice, accounts, recent
 * SMS codes, the request log and the switchable routes.
 */
#include "server/Admin.h"

#include <strings.h>

#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Compares header names case-insensitively and returns the first matching value. It returns
// nothing when the request lacks the header, which callers treat as "not sent".
const std::string* headerOf(const HttpRequest& request, std::string_view name) {
  for (const auto& [k, v] : request.headers)
    if (k.size() == name.size() && strncasecmp(k.c_str(), name.data(), name.size()) == 0) return &v;
  return nullptr;
}

bool loopbackHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    std::size_t close = host.find(']');
    // An unclosed bracket, or any other bracketed address, is not loopback.
    return close != std::string_view::npos && host.substr(0, close + 1) == "[::1]";
  }
  std::size_t colon = host.find(':');
  // With no colon, find returns npos and substr keeps the whole host.
  std::string_view name = host.substr(0, colon);
  return name == "127.0.0.1" || name == "localhost";
}

// Lists at most 200 accounts in id order. Every row is judged against one shared "now", so all
// computed fields refer to the same instant.
Value accountsState(Sandbox& sandbox) {
  Value list = Value::array();
  double now = sandbox.now();
  auto rows = sandbox.storage().query(
      "SELECT id, username, phone, verified, force_rz, play_limited, birth, real_name, id_masked, "
      "(SELECT COUNT(*) FROM sub_accounts s WHERE s.account_id = accounts.id) AS subs FROM accounts ORDER BY id "
      "LIMIT 200");  // the seeds and the first registrations; a page stays small however many register
  for (const Value& row : rows) {
    Account a = Account::fromRow(row);
    Value v = Value::object();
    v["username"] = a.username;
    v["phone"] = a.phone;
    v["verified"] = a.verified;
    v["nrz"] = accounts::realNameStatus(a, now);
    if (auto age = accounts::age(a, now)) v["age"] = *age;
    v["idNumber"] = a.idMasked;
    v["forceRealName"] = a.forceRz;
    // "flagged" is the stored play_limited column, while "playLimited" below is what
    // accounts::isPlayLimited computes for this moment.
    v["flagged"] = a.playLimited;
    v["playLimited"] = accounts::isPlayLimited(a, now);
    v["playedToday"] = accounts::playedToday(sandbox, a);
    v["signedIn"] = accounts::liveSession(sandbox, a.id).has_value();
    // Counted by the correlated subquery in the SELECT, so no extra query runs per row.
    v["subAccounts"] = valueInt(row, "subs");
    list.push_back(std::move(v));
  }
  return list;
}

// Returns the 50 newest SMS codes, each row passed through whole with an added "state".
Value smsState(Sandbox& sandbox) {
  Value list = Value::array();
  double now = sandbox.now();
  for (const Value& row : sandbox.storage().query(
           "SELECT phone, username, type, code, created_at, expires_at, used FROM sms_codes ORDER BY id DESC LIMIT 50")) {
    Value v = row;
    // Used wins over expired, and a code whose expiry equals now already counts as expired:
    // expires_at 100 with now 100 gives "expired".
    v["state"] = valueInt(row, "used") ? "used" : (valueDouble(row, "expires_at") <= now ? "expired" : "valid");
    list.push_back(std::move(v));
  }
  return list;
}

}  // namespace

// A missing Host header passes the first check; only a present, non-loopback one is refused.
bool adminRequestAllowed(const HttpRequest& request, std::string* why) {
  const std::string* host = headerOf(request, "Host");
  if (host && !loopbackHost(*host)) {
    if (why) *why = "admin requests must name a loopback host";
    return false;
  }
  const std::string* origin = headerOf(request, "Origin");
  // "null" comes from sandboxed frames and data: pages: never the console's own.
  if (origin) {
    std::string_view o = *origin;
    bool same = o.rfind("http://", 0) == 0 && loopbackHost(o.substr(7)) && (!host || o.substr(7) == *host);
    if (!same) {
      if (why) *why = "admin requests from another origin are refused";
      return false;
    }
  }
  return true;
}

// Every failure goes through fail, which marks r and returns a copy. Success returns r with ok
// still true and data holding any output.
AdminResult runAdminAction(Sandbox& sandbox, std::string_view action, const Value& params) {
  AdminResult r;
  auto fail = [&](std::string why) {
    r.ok = false;
    r.error = std::move(why);
    return r;
  };
  if (action == "switch") {
    std::string error;
    auto sw = Switch::fromValue(params, &error);
    if (!sw) return fail(error);
    // The "*" path skips the route lookup. Any other path must name a registered route marked
    // switchable, the same set adminState lists under "paths".
    if (sw->path != "*") {
      const Route* route = sandbox.router().find(sw->path);
      if (!route || !route->switchable) return fail("no switchable path " + sw->path);
    }
    sandbox.switches().add(*sw);
    sandbox.log(LogLevel::Info, "switch added: " + sw->toValue().dump());
  } else if (action == "switch/clear") {
    // The count of removed switches goes in data["removed"], which adminReply copies into the
    // reply body.
    int n = sandbox.switches().clear(normalized(params, "path"));
    r.data["removed"] = n;
  } else if (action == "notice") {
    // Starts from the current notice, so only keys present in params change; an absent "status"
    // keeps its old value.
    NoticeSetting n = sandbox.notice();
    if (zentu::find(params, "enabled")) n.enabled = valueBool(params, "enabled");
    if (zentu::find(params, "status")) n.status = valueInt(params, "status");
    if (zentu::find(params, "id")) n.id = valueInt(params, "id");
    if (zentu::find(params, "content")) n.content = normalized(params, "content");
    sandbox.setNotice(n);
  } else if (action == "update") {
    std::string url = normalized(params, "url");
    if (!url.empty() && url.find("://") == std::string::npos) return fail("an update address needs a scheme");
    sandbox.setUpdateUrl(url);
  } else if (action == "flag") {
    auto account = accounts::byName(sandbox, normalized(params, "username"));
    if (!account) return fail("no such account");
    // A flag missing from params is written back with the account's current value, so a request
    // with only "limited" leaves force_rz unchanged.
    sandbox.storage().exec("UPDATE accounts SET play_limited = ?, force_rz = ? WHERE id = ?",
                           {zentu::find(params, "limited") ? (valueBool(params, "limited") ? 1 : 0)
                                                           : (account->playLimited ? 1 : 0),
                            zentu::find(params, "forceRealName") ? (valueBool(params, "forceRealName") ? 1 : 0)
                                                                 : (account->forceRz ? 1 : 0),
                            account->id});
  } else if (action == "reset") {
    sandbox.reset();
  } else {
    return fail("unknown action");
  }
  return r;
}

// `limit` caps only the request log; the accounts and SMS lists have fixed caps in their own
// queries.
Value adminState(Sandbox& sandbox, std::size_t limit) {
  Value v = Value::object();
  Value switches = Value::array();
  for (const Switch& s : sandbox.switches().list()) switches.push_back(s.toValue());
  v["switches"] = std::move(switches);
  NoticeSetting n = sandbox.notice();
  v["notice"] = {{"enabled", n.enabled}, {"status", n.status}, {"id", n.id}, {"content", n.content}};
  v["updateUrl"] = sandbox.updateUrl();
  v["accounts"] = accountsState(sandbox);
  v["sms"] = smsState(sandbox);
  Value requests = Value::array();
  for (const RequestLogEntry& e : sandbox.requestLog().recent(limit)) requests.push_back(e.toValue());
  v["requests"] = std::move(requests);
  Value paths = Value::array();
  // Only switchable routes are listed, so the console offers exactly the paths a "switch" action
  // accepts, besides "*".
  for (const std::string& p : sandbox.router().paths()) {
    const Route* route = sandbox.router().find(p);
    if (route && route->switchable) paths.push_back(p);
  }
  v["paths"] = std::move(paths);
  return v;
}

namespace {
// Failure answers 400 with "error" beside "ok". Data entries are copied in after both, so every
// key of r.data appears at the top level of the body.
Reply adminReply(const AdminResult& r) {
  Reply reply = Reply::json({{"ok", r.ok}});
  if (!r.ok) {
    reply.status = 400;
    reply.body["error"] = r.error;
  }
  for (auto& [k, v] : r.data.items()) reply.body[k] = v;
  return reply;
}
}  // namespace

// Routes use Coding::Admin with status key "ok" and message key "error", matching the body
// adminReply writes; none is switchable.
void registerAdminRoutes(Sandbox& sandbox) {
  Router& router = sandbox.router();
  auto add = [&](const std::string& path, Handler h) {
    Route route;
    route.path = path;
    route.coding = Coding::Admin;
    route.handler = std::move(h);
    route.statusKey = "ok";
    route.messageKey = "error";
    route.switchable = false;
    router.add(std::move(route));
  };
  add("/sandbox/admin/state", [](Call& call) {
    // A refused request answers 403, overriding adminReply's 400.
    if (std::string why; !adminRequestAllowed(call.request, &why)) {
      Reply r = adminReply({false, why, {}});
      r.status = 403;
      return r;
    }
    long long limit = call.has("limit") ? valueInt(call.params, "limit") : 50;
    // Out-of-range limits fall back to the default instead of being clamped: limit 5000 or 0
    // yields 50, while limit 300 is kept.
    if (limit <= 0 || limit > 1000) limit = 50;
    return Reply::json(adminState(call.sandbox, static_cast<std::size_t>(limit)));
  });
  for (const char* action : {"switch", "switch/clear", "notice", "update", "flag", "reset"}) {
    std::string name = action;
    // The name is copied into the closure because `action` lives for only one loop turn.
    add("/sandbox/admin/" + name, [name](Call& call) {
      std::string why;
      // A non-POST call is refused with 400 before the origin check runs.
      if (call.method != "POST") return adminReply({false, "use POST", {}});
      if (!adminRequestAllowed(call.request, &why)) {
        Reply r = adminReply({false, why, {}});
        r.status = 403;
        return r;
      }
      return adminReply(runAdminAction(call.sandbox, name, call.params));
    });
  }
}

}  // namespace zentu::sandbox
