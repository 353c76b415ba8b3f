// The web console at "/": recent requests and replies (decoded, secrets
// masked), SMS codes, accounts, and forms for the switches, the notice, the
// update address, account flags and the reset. Plain HTML forms posting to
// "/sandbox/console/<action>", answered with a redirect back to "/".
// Everything shown is HTML-escaped.
#include <ctime>

#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Admin.h"
#include "server/Html.h"
#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Formats sandbox time, seconds since the epoch with any fraction dropped by the cast, as UTC; for
// example 0 gives "1970-01-01 00:00:00".
std::string clockText(double t) {
  std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Strings are shown without JSON quotes; every other value goes through normalized before
// escaping, so a number shows as its text.
std::string esc(const Value& v) { return htmlEscape(v.is_string() ? v.get<std::string>() : normalized(v)); }

// A null value gives an empty cell. dump indents by one space and, with the replace handler, puts
// U+FFFD for bytes that are not UTF-8 instead of throwing, so a logged body with stray bytes still
// renders.
std::string jsonCell(const Value& v) { return "<pre>" + htmlEscape(v.is_null() ? std::string() : v.dump(1, ' ', false, Value::error_handler_t::replace)) + "</pre>"; }

// One select option; selected marks the one the browser shows first, which the notice form uses to
// reflect the stored state.
std::string option(const std::string& value, const std::string& label, bool selected = false) {
  return "<option value=\"" + htmlEscape(value) + "\"" + (selected ? " selected" : "") + ">" + htmlEscape(label) +
         "</option>";
}

// The action is appended to the console prefix without escaping, so callers pass only the fixed
// action names registered below; the button label is escaped.
std::string form(const std::string& action, const std::string& inner, const std::string& button) {
  return "<form method=\"post\" action=\"/sandbox/console/" + action + "\" style=\"display:inline\">" + inner +
         "<button type=\"submit\">" + htmlEscape(button) + "</button></form>";
}

// Carries a value the user does not type, such as which switch row or account a button acts on.
std::string hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">";
}

// Builds the whole console from one snapshot returned by adminState (called with 50), so all
// tables show the same moment; message is an admin action's refusal text carried back through the
// redirect.
std::string consolePage(Sandbox& sandbox, const std::string& message) {
  Value state = adminState(sandbox, 50);
  std::string b;
  b += "<h1>Zentu sandbox</h1><p>Base address: <code>" + htmlEscape(sandbox.baseUrl()) +
       "</code> · sandbox time " + htmlEscape(clockText(sandbox.now())) +
       " UTC · <a href=\"/\">refresh</a> · <a href=\"/sandbox/admin/state\">state as JSON</a></p>";
  // Shown in red only after a form post was refused.
  if (!message.empty()) b += "<p style=\"color:#b00\">" + htmlEscape(message) + "</p>";

  b += "<h2>Switches</h2><table><tr><th>path</th><th>action</th><th>calls left</th><th>seconds</th><th>message</th>"
       "<th></th></tr>";
  // Each switch row gets its own clear button whose hidden path names that switch.
  for (const Value& s : state["switches"]) {
    // A count below zero is the "until cleared" case, matching the -1 the add form asks for; the
    // seconds and message cells stay blank when the switch has none.
    b += "<tr><td>" + esc(s["path"]) + "</td><td>" + esc(s["action"]) + "</td><td>" +
         (valueInt(s, "count") < 0 ? std::string("until cleared") : esc(s["count"])) + "</td><td>" +
         (zentu::find(s, "seconds") ? esc(s["seconds"]) : std::string()) + "</td><td>" +
         (zentu::find(s, "message") ? esc(s["message"]) : std::string()) + "</td><td>" +
         form("switch/clear", hidden("path", normalized(s, "path")), "clear") + "</td></tr>";
  }
  b += "</table>";
  // "*" comes first, so a new switch applies to every path unless one of the listed paths is
  // picked.
  std::string paths = option("*", "* (every path)");
  for (const Value& p : state["paths"]) paths += option(normalized(p), normalized(p));
  b += form("switch",
            "<select name=\"path\">" + paths + "</select> <select name=\"action\">" + option("refuse", "refuse") +
                option("delay", "delay") + option("undecodable", "undecodable body") + option("drop", "drop connection") +
                "</select> next <input name=\"count\" value=\"1\" size=\"4\"> calls (-1: until cleared), delay "
                "<input name=\"seconds\" value=\"3\" size=\"4\"> s, refusal message <input name=\"message\" size=\"20\"> ",
            "add switch");
  // The clear form with no path field, labelled as clearing every switch.
  b += " " + form("switch/clear", "", "clear all switches");

  const Value& n = state["notice"];
  b += "<h2>Notice and update</h2>";
  // The enabled select preselects the current state and the text fields are prefilled with the
  // stored notice, so saving without edits keeps it as it is.
  b += form("notice",
            "<select name=\"enabled\">" + option("1", "notice on", valueBool(n, "enabled")) +
                option("0", "notice off", !valueBool(n, "enabled")) + "</select> status <input name=\"status\" value=\"" +
                esc(n["status"]) + "\" size=\"3\"> id <input name=\"id\" value=\"" + esc(n["id"]) +
                "\" size=\"5\"> content <input name=\"content\" size=\"40\" value=\"" + esc(n["content"]) + "\"> ",
            "save notice");
  // Per the label, saving an empty address means no update is offered.
  b += "<br>" + form("update",
                     "update address (empty: no update) <input name=\"url\" size=\"40\" value=\"" +
                         esc(state["updateUrl"]) + "\"> ",
                     "save update address");
  b += "<br>" + form("reset", "", "reset: delete all data and reseed");

  b += "<h2>SMS codes</h2><table><tr><th>sent</th><th>phone</th><th>user</th><th>type</th><th>code</th><th>state</th></tr>";
  for (const Value& s : state["sms"]) {
    // The sending time comes from created_at, in the same UTC format as the page header.
    b += "<tr><td>" + htmlEscape(clockText(valueDouble(s, "created_at"))) + "</td><td>" + esc(s["phone"]) + "</td><td>" +
         esc(s["username"]) + "</td><td>" + esc(s["type"]) + "</td><td><b>" + esc(s["code"]) + "</b></td><td>" +
         esc(s["state"]) + "</td></tr>";
  }
  b += "</table>";

  b += "<h2>Accounts</h2><table><tr><th>user</th><th>phone</th><th>real name (nrz)</th><th>age</th><th>ID</th>"
       "<th>forced real name</th><th>play-limited</th><th>played today (s)</th><th>signed in</th><th>sub-accounts</th>"
       "<th></th></tr>";
  // Each row has two toggle forms whose hidden value is the opposite of the current flag, so a
  // press flips it: a flagged account posts limited=0, an unflagged one limited=1.
  for (const Value& a : state["accounts"]) {
    std::string user = normalized(a, "username");
    // The play-limit button toggles from flagged, not from the playLimited value shown in its own
    // column.
    bool flagged = valueBool(a, "flagged");
    bool forced = valueBool(a, "forceRealName");
    // playedToday is cut to whole seconds for display.
    b += "<tr><td>" + htmlEscape(user) + "</td><td>" + esc(a["phone"]) + "</td><td>" + esc(a["nrz"]) + "</td><td>" +
         (zentu::find(a, "age") ? esc(a["age"]) : std::string()) + "</td><td>" + esc(a["idNumber"]) + "</td><td>" +
         (forced ? "yes" : "no") + "</td><td>" + (valueBool(a, "playLimited") ? "yes" : "no") + "</td><td>" +
         htmlEscape(std::to_string(static_cast<long long>(valueDouble(a, "playedToday")))) + "</td><td>" +
         (valueBool(a, "signedIn") ? "yes" : "no") + "</td><td>" + esc(a["subAccounts"]) + "</td><td>" +
         form("flag", hidden("username", user) + hidden("limited", flagged ? "0" : "1"),
              flagged ? "unflag play limit" : "flag play limit") +
         " " +
         form("flag", hidden("username", user) + hidden("forceRealName", forced ? "0" : "1"),
              forced ? "unforce real name" : "force real name") +
         "</td></tr>";
  }
  b += "</table>";

  b += "<h2>Recent requests</h2><table><tr><th>#</th><th>time</th><th>request</th><th>status</th><th>ms</th>"
       "<th>parameters</th><th>reply</th></tr>";
  // Status 0 marks a request whose connection was dropped instead of answered; parameters and
  // reply go through jsonCell, so JSON is indented and stray bytes replaced.
  for (const Value& r : state["requests"]) {
    char ms[32];
    // Duration with two decimals, e.g. 3.14159 shows as "3.14".
    std::snprintf(ms, sizeof ms, "%.2f", valueDouble(r, "ms"));
    b += "<tr><td>" + esc(r["id"]) + "</td><td>" + htmlEscape(clockText(valueDouble(r, "at"))) + "</td><td>" +
         esc(r["method"]) + " " + esc(r["path"]) + "<br><small>" + esc(r["coding"]) +
         (zentu::find(r, "note") ? " · " + esc(r["note"]) : std::string()) + "</small></td><td>" +
         (valueInt(r, "status") == 0 ? std::string("dropped") : esc(r["status"])) + "</td><td>" + ms + "</td><td>" +
         jsonCell(r["request"]) + "</td><td>" + jsonCell(r["reply"]) + "</td></tr>";
  }
  b += "</table>";
  // The body is already escaped piece by piece; htmlPage only wraps it and escapes the title.
  return htmlPage("Zentu sandbox", b);
}

}  // namespace

// Registers the console page and one POST route per admin action on the sandbox's router; every
// route checks adminRequestAllowed before doing anything.
void registerConsoleRoutes(Sandbox& sandbox) {
  Router& router = sandbox.router();
  Route home;
  home.path = "/";
  home.coding = Coding::Html;
  home.switchable = false;
  home.handler = [](Call& call) {
    std::string why;
    // A refused admin request gets a 403 page naming the reason, never the console content.
    if (!adminRequestAllowed(call.request, &why)) return Reply::html(htmlPage("Refused", "<p>" + htmlEscape(why) + "</p>"), 403);
    // The message parameter is how the action routes below report a refusal after redirecting
    // here.
    return Reply::html(consolePage(call.sandbox, call.param("message")));
  };
  router.add(home);
  // Each action name maps to "/sandbox/console/<name>"; the lambda captures its own std::string
  // copy, so the handler keeps the name after the loop.
  for (const char* action : {"switch", "switch/clear", "notice", "update", "flag", "reset"}) {
    std::string name = action;
    Route route;
    route.path = "/sandbox/console/" + name;
    route.coding = Coding::Html;
    route.switchable = false;
    route.handler = [name](Call& call) {
      std::string why;
      // Only the console's forms post here; a GET, such as a followed link, gets 405 and changes
      // nothing. The method is checked before the admin check.
      if (call.method != "POST") return Reply::html(htmlPage("Use POST", "<p>Use the console's forms.</p>"), 405);
      if (!adminRequestAllowed(call.request, &why)) return Reply::html(htmlPage("Refused", "<p>" + htmlEscape(why) + "</p>"), 403);
      // runAdminAction receives the posted form fields as params, e.g. path, action, count,
      // seconds and message for "switch".
      AdminResult r = runAdminAction(call.sandbox, name, call.params);
      // Post, then redirect to "/", so reloading the page does not repeat the action; a refusal
      // travels percent-escaped in message and is shown at the top.
      return Reply::redirect(r.ok ? std::string("/") : "/?message=" + percentEscape(r.error));
    };
    router.add(route);
  }
}

}  // namespace zentu::sandbox
